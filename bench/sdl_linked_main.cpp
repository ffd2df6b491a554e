// Links SDL and asks it one question: the cost of loading SDL and its libraries, the
// floor under the game's start-up.
#include <SDL.h>

int main() {
  SDL_version v;
  SDL_GetVersion(&v);
  return v.major == 2 ? 0 : 1;
}
