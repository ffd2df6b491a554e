#pragma once
// What the browser's keyboard and Gamepad API events mean to the game, as the desktop
// has it: keys by their place on the keyboard (KeyboardEvent.code) to virtual-key
// codes held in the live key table, every press (auto-repeats included) raising the
// window's key-down event; typed characters to the name window; pad 0 of the standard
// mapping driving the four directions and pressing the same keys as on the desktop;
// Alt+Enter switching the display as F8 does (the target hears it as the chord); the
// mouse over the canvas to the surface's pixels in the input table, as the desktop's
// pointer is. Plain
// C++ with no browser calls, so it runs and is tested natively; the browser loop feeds
// it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/input.h"
#include "platform/loop_target.h"

namespace zv::web {

// Where the window's events go (the main window, or a test's recorder): the
// platform's one event target.
using TWebEventTarget = zv::TEventTarget;

// Virtual-key code of a KeyboardEvent.code, 0 for keys the game has no code for.
uint8_t VirtualKeyFromCode(std::string_view code);
// Whether the browser's own action for a key gives way to the game: the game's keys
// do, unless Ctrl or Meta makes them a browser shortcut (Ctrl+R, Ctrl+L ...); every
// other key keeps its browser meaning (F5, F11, F12, Ctrl+W ...).
bool GameTakesKey(uint8_t vk, bool ctrl, bool meta);
// The same while the level editor has the screen: its Tab (the overview), F5 (play the
// level), F6 (its faults) and Ctrl with a letter (save, undo, copy ...) are the game's
// too, never the browser's reload, focus moves or save-the-page.
bool EditorTakesKey(uint8_t vk, bool ctrl, bool meta);

// One reading of a pad with the standard mapping.
struct TPadReading {
  bool Connected = false;
  std::array<bool, 17> Buttons{};  // standard indices: 0 A, 1 B, 2 X, 3 Y, 8 Back, 9 Start, 12-15 d-pad
  double AxisX = 0, AxisY = 0;     // left stick, -1 .. 1
};
// Virtual-key code pressed by a standard pad button (the d-pad excluded), 0 for none.
uint8_t VirtualKeyFromPadButton(int button);

struct TKeyEvent {
  std::string_view Code;  // KeyboardEvent.code
  std::string_view Key;   // KeyboardEvent.key
  bool Down = false;
  bool Repeat = false;
  bool Ctrl = false, Alt = false, Meta = false;
};

// A pointer event as the page saw it: where it is from the canvas's top left corner
// and the canvas's size on the page, both in CSS pixels (the page sizes the canvas to
// the picture in every scaling: integer, fit, stretch), and the buttons held
// (PointerEvent.buttons: 1 left, 2 right).
struct TPointerEvent {
  double X = 0, Y = 0;
  double Width = 0, Height = 0;
  bool OnCanvas = false;  // the event is the canvas's (not a control over it, nor the page's)
  int Buttons = 0;
};

class TWebInput {
 public:
  TWebInput(TInput& input, TWebEventTarget& target) : Input(input), Target(target) {}

  // Returns true when the browser's default action is to be prevented.
  bool Key(const TKeyEvent& e);
  // The pointer moved, or a button went down or up. A button pressed off the picture
  // (the page's header, a touch control over it) presses nothing; a release counts
  // wherever it is.
  void Pointer(const TPointerEvent& e);
  // Pad 0 as read this tick.
  void Pad(const TPadReading& pad);
  // Window focus and page visibility: the game is active only with both.
  void SetFocus(bool focused);
  void SetVisible(bool visible);
  bool Active() const { return Focused && Visible; }

 private:
  // The physical keys tracked, by index into the table of known codes.
  static constexpr size_t kCodes = 128;
  void Refresh(uint8_t vk);
  void SetDirections(const std::array<bool, 4>& dirs);
  void ActiveChanged(bool wasActive);
  void ReleaseAll();

  TInput& Input;
  TWebEventTarget& Target;
  bool Focused = true, Visible = true;
  std::array<bool, kCodes> CodeDown{};
  std::array<bool, kCodes> Swallowed{};  // keys of an Alt+Enter, ignored until released
  std::array<bool, 17> ButtonDown{};
  std::array<bool, 4> Dirs{};
  uint8_t MouseDown = 0;    // the input table's mouse buttons held (kMouseLeft, kMouseRight)
  int PointerButtons = 0;   // the page's buttons held at the last pointer event
};

}  // namespace zv::web
