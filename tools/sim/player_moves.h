#pragma once
// What the runner's scripted players share: the four directions in key-bit order, the
// level's cells by index, the cells a hero can walk into, the monsters he can see, and
// the start of each frame's decision.
#include <cstdint>

#include "game/level.h"
#include "game/types.h"
#include "sim/replay.h"

namespace zv {
class TGame;
class TPlayerB;
class TPlayerM;
}  // namespace zv

namespace zv::sim {

inline constexpr int32_t kCells = kLevelRows * kLevelCols;
// The four directions in key-bit order: up, down, left, right.
inline constexpr int32_t kDRow[4] = {-1, 1, 0, 0};
inline constexpr int32_t kDCol[4] = {0, 0, -1, 1};
inline constexpr TPlayerState kDirState[4] = {psUp, psDown, psLeft, psRight};
inline constexpr int kReverse[4] = {1, 0, 3, 2};

// The direction a state walks in, or -1.
inline int DirIndex(TPlayerState s) {
  for (int d = 0; d < 4; ++d)
    if (kDirState[d] == s) return d;
  return -1;
}

inline int32_t Index(int32_t r, int32_t c) { return r * kLevelCols + c; }

// Inside the level, no wall and no bomb.
bool Walkable(const TGame& g, int32_t r, int32_t c);
// Shown, awake and not on its way out. Hidden bomb layers and turrets give themselves
// away only by what they fire or lay: they can't be touched or shot.
bool Seen(const TPlayerB& m);

// A frame's input as it starts: now and then the machine falls behind by a frame or two.
TReplayFrame FrameWithLag(TSplitMix& rng);
// Play mode with a hero on a level: a player has something to steer.
bool InPlay(const TfmZVMain& main);
// Appearing, dying or dead: the keys do nothing.
bool BeyondSteering(const TPlayerM& hero);

}  // namespace zv::sim
