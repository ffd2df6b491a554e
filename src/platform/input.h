#pragma once
// Input: a 256-entry key-down table by virtual-key code and four direction states,
// fed by the keyboard assignments and by joystick 0. The platform writes the live
// state as events arrive; Update() takes the once-per-frame snapshot the game reads.
#include <array>
#include <cstdint>

namespace zv {

// The direction states; the buttons are read as keys (Space, Alt, Ctrl, Enter, F2), and
// the pad's buttons arrive as those keys.
enum TInputState : uint8_t { isUp, isDown, isLeft, isRight, isCount };

class TInput {
 public:
  // Live side (written by the platform between frames).
  void SetKey(uint8_t vk, bool down) { LiveKeys[vk] = down; }
  bool LiveKey(uint8_t vk) const { return LiveKeys[vk]; }
  // Joystick 0 directions after the dead zone; true while pushed that way.
  void SetJoystick(bool up, bool down, bool left, bool right) { Joy = {up, down, left, right}; }
  void ReleaseAll();  // focus lost: nothing stays held

  // Frame side.
  void Update();
  bool Key(uint8_t vk) const { return Keys[vk]; }
  bool State(TInputState s) const { return States[s]; }
  const std::array<bool, 256>& KeyTable() const { return Keys; }

 private:
  std::array<bool, 256> LiveKeys{};
  std::array<bool, 4> Joy{};
  std::array<bool, 256> Keys{};
  std::array<bool, isCount> States{};
};

}  // namespace zv
