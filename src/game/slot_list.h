#pragma once
// A fixed number of slots filled from the front, in the order entries were added: the
// bombs and the shots in flight. Nothing is allocated during play; deleting an entry
// moves the later ones down one slot, so passes that delete while they walk re-read
// Count and stay on the same index.
#include <array>
#include <cstdint>

namespace zv {

template <class T, int Slots>
class TSlotList {
 public:
  static constexpr int kSlots = Slots;
  static constexpr int kLimit = Slots - 1;  // a new entry is taken only while fewer are in use

  uint16_t Count = 0;
  std::array<T, Slots> Items{};

  bool Full() const { return Count >= kLimit; }
  // The next free slot, counted in use; only when !Full().
  T& Append() { return Items[Count++]; }
  void Delete(int32_t i) {
    for (int32_t j = i; j + 1 < Count; ++j) Items[j] = Items[j + 1];
    --Count;
  }
};

}  // namespace zv
