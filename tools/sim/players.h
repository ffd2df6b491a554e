#pragma once
// Input makers for recordings and soaks. Each draws from its own generator, never
// from the game's, so making input leaves the game's order of draws alone.
#include <cstdint>
#include <vector>

#include "sim/replay.h"

namespace zv::sim {

// A small scripted player that plays for real: it walks the open ways towards the
// nearest keys, dots and power-ups (the exit once every key is taken), keeps out of
// the arms of pulsing bombs and away from monsters, fires at monsters ahead in line,
// and lays bombs beside breakable walls, then waits around a corner. Its seed
// decides its small choices (ties, detours, when to fire) and the frames with a lag
// above 1.
class TBot : public TInputSource {
 public:
  explicit TBot(uint64_t seed);
  TReplayFrame Next(const TfmZVMain& main) override;
  std::string Describe() const override;

 private:
  // Breadth-first search over open cells from the hero's cell; fills Dist and First.
  void Search(const TGame& g, int32_t row, int32_t col, bool avoidDanger);
  // Marks the arms of every bomb and the cells around monsters.
  void MarkDanger(const TGame& g);
  uint8_t StepToward(int32_t row, int32_t col, int32_t targetRow, int32_t targetCol) const;
  bool MonsterAhead(const TGame& g, int32_t row, int32_t col, int dir, int32_t range) const;
  // Next's choices, on a cell: lay a bomb (adds rkBomb to f), the cell to walk to
  // (-1 none), a random detour kept to or begun (true: f has its key).
  void MaybeLayBomb(const TGame& g, int32_t row, int32_t col, TReplayFrame& f);
  int32_t ChooseGoal(const TGame& g, int32_t row, int32_t col, bool fleeing, bool bombLaid);
  bool KeepWandering(const TGame& g, int32_t row, int32_t col, TReplayFrame& f);
  bool StartWandering(const TGame& g, int32_t row, int32_t col, TReplayFrame& f);

  uint64_t Seed;
  TSplitMix Rng;
  std::vector<int32_t> Dist;   // per cell, -1 unreached
  std::vector<uint8_t> First;  // per cell, the first step's key bit from the hero
  std::vector<uint8_t> Danger; // per cell: 1 a bomb's arm, 2 near a monster
  std::vector<int32_t> Queue;
  int32_t Wander = 0;          // cells of a random detour left
  uint8_t WanderKey = 0;
  int32_t Waiting = 0;         // frames to hold still after laying a bomb
};

// Input for the soak: the play keys held for random spans (any mix, two directions
// at once too), and now and then a frame with a lag of 2 or 3. Random keys alone
// hardly leave the entrance's screen, where no monster lives, so stretches of random
// keys (100-900 frames) take turns with stretches (100-500 frames) in which a bot of
// the same seed leads the hero on through the level.
class TRandomInput : public TInputSource {
 public:
  explicit TRandomInput(uint64_t seed);
  TReplayFrame Next(const TfmZVMain& main) override;
  std::string Describe() const override;

 private:
  uint64_t Seed;
  TSplitMix Rng;
  uint8_t Direction = 0;
  int32_t DirectionLeft = 0;
  std::array<bool, 3> Action{};  // bomb, fire, hold
  std::array<int32_t, 3> ActionLeft{};
  TBot Guide;
  bool Guided = false;
  int32_t StretchLeft = 0;
};

}  // namespace zv::sim
