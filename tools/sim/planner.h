#pragma once
// The level-tuning player: a stronger scripted player than TBot, for measuring how hard
// a level is. It plans over the whole level (cheapest ways to keys, dots and power-ups,
// shooting through breakable walls where a key lies behind one), keeps out of blast
// arms, shot lines and the reach of monsters, waits where a way is blocked for a while
// (a guard, a bomb layer's bomb), faces and shoots what it can hurt, and rams with a
// fresh shield. Like TBot it draws only from its own generator, so a seed always plays
// the same game.
#include <cstdint>
#include <vector>

#include "sim/player_moves.h"

namespace zv::sim {

class TPlanner : public TInputSource {
 public:
  explicit TPlanner(uint64_t seed);
  TReplayFrame Next(const TfmZVMain& main) override;
  std::string Describe() const override;

 private:
  // What a cell holds for the next second or so.
  enum : uint8_t {
    kSafe = 0,
    kRisk = 1,   // a blast arm, a shot's way, a monster's next steps: never a place to stop
    kBlock = 2,  // a monster's body or a showing blast: never entered
  };
  // Where the hero stands as Decide sees it: his cell, the way he faces (-1 none) and
  // how many cells his shots reach.
  struct TSpot {
    int32_t Row = 0, Col = 0;
    size_t Here = 0;  // the cell's index
    int Facing = -1;
    int32_t Range = 0;
  };
  TReplayFrame Decide(const TfmZVMain& main, TReplayFrame f);
  // Decide's moves, each adding its keys to f.
  void TurnBackBetweenCells(const TPlayerM& hero, int facing, TReplayFrame& f) const;
  bool TurnToShoot(const TGame& g, const TSpot& at, TReplayFrame& f) const;  // false: nothing to turn to
  void WalkUpAndWait(const TGame& g, const TSpot& at, uint8_t waitStep, TReplayFrame& f);
  void WaitOrWander(const TGame& g, const TSpot& at, TReplayFrame& f);
  void StepToTarget(const TGame& g, const TPlayerM& hero, const TSpot& at, TReplayFrame& f);
  void MarkDanger(const TGame& g, bool shielded);
  void MarkMonster(const TGame& g, const TPlayerB& m);
  // MarkMonster's parts: added cost in a square around a cell; where the monster can be
  // soon along every open way; a shooter's line of fire.
  void AddCostAround(int32_t row, int32_t col, int32_t radius, int16_t cost);
  void MarkReach(const TGame& g, int32_t mr, int32_t mc, int facing, int32_t reach, bool stoppable);
  void MarkLineOfFire(const TGame& g, const TPlayerB& m, int32_t mr, int32_t mc, int facing, const TPlayerM& hero);
  void Raise(int32_t row, int32_t col, uint8_t level);
  // Cheapest ways from the hero's cell over safe cells (breakable walls cost extra);
  // fills Cost and First.
  // With ignorePassing, bombs and shots are left out: the way there will be once
  // they are gone.
  void Plan(const TGame& g, int32_t row, int32_t col, bool throughRisk, bool ignorePassing = false);
  int32_t ChooseTarget(const TGame& g, int32_t row, int32_t col) const;
  // First step towards the nearest safe cell, or 0.
  uint8_t FleeStep(const TGame& g, int32_t row, int32_t col);
  // The nearest monster a shot can hurt in line from (row, col) in direction d within
  // `range` cells, as its distance in cells, or -1.
  int32_t ShootableAhead(const TGame& g, int32_t row, int32_t col, int d, int32_t range) const;

  uint64_t Seed;
  TSplitMix Rng;
  std::vector<uint8_t> Danger;  // per cell: kSafe, kRisk or kBlock
  std::vector<uint8_t> Lasting; // the same from monsters alone
  std::vector<int16_t> Extra;   // per cell: added cost of walking through (near monsters, shooters' lines)
  std::vector<int32_t> Cost;    // per cell, -1 unreached
  std::vector<uint8_t> First;   // per cell, the first step's key bit from the hero
  std::vector<std::vector<int32_t>> Buckets;
  int32_t Target = -1;          // the cell walked to, kept while it stays worth it
  int32_t Stuck = 0;            // frames without a way to any target
  int32_t Wander = 0;           // cells of a random way left, when stuck
  uint8_t WanderKey = 0;
  int32_t Slowness = 10;        // percent of frames on which the last frame's keys stay down
  int32_t Slips = 1;            // percent of steps taken another open way than planned
  TReplayFrame Last;
  uint8_t LastStep = 0;         // the last planned step's key bit
};

}  // namespace zv::sim
