#pragma once
// Mapping of physical keys and pad buttons to the virtual-key codes the game's key
// table is indexed by. Plain functions over SDL's numbers (passed as int) so that the
// tables can be checked without a device or SDL types in the caller.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bindings.h"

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

// SDL's names: the scancode of a key name (0 when SDL knows no such key), the game
// controller button of a button name (-1 when none), and a scancode's name.
int ScancodeFromName(const std::string& name);
int PadButtonFromName(const std::string& name);
std::string ScancodeName(int scancode);
std::string PadButtonName(int button);
// The same bindings with every name spelt as SDL spells it ("left alt" as "Left Alt"),
// for showing them; names SDL does not know are left as they are.
TBindings CanonicalNames(TBindings bindings);

constexpr int kScancodes = 512;    // SDL_NUM_SCANCODES
constexpr int kPadButtons = 21;    // SDL_CONTROLLER_BUTTON_MAX

// Bindings resolved to codes: what each scancode and each controller button raises,
// and the codes that feed each direction state. A key bound to an action raises that
// action's code; a key of an action's code that is not bound to it raises nothing, so
// only the keys in force act. A key bound to a move feeds its direction by its own
// code, or by a code of its own when that code is another action's (Space as a move
// must not fire). Names SDL does not know, and a key or button bound twice after its
// first binding, are left out.
struct TKeyTable {
  std::array<uint8_t, kScancodes> VkOfScancode{};
  std::array<uint8_t, kPadButtons> VkOfButton{};
  std::array<std::vector<uint8_t>, 4> MoveKeys;  // by direction: up, down, left, right
};
TKeyTable ResolveBindings(const TBindings& bindings);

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
