// Links SDL (and, built with ZELVORN_WITH_MIXER, SDL2_mixer) and asks each one
// question: the cost of loading them and the libraries they bring, the floors under
// the game's start-up (to its first frame it loads SDL alone; the mixer follows when
// the sound device opens).
#include <SDL.h>
#ifdef ZELVORN_WITH_MIXER
#include <SDL_mixer.h>
#endif

int main() {
  SDL_version v;
  SDL_GetVersion(&v);
#ifdef ZELVORN_WITH_MIXER
  const SDL_version* mixer = Mix_Linked_Version();
  return v.major == 2 && mixer && mixer->major == 2 ? 0 : 1;
#else
  return v.major == 2 ? 0 : 1;
#endif
}
