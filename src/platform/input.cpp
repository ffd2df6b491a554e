#include "platform/input.h"

#include "platform/bindings.h"
#include "platform/keys.h"

namespace zv {

std::array<std::array<uint8_t, TInput::kMaxStateKeys>, isCount> TInput::DefaultAssignments() {
  std::array<std::array<uint8_t, kMaxStateKeys>, isCount> table{};
  // Each state is on while any of its move's default keys is down.
  for (int a = acUp; a <= acRight; ++a) {
    const TActionInfo& move = ActionInfo(static_cast<TAction>(a));
    for (size_t i = 0; i < move.KeyVks.size(); ++i) table[move.State][i] = move.KeyVks[i];
  }
  return table;
}

void TInput::SetStateKeys(TInputState s, const std::vector<uint8_t>& vks) {
  if (s >= isCount) return;
  auto& keys = Assignments[s];
  keys.fill(0);
  size_t n = 0;
  for (uint8_t vk : vks)
    if (vk != 0 && n < keys.size()) keys[n++] = vk;
}

void TInput::ReleaseAll() {
  LiveKeys.fill(false);
  Joy.fill(false);
  LiveMouse.Buttons = 0;
}

void TInput::SetMousePosition(int32_t x, int32_t y, bool inside) {
  LiveMouse.X = x;
  LiveMouse.Y = y;
  LiveMouse.Inside = inside;
}

void TInput::SetMouseButton(uint8_t button, bool down) {
  if (down) {
    LiveMouse.Buttons |= button;
    LiveMouse.Pressed |= button;  // a click between two frames is still seen
  } else {
    LiveMouse.Buttons &= static_cast<uint8_t>(~button);
  }
}

void TInput::Update() {
  MouseNow = LiveMouse;
  LiveMouse.Pressed = 0;
  Keys = LiveKeys;
  Keys[0] = false;
  States.fill(false);
  for (size_t s = 0; s < isCount; ++s)
    for (uint8_t k : Assignments[s])
      if (k != 0 && Keys[k]) States[s] = true;
  JoyNow = Joy;
  if (Joy[0]) States[isUp] = true;
  if (Joy[1]) States[isDown] = true;
  if (Joy[2]) States[isLeft] = true;
  if (Joy[3]) States[isRight] = true;
}

}  // namespace zv
