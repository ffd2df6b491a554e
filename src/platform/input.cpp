#include "platform/input.h"

#include "platform/keys.h"

namespace zv {

namespace {
// Keyboard assignments of the input states: each state is on while any of its keys is down.
struct TAssignment {
  TInputState State;
  uint8_t Keys[3];
};
constexpr TAssignment kAssignments[] = {
    {isUp, {VkLetter('K'), vkUp, vkNumpad8}},
    {isDown, {VkLetter('J'), vkDown, vkNumpad2}},
    {isLeft, {VkLetter('H'), vkLeft, vkNumpad4}},
    {isRight, {VkLetter('L'), vkRight, vkNumpad6}},
};
}  // namespace

void TInput::ReleaseAll() {
  LiveKeys.fill(false);
  Joy.fill(false);
}

void TInput::Update() {
  Keys = LiveKeys;
  Keys[0] = false;
  States.fill(false);
  for (const auto& a : kAssignments)
    for (uint8_t k : a.Keys)
      if (k != 0 && Keys[k]) States[a.State] = true;
  if (Joy[0]) States[isUp] = true;
  if (Joy[1]) States[isDown] = true;
  if (Joy[2]) States[isLeft] = true;
  if (Joy[3]) States[isRight] = true;
}

}  // namespace zv
