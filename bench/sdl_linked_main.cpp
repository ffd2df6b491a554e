// Links SDL and SDL2_mixer and asks each one question: the cost of loading them and
// the libraries they bring, the floor under the game's start-up.
#include <SDL.h>
#include <SDL_mixer.h>

int main() {
  SDL_version v;
  SDL_GetVersion(&v);
  const SDL_version* mixer = Mix_Linked_Version();
  return v.major == 2 && mixer && mixer->major == 2 ? 0 : 1;
}
