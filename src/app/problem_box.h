#pragma once
// A problem the player is told of while the game runs (a damaged or unwritable file, a
// bad line of the settings file): a panel centred over the game, in the style of the
// notes, that waits for Enter, Esc or the pad (Start, Back, A) before the game goes on.
// Problems that come while one is showing wait their turn.
//
// A message is lines split at '\n': the first is the headline, a line that starts
// with '/' is a path and stands alone, and "Details: " lines are for the terminal
// only. A message of one line that starts with a path ("/x/y: why") shows the why
// under a headline, with the path on a line of its own.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/dxdraw.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/surface.h"
#include "platform/text.h"

namespace zv {

class TProblemBox {
 public:
  // Queues a message; returns a problem with the font, if any ("" when fine). Enter
  // closes a message only once a frame has seen it up after the message came: the Enter
  // that led here, held on into its auto-repeats, does not.
  std::string Show(const std::string& message);
  bool Open() const { return !Queue.empty(); }
  // The lines shown for the message in front, after the layout rules above.
  const std::vector<std::string>& Lines() const { return Shown; }
  // The key closes the box when it is one of its keys; true when it was.
  bool KeyDown(uint8_t vk);
  // Told each frame whether Enter is down (after the frame's input snapshot).
  void SeeEnter(bool down) {
    if (!down) EnterHeld = false;
  }
  // Draws the message in front over the surface; its panel's rectangle is Rect().
  void Draw(TSurface& surface);
  const TRect& Rect() const { return Panel; }

  // The lines a message is shown as (the rules above), wrapped to `width` pixels.
  static std::vector<std::string> Layout(const std::string& message, int32_t width, std::string* error);

 private:
  void Prepare(std::string* error);
  std::deque<std::string> Queue;
  std::vector<std::string> Shown;
  std::vector<TTextMask> Masks;
  TRect Panel{};
  bool EnterHeld = false;
};

// A problem met before the game could be made (its data folder gone): the box alone
// on black in the game's window, closed as the game's boxes are, by Enter, Esc and the
// pad, where the system's message box knows nothing of the pad.
class TProblemScreen {
 public:
  // `error` gets a problem with the font ("" when fine): the box cannot be read then.
  TProblemScreen(const std::string& message, TPresenter* presenter, std::string* error);
  void KeyDown(uint8_t vk) { Box.KeyDown(vk); }
  // Takes the frame's input and shows the box.
  void Frame();
  bool Done() const { return !Box.Open(); }
  const TProblemBox& Shown() const { return Box; }

  TInput Input;
  TDXTimer Timer;
  TSurface Surface;

 private:
  TProblemBox Box;
};

}  // namespace zv
