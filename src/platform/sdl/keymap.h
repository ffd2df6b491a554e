#pragma once
// Mapping of physical keys and pad buttons to the virtual-key codes the game's key
// table is indexed by. Plain functions over SDL's numbers (passed as int) so that the
// tables can be checked without a device or SDL types in the caller.
#include <cstdint>

namespace zv::sdl {

// The virtual-key code of an SDL scancode, or 0 when the game has no use for the key.
// Scancodes are physical positions, so K, J, H, L, Z and X stay where they are on
// AZERTY or QWERTZ keyboards. The numeric pad always gives the digit codes
// (keypad 8 is 104 whether NumLock is on or not).
uint8_t VirtualKeyFromScancode(int scancode);

// The key an action button of a game controller (SDL_GameControllerButton) stands
// for, or 0: A = Space (fire), B = Alt (bomb), X = Ctrl (hold), Y = F2 (save on the
// summary), Start = Enter, Back = Esc. The d-pad is a direction, not a key.
uint8_t VirtualKeyFromPadButton(int controllerButton);

// The controller button a button of a plain joystick (no controller mapping) is taken
// as, or -1: buttons 0-3 as A, B, X, Y; 8 and 9, select and start on most generic
// pads, as Back and Start.
int PadButtonFromJoystickButton(int joystickButton);

struct TPadDirections {
  bool Up = false, Down = false, Left = false, Right = false;
  friend bool operator==(const TPadDirections&, const TPadDirections&) = default;
  TPadDirections operator|(const TPadDirections& o) const {
    return {Up || o.Up, Down || o.Down, Left || o.Left, Right || o.Right};
  }
};

// Stick dead zone: a quarter of the axis range. Worn modern sticks rest well off
// centre, so the 5 % that suited the old joysticks would make the hero drift.
constexpr int kStickDeadZone = 8192;

// Directions of a stick from its two axes (-32768..32767, y grows downward).
TPadDirections StickDirections(int x, int y);
// Directions of a joystick hat (SDL_HAT_* bits).
TPadDirections HatDirections(int hat);

}  // namespace zv::sdl
