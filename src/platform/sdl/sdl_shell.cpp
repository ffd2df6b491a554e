/*
 * Hands a URL to SDL only once its prefix and characters pass a check; refusals and failures are
 * reported on stderr alone.
 */
#include "platform/sdl/sdl_shell.h"

#include <SDL_error.h>
#include <SDL_misc.h>

#include <cstdio>

namespace zv::sdl {

bool IsWebAddress(const std::string& url) {
  auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
  if (!starts("http://") && !starts("https://")) return false;
  for (unsigned char ch : url)
    if (ch < 0x21 || ch == 0x7F) return false;  // spaces and control characters
  return true;
}

void TSdlShell::OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    std::fprintf(stderr, "zelvorn: not a web address, not opened: %s\n", url.c_str());
    return;
  }
  if (SDL_OpenURL(url.c_str()) != 0)
    std::fprintf(stderr, "zelvorn: cannot open the browser: %s\n", SDL_GetError());
}

}  // namespace zv::sdl
