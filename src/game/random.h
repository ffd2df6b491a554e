#pragma once
// The one random generator of all game code. The order of its draws is behaviour:
// a level replays identically only while every part draws in the same order, so a
// new draw anywhere changes the whole future of a level.
#include <cstdint>

namespace zv {

class TRandom {
 public:
  uint32_t RandSeed = 0;
  // Steps the seed, then scales it: the upper 32 bits of the 64-bit product.
  uint32_t Random(uint32_t n) {
    RandSeed = RandSeed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(RandSeed) * n) >> 32);
  }
  // Signed form for callers that pass a stored 16- or 32-bit value. The range is taken
  // as unsigned, as the generator always did: 0 gives 0, a negative range gives a
  // value reinterpreted as signed.
  int32_t Random(int32_t n) { return static_cast<int32_t>(Random(static_cast<uint32_t>(n))); }
};

}  // namespace zv
