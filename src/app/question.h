#pragma once
// The main window's yes-or-no question over the screen ("Abandon the game in
// progress?"): Enter answers yes, Esc no. It holds what was asked for, so the main
// window can carry it out on yes. Drawn in the same panel as the notes.
#include <cstdint>
#include <string>

#include "platform/text.h"

namespace zv {

class TSurface;

// What would end the game in progress once the player agrees.
enum class TAbandonFor : uint8_t { NewGame, Continue, Quit, CloseWindow };

class TQuestion {
 public:
  // Opens the question for `what`; returns a message when no font could be opened.
  std::string Ask(TAbandonFor what, bool enterHeld);
  void Close() { IsOpen = false; }
  bool Open() const { return IsOpen; }
  TAbandonFor Subject() const { return What; }
  // An Enter still held from the choice that raised the question must not answer it:
  // Enter counts only after it was seen up in a frame.
  void SeeEnter(bool down) {
    if (!down) WaitRelease = false;
  }
  bool EnterCounts() const { return !WaitRelease; }
  void Draw(TSurface& surface) const;

 private:
  bool IsOpen = false;
  bool WaitRelease = false;
  TAbandonFor What = TAbandonFor::NewGame;
  TTextMask Title, Keys;
};

}  // namespace zv
