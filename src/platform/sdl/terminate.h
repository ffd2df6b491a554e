#pragma once
// SIGTERM and SIGINT end the program. SDL turns them into a quit event, which the loop
// handles like any other (the scores are kept, the window closes); but a message box
// runs a loop of its own that never sees that event, so a signal arriving while one is
// open ends the process at once instead of leaving it hanging.
namespace zv::sdl {

// After SDL_Init (which installs SDL's own handlers, called on for the usual case).
void InstallTerminateHandler();

// Marks a message box as open for its lifetime.
class TDialogScope {
 public:
  TDialogScope();
  ~TDialogScope();
  TDialogScope(const TDialogScope&) = delete;
  TDialogScope& operator=(const TDialogScope&) = delete;
};

}  // namespace zv::sdl
