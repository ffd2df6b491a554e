#pragma once
// Input: a 256-entry key-down table by virtual-key code and four direction states,
// fed by the keyboard assignments and by joystick 0. The platform writes the live
// state as events arrive; Update() takes the once-per-frame snapshot the game reads.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv {

// The direction states; the buttons are read as keys (Space, Alt, Ctrl, Enter, F2), and
// the pad's buttons arrive as those keys.
enum TInputState : uint8_t { isUp, isDown, isLeft, isRight, isCount };

// The mouse over the 640 x 480 surface (the doors map the window's pixels to it).
enum : uint8_t { kMouseLeft = 1, kMouseRight = 2 };
struct TMouse {
  int32_t X = 0, Y = 0;   // surface pixels
  bool Inside = false;    // over the surface (not on a border the scaling leaves)
  uint8_t Buttons = 0;    // held now
  uint8_t Pressed = 0;    // went down since the frame before, however briefly
};

class TInput {
 public:
  // Live side (written by the platform between frames).
  void SetKey(uint8_t vk, bool down) { LiveKeys[vk] = down; }
  bool LiveKey(uint8_t vk) const { return LiveKeys[vk]; }
  // Joystick 0 directions after the dead zone; true while pushed that way.
  void SetJoystick(bool up, bool down, bool left, bool right) { Joy = {up, down, left, right}; }
  void ReleaseAll();  // focus lost: nothing stays held
  // The pointer moved (inside: over the surface) and a button went down or up.
  void SetMousePosition(int32_t x, int32_t y, bool inside);
  void SetMouseButton(uint8_t button, bool down);
  // The keys (virtual-key codes) that feed a state, replacing its assignment; at most
  // kMaxStateKeys are kept, codes of 0 are ignored.
  void SetStateKeys(TInputState s, const std::vector<uint8_t>& vks);
  static constexpr size_t kMaxStateKeys = 8;

  // Frame side.
  void Update();
  bool Key(uint8_t vk) const { return Keys[vk]; }
  bool State(TInputState s) const { return States[s]; }
  // Whether the pad alone is pushed that way (the keys aside).
  bool PadState(TInputState s) const { return JoyNow[s]; }
  const std::array<bool, 256>& KeyTable() const { return Keys; }
  const TMouse& Mouse() const { return MouseNow; }

 private:
  std::array<bool, 256> LiveKeys{};
  std::array<bool, 4> Joy{}, JoyNow{};
  std::array<bool, 256> Keys{};
  std::array<bool, isCount> States{};
  TMouse LiveMouse, MouseNow;
  std::array<std::array<uint8_t, kMaxStateKeys>, isCount> Assignments = DefaultAssignments();
  static std::array<std::array<uint8_t, kMaxStateKeys>, isCount> DefaultAssignments();
};

}  // namespace zv
