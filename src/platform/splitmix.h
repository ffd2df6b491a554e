#pragma once
// splitmix64: small, fast and the same on every machine. The tools draw from it (the
// runner's scripted players, the level generator), each apart from the game's own
// generator, so their draws never move the game's.
#include <cstdint>

namespace zv {

class TSplitMix64 {
 public:
  explicit TSplitMix64(uint64_t seed) : State(seed) {}
  uint64_t Next() {
    uint64_t z = (State += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }

 private:
  uint64_t State;
};

}  // namespace zv
