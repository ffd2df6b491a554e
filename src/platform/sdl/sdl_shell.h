#pragma once
// Opens web addresses in the player's default browser through SDL_OpenURL, which
// starts the desktop's opener with the address as one argument: no shell command
// line is ever built, so nothing in an address can run as a command.
#include <string>

#include "platform/shell.h"

namespace zv::sdl {

// Only http and https addresses go to the browser; anything else is refused.
bool IsWebAddress(const std::string& url);

class TSdlShell : public TShell {
 public:
  void OpenURL(const std::string& url) override;
};

}  // namespace zv::sdl
