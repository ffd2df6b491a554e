#pragma once
// The monster roster and the six monster classes. The roster owns its monsters in
// file order; no other object keeps a monster from one frame to the next.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "game/actor.h"
#include "game/types.h"

namespace zv {

// Monster base: the three behaviour blocks and the way-finding of the walking classes.
class TPlayerB : public TPlayer {
 public:
  using TPlayer::TPlayer;
  TBehaviour Move{};
  TBehaviour Shot{};
  TBehaviour Trap{};
  int32_t Code = 0;  // class code of the level file

 protected:
  // Walking frame step, steps 1-3 (runs the base Think): false when the monster does
  // nothing more this frame.
  bool Awake();
  void DecrementMove();
  void Walk();  // steps 6-7
  void ChooseWay(int32_t row, int32_t col, float dist);
  TPlayerState OpenWays(bool throughBreakable);
  void Spin(int16_t period, int16_t& counter);
  void Roam(int32_t percent);
  void RoamTimed();
  void Chase(int32_t percent);
  void ChaseTimed();
  bool AtCell() const { return X % kCellSize == 0 && Y % kCellSize == 0; }
  float HeroDistance() const;

  // The last OpenWays list (Chase reads it).
  std::array<TPlayerState, 4> Ways{};
  int32_t WayCount = 0;
  int32_t DecisionRow = 0, DecisionCol = 0;
};

// Roller: walks and harms by contact; its rolling animation lives in Fade.
class TPlayerB0 : public TPlayerB {
 public:
  using TPlayerB::TPlayerB;
  void Think() override;
  void Animate() override;
  void Render() const override;

 private:
  int16_t ShownRoll = 0;  // the rolling pattern of this frame (Animate leaves it for Render)
};

// Shooter: walks and fires ahead by chance or at a fixed rate.
class TPlayerB1 : public TPlayerB {
 public:
  using TPlayerB::TPlayerB;
  void Think() override;
  // Draws as every actor does (monsters never carry a shield).

 private:
  void ShootChance(int32_t percent, uint8_t power, uint8_t life, int16_t& counter);
  void ShootTimed(int32_t period, uint8_t power, uint8_t life, int16_t& counter);
  void FireAhead(uint8_t power, uint8_t life);
};

struct TClusterPart {
  int32_t OffX = 0;
  int32_t OffY = 0;
  int8_t VelX = 0;
  int8_t VelY = 0;
  int16_t Life = 0;
  int8_t Frame = 0;
  uint16_t Picture = 0;
  int8_t Step = 0;
};

template <class V>
constexpr void VisitFields(const TClusterPart& p, V&& v) {
  v("OffX", p.OffX, TFieldUse::State);
  v("OffY", p.OffY, TFieldUse::State);
  v("VelX", p.VelX, TFieldUse::State);
  v("VelY", p.VelY, TFieldUse::State);
  v("Life", p.Life, TFieldUse::State);
  v("Frame", p.Frame, TFieldUse::State);
  v("Picture", p.Picture, TFieldUse::State);
  v("Step", p.Step, TFieldUse::State);
}
static_assert(ListsEveryField<TClusterPart>, "a field of TClusterPart is missing from its VisitFields");

// Cluster: a swarm of parts that bursts into hostile shots.
class TPlayerB2 : public TPlayerB {
 public:
  using TPlayerB::TPlayerB;
  std::array<TClusterPart, kMaxClusterParts> Parts{};
  int32_t PartCount() const;
  void InitParts();
  void Burst();
  void SetState(TPlayerState newState) override;
  void Think() override;
  void Animate() override;
  void Render() const override;

 private:
  // The pattern each part shows in this frame (Animate leaves it for Render).
  std::array<int8_t, kMaxClusterParts> ShownFrame{};
};

// Mine: walks, arms when the hero comes near, and leaves a bomb when it ends.
class TPlayerB3 : public TPlayerB {
 public:
  using TPlayerB::TPlayerB;
  void SetState(TPlayerState newState) override;
  void Think() override;
  void Animate() override;
  void Render() const override;
};

// A hidden machine: never drawn, and nothing hurts it; only what it lays or fires shows.
class THiddenMachine : public TPlayerB {
 public:
  using TPlayerB::TPlayerB;
  void Animate() override {}
  void Render() const override {}
  bool Hit(TDamageKind, int32_t, int32_t, int32_t, uint8_t) override { return false; }
};

// Bomb layer: invisible, untouchable, lays a bomb in its cell at a fixed rate.
class TPlayerB4 : public THiddenMachine {
 public:
  using THiddenMachine::THiddenMachine;
  void Think() override;
};

// Turret: invisible, untouchable, fires in all four directions at a fixed rate.
class TPlayerB5 : public THiddenMachine {
 public:
  using THiddenMachine::THiddenMachine;
  void Think() override;
};

// Name of a class code for the runner's state ("TPlayerB0" ...), or "" when unknown.
const char* MonsterClassName(int32_t code);

class TBad {
 public:
  explicit TBad(TGame* game) : Game(game) {}
  TGame* Game;
  std::vector<std::unique_ptr<TPlayerB>> List;

  void Clear();
  // Replaces the roster with the monsters of checked records (unknown codes skipped).
  // Draws the random initial countdowns and cluster parts in record order.
  void LoadFromRecords(std::span<const TMonsterRec> records);
  void Think();
  void Animate();
  void Render() const;
  void Draw() {
    Animate();
    Render();
  }
  void Reveal();
  bool HitFirst(TDamageKind kind, int32_t px, int32_t py, int32_t radius, uint8_t damage);
  int32_t Count() const { return static_cast<int32_t>(List.size()); }
};

}  // namespace zv
