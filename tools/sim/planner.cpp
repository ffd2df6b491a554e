#include "sim/planner.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <queue>
#include <utility>

#include "game/bombs.h"
#include "game/game.h"
#include "game/gun.h"
#include "game/rules.h"
#include "game/hero.h"
#include "game/level.h"
#include "game/monsters.h"
#include "game/playfield.h"
#include "game/shield.h"
#include "sim/player_moves.h"

namespace zv::sim {

namespace {

constexpr int32_t kWallCost = 14;    // two shots and the wait for the bricks to fall
constexpr int32_t kShieldTrust = 45; // frames of shield left that still make the hero bold
constexpr int32_t kPatience = 150;   // frames of waiting before a way through risk is taken
// Cells further than this (rows plus columns) from the hero: what threatens them now will
// have moved on by the time he gets there, so it only makes the way dearer. Otherwise one
// monster roaming anywhere on a long way to the exit keeps the hero standing for minutes.
constexpr int32_t kHorizon = 10;
constexpr int32_t kFarBlockCost = 24;
constexpr int32_t kFarRiskCost = 10;

bool Shootable(const TPlayerB& m) { return Seen(m) && (m.Vulnerable & DamageBit(dkShot)) != 0; }

int32_t RowOf(int32_t y) { return CentreCellOf(y); }
int32_t ColOf(int32_t x) { return CentreCellOf(x); }

// Value of an item as a detour, in cells of walking it is worth.
int32_t ItemWorth(uint8_t item, int32_t dots) {
  switch (item) {
    case itDot: return dots < 6 ? 6 : dots < 25 ? 2 : -1;  // ammunition, picked up on the way anyway
    case itKey: return 0;  // keys are the journey itself, handled apart
    case itShield: return 16;
    case itLife: return 40;
    case itBlastPower: return 4;
    case itGun2: case itGun3: case itGun4: case itSpreadBack: case itSpreadAll: return 8;
    case itRange: return 12;
    default: return -1;
  }
}

}  // namespace

TPlanner::TPlanner(uint64_t seed)
    : Seed(seed), Rng(seed ^ 0x706c616eull), Danger(kCells), Extra(kCells), Cost(kCells), First(kCells) {
  // Players differ: some look again less often, some slip more.
  Slowness = static_cast<int32_t>(8 + Rng.Below(17));
  Slips = static_cast<int32_t>(1 + Rng.Below(3));
}

std::string TPlanner::Describe() const { return "planner " + std::to_string(Seed); }

void TPlanner::Raise(int32_t row, int32_t col, uint8_t level) {
  if (!TLevel::IsInside(row, col)) return;
  uint8_t& d = Danger[static_cast<size_t>(Index(row, col))];
  d = std::max(d, level);
}

void TPlanner::MarkMonster(const TGame& g, const TPlayerB& m) {
  const int32_t mr = RowOf(m.Y), mc = ColOf(m.X);
  const TPlayerM& hero = *g.Hero;
  const bool cluster = dynamic_cast<const TPlayerB2*>(&m) != nullptr;
  const bool mine = dynamic_cast<const TPlayerB3*>(&m) != nullptr;
  const bool shooter = dynamic_cast<const TPlayerB1*>(&m) != nullptr;
  if (m.State == psAppear && !InView(g.Level->View, CellOf(m.Y), CellOf(m.X))) {
    // Its fade-in only runs while its screen is shown: off screen it stands frozen
    // and harmless where it is, often in the only way to a key. Marking it would close
    // that way for good; passing close only costs a little, and once its screen shows
    // it is marked in full and kept away from while it wakes.
    AddCostAround(mr, mc, 2, 4);
    return;
  }
  // Body: its cell and the ring around it (it may be between two cells). Clusters burst
  // a cell and a half away and mines arm at their trap radius: keep further off.
  int32_t body = 1;
  if (cluster) body = 2;
  if (mine) body = std::max<int32_t>(2, (m.Trap.Radius + 47) / kCellSize);
  for (int32_t r = mr - body; r <= mr + body; ++r)
    for (int32_t c = mc - body; c <= mc + body; ++c) Raise(r, c, kBlock);
  // Where it can be within the hero's next cell or two: along every open way, as far
  // as its fastest speed carries it in 18 frames.
  const int32_t speed = std::max<int32_t>(m.Move.FarArg1, m.Move.NearArg1);
  const int32_t reach = 1 + (speed * 18 + kCellSize - 1) / kCellSize;
  const int facing = DirIndex(m.State);
  // A monster a shot can stop is met head-on (the hero fires first), so its reach only
  // costs; one that shots cannot stop keeps the hero out of its reach.
  const bool stoppable = (m.Vulnerable & DamageBit(dkShot)) != 0 && !cluster;
  MarkReach(g, mr, mc, facing, reach, stoppable);
  // Near a monster the way costs more, so routes keep their distance.
  AddCostAround(mr, mc, 3, 4);
  if (shooter && facing >= 0) MarkLineOfFire(g, m, mr, mc, facing, hero);
}

void TPlanner::AddCostAround(int32_t row, int32_t col, int32_t radius, int16_t cost) {
  for (int32_t r = row - radius; r <= row + radius; ++r)
    for (int32_t c = col - radius; c <= col + radius; ++c)
      if (TLevel::IsInside(r, c)) Extra[static_cast<size_t>(Index(r, c))] += cost;
}

void TPlanner::MarkReach(const TGame& g, int32_t mr, int32_t mc, int facing, int32_t reach, bool stoppable) {
  for (int d = 0; d < 4; ++d) {
    // Straight ahead it runs on; it turns into a side way only on a whole cell.
    const int32_t len = d == facing ? reach + 1 : reach;
    for (int32_t k = 1; k <= len; ++k) {
      const int32_t r = mr + kDRow[d] * k, c = mc + kDCol[d] * k;
      if (!Walkable(g, r, c)) break;
      if (k <= 1) {
        Raise(r, c, kBlock);
      } else if (stoppable) {
        Extra[static_cast<size_t>(Index(r, c))] += 8;
      } else {
        Raise(r, c, kRisk);
      }
    }
  }
}

void TPlanner::MarkLineOfFire(const TGame& g, const TPlayerB& m, int32_t mr, int32_t mc, int facing,
                              const TPlayerM& hero) {
  // As far as its shots fly; close to the hero, a risk to stand in.
  const int32_t life = std::max<int32_t>(m.Shot.FarArg2, m.Shot.NearArg2);
  const int32_t range = 1 + life * kShotSpeed / kCellSize;
  const bool near = hero.Distance(m.X + kHalfCell, m.Y + kHalfCell) < static_cast<float>(m.Shot.Radius);
  for (int32_t k = 1; k <= range; ++k) {
    const int32_t r = mr + kDRow[facing] * k, c = mc + kDCol[facing] * k;
    if (!TLevel::IsInside(r, c) || g.Level->CellAt(r, c).Wall != wkNone) break;
    Extra[static_cast<size_t>(Index(r, c))] += 10;
    if (near) Raise(r, c, kRisk);
  }
}

void TPlanner::MarkDanger(const TGame& g, bool shielded) {
  std::fill(Danger.begin(), Danger.end(), uint8_t{kSafe});
  std::fill(Extra.begin(), Extra.end(), int16_t{0});
  // Monsters first: what they mark lasts. Bombs and shots pass; Lasting keeps the
  // danger without them, so a way they cross only for a while can be waited for.
  if (!shielded)
    for (const auto& m : g.Bad->List)
      if (Seen(*m)) MarkMonster(g, *m);
  Lasting = Danger;
  // Bombs: the cell and every arm, one cell further than the reach to be sure. A
  // showing blast is never entered; a fused one is only no place to be when it strikes.
  for (int i = 0; i < std::min<int>(g.Bomb->Count, TBomb::kSlots); ++i) {
    const TBombRec& b = g.Bomb->Items[static_cast<size_t>(i)];
    const uint8_t level = b.Exploding || b.Fuse < 30 ? kBlock : kRisk;
    Raise(b.Row, b.Col, level);
    for (int d = 0; d < 4; ++d)
      for (int32_t k = 1; k <= b.Power + 1; ++k) {
        const int32_t r = b.Row + kDRow[d] * k, c = b.Col + kDCol[d] * k;
        if (!TLevel::IsInside(r, c) || g.Level->CellAt(r, c).Wall != wkNone) break;
        Raise(r, c, level);
      }
  }
  if (shielded) return;  // shots, touches and monsters cannot hurt him now
  // Hostile shots: the cells they fly through for the rest of their life.
  for (int i = 0; i < std::min<int>(g.Gun->Count, TGun::kSlots); ++i) {
    const TShotRec& s = g.Gun->Items[static_cast<size_t>(i)];
    if (!s.Hostile || s.Ending) continue;
    const int32_t dx = s.DX > 0 ? 1 : s.DX < 0 ? -1 : 0, dy = s.DY > 0 ? 1 : s.DY < 0 ? -1 : 0;
    const int32_t r0 = s.Y / kCellSize, c0 = s.X / kCellSize;
    const int32_t cells = 2 + std::max<int32_t>(0, s.Life) * kShotSpeed / kCellSize;
    Raise(r0, c0, kBlock);
    for (int32_t k = 1; k <= cells; ++k) {
      const int32_t r = r0 + dy * k, c = c0 + dx * k;
      if (!TLevel::IsInside(r, c) || g.Level->CellAt(r, c).Wall != wkNone) break;
      Raise(r, c, k <= 2 ? kBlock : kRisk);
    }
  }
}

void TPlanner::Plan(const TGame& g, int32_t row, int32_t col, bool throughRisk, bool ignorePassing) {
  const std::vector<uint8_t>& danger = ignorePassing ? Lasting : Danger;
  std::fill(Cost.begin(), Cost.end(), -1);
  using TEntry = std::pair<int32_t, int32_t>;  // cost, cell
  std::priority_queue<TEntry, std::vector<TEntry>, std::greater<>> open;
  const int32_t start = Index(row, col);
  Cost[static_cast<size_t>(start)] = 0;
  First[static_cast<size_t>(start)] = 0;
  open.push({0, start});
  // Equal ways are taken in the player's own order, shuffled once per plan.
  int order[4] = {0, 1, 2, 3};
  for (int i = 3; i > 0; --i) std::swap(order[i], order[Rng.Below(static_cast<uint32_t>(i + 1))]);
  const bool canBreak = g.Dots >= 3;
  while (!open.empty()) {
    const auto [cost, cur] = open.top();
    open.pop();
    if (cost != Cost[static_cast<size_t>(cur)]) continue;
    const int32_t r = cur / kLevelCols, c = cur % kLevelCols;
    for (int k = 0; k < 4; ++k) {
      const int d = order[k];
      const int32_t nr = r + kDRow[d], nc = c + kDCol[d];
      if (!TLevel::IsInside(nr, nc)) continue;
      const TCell& cell = g.Level->CellAt(nr, nc);
      const auto n = static_cast<size_t>(Index(nr, nc));
      int32_t step = 1 + Extra[n];
      // Turning back costs a little, so equal plans do not make the hero dither.
      if (cur == start && LastStep != 0 && (1u << kReverse[d]) == LastStep) step += 6;
      if (cell.Wall == wkBreakable) {
        if (!canBreak) continue;
        step += kWallCost;
      } else if (!Walkable(g, nr, nc)) {
        continue;
      }
      if (std::abs(nr - row) + std::abs(nc - col) > kHorizon) {
        if (danger[n] == kBlock) step += kFarBlockCost;
        else if (danger[n] == kRisk) step += kFarRiskCost;
      } else {
        if (danger[n] == kBlock || (danger[n] == kRisk && !throughRisk)) continue;
        if (danger[n] == kRisk) step += 20;
      }
      const int32_t next = cost + step;
      if (Cost[n] >= 0 && Cost[n] <= next) continue;
      Cost[n] = next;
      First[n] = cur == start ? static_cast<uint8_t>(1u << d) : First[static_cast<size_t>(cur)];
      open.push({next, static_cast<int32_t>(n)});
    }
  }
}

int32_t TPlanner::ChooseTarget(const TGame& g, int32_t row, int32_t col) const {
  int32_t best = -1, bestScore = 0x7FFFFFFF;
  const int32_t here = Index(row, col);
  for (int32_t i = 0; i < kCells; ++i) {
    const int32_t cost = Cost[static_cast<size_t>(i)];
    if (cost <= 0 || i == here) continue;
    const int32_t r = i / kLevelCols, c = i % kLevelCols;
    const TCell& cell = g.Level->CellAt(r, c);
    int32_t score;
    if (g.KeysLeft == 0 && r == g.ExitRow && c == g.ExitCol) {
      score = cost;
    } else if (cell.Item == itKey) {
      score = cost;
    } else {
      // A detour is worth it while it is short; far items wait for the way past them.
      const int32_t worth = ItemWorth(cell.Item, g.Dots);
      if (worth < 0 || cost > worth) continue;
      score = cost * 2;
    }
    if (i == Target) score -= score / 6 + 4;  // keep to the chosen target rather than dither
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

uint8_t TPlanner::FleeStep(const TGame& g, int32_t row, int32_t col) {
  Plan(g, row, col, true);
  int32_t best = -1, bestCost = 0x7FFFFFFF;
  for (int32_t i = 0; i < kCells; ++i) {
    const int32_t cost = Cost[static_cast<size_t>(i)];
    if (cost <= 0 || Danger[static_cast<size_t>(i)] != kSafe) continue;
    if (g.Level->CellAt(i / kLevelCols, i % kLevelCols).Wall != wkNone) continue;
    if (cost < bestCost) {
      bestCost = cost;
      best = i;
    }
  }
  return best >= 0 ? First[static_cast<size_t>(best)] : uint8_t{0};
}

int32_t TPlanner::ShootableAhead(const TGame& g, int32_t row, int32_t col, int d, int32_t range) const {
  for (int32_t k = 0; k <= range; ++k) {
    const int32_t r = row + kDRow[d] * k, c = col + kDCol[d] * k;
    if (k > 0 && (!TLevel::IsInside(r, c) || g.Level->CellAt(r, c).Wall != wkNone || g.Bomb->BombAt(r, c))) return -1;
    for (const auto& m : g.Bad->List)
      if (Shootable(*m) && RowOf(m->Y) == r && ColOf(m->X) == c) return k;
  }
  return -1;
}

TReplayFrame TPlanner::Next(const TfmZVMain& main) {
  TReplayFrame f = FrameWithLag(Rng);
  if (!InPlay(main)) return f;
  if (BeyondSteering(*main.Game->Hero)) return Last = f;
  // A player's eyes and hands lag: on some frames the keys of the last one stay down.
  if (Rng.Percent(static_cast<uint32_t>(Slowness))) {
    Last.Lag = f.Lag;
    return Last;
  }
  Last = Decide(main, f);
  return Last;
}

TReplayFrame TPlanner::Decide(const TfmZVMain& main, TReplayFrame f) {
  const TGame& g = *main.Game;
  const TPlayerM& hero = *g.Hero;

  TSpot at;
  at.Row = RowOf(hero.Y);
  at.Col = ColOf(hero.X);
  at.Facing = DirIndex(hero.State);
  const bool atCell = hero.X % kCellSize == 0 && hero.Y % kCellSize == 0;
  const int32_t shieldLeft = hero.Shield ? hero.Shield->Life : 0;
  MarkDanger(g, shieldLeft > kShieldTrust);
  at.Here = static_cast<size_t>(Index(at.Row, at.Col));
  // A shot flies ShotRange frames at kShotSpeed pixels from the hero's leading edge.
  at.Range = std::max<int32_t>(2, (kHalfCell + hero.ShotRange * kShotSpeed) / kCellSize - 1);

  // Fire at what a shot can hurt straight ahead; a cluster only when its burst
  // cannot reach back.
  if (at.Facing >= 0 && hero.ShotDelay <= 0 && g.Dots >= 1) {
    const int32_t k = ShootableAhead(g, at.Row, at.Col, at.Facing, at.Range);
    if (k >= 0) f.Keys |= rkFire;
  }
  if (!atCell) {
    TurnBackBetweenCells(hero, at.Facing, f);
    return f;
  }

  // Standing on a cell from here on.
  if (Danger[at.Here] != kSafe) {
    const uint8_t step = FleeStep(g, at.Row, at.Col);
    if (step != 0) {
      f.Keys |= step;
      return f;
    }
    // Nowhere safer: stand and shoot whatever comes.
  }
  if (!(f.Keys & rkFire) && g.Dots >= 2 && TurnToShoot(g, at, f)) return f;

  // After waiting long enough, a way through risk (a sentry's line, a shot-proof
  // monster's reach) is taken rather than none: the wait would never end.
  Plan(g, at.Row, at.Col, Stuck > kPatience, true);
  const int32_t waitFor = ChooseTarget(g, at.Row, at.Col);
  const int32_t waitCost = waitFor >= 0 ? Cost[static_cast<size_t>(waitFor)] : -1;
  const uint8_t waitStep = waitFor >= 0 ? First[static_cast<size_t>(waitFor)] : uint8_t{0};
  Plan(g, at.Row, at.Col, Stuck > kPatience, false);
  Target = ChooseTarget(g, at.Row, at.Col);
  if (waitFor >= 0 && (Target < 0 || waitCost * 3 / 2 + 12 < Cost[static_cast<size_t>(Target)])) {
    WalkUpAndWait(g, at, waitStep, f);
    return f;
  }
  if (Target < 0) {
    WaitOrWander(g, at, f);
    return f;
  }
  if (Stuck > kPatience) {
    // On a risky way: keep to it for a while, then look for a safe one again.
    if (++Stuck > kPatience + 240) Stuck = 0;
  } else {
    Stuck = 0;
  }
  StepToTarget(g, hero, at, f);
  return f;
}

void TPlanner::TurnBackBetweenCells(const TPlayerM& hero, int facing, TReplayFrame& f) const {
  // Between cells: turn back when the cell being entered turned deadly and the one
  // being left is not.
  if (facing < 0 || hero.Blocked) return;
  const int32_t toRow = kDRow[facing] > 0 ? (hero.Y + kCellSize - 1) / kCellSize : hero.Y / kCellSize;
  const int32_t toCol = kDCol[facing] > 0 ? (hero.X + kCellSize - 1) / kCellSize : hero.X / kCellSize;
  const int32_t fromRow = toRow - kDRow[facing], fromCol = toCol - kDCol[facing];
  if (TLevel::IsInside(toRow, toCol) && TLevel::IsInside(fromRow, fromCol) &&
      Danger[static_cast<size_t>(Index(toRow, toCol))] == kBlock &&
      Danger[static_cast<size_t>(Index(fromRow, fromCol))] == kSafe) {
    f.Keys |= static_cast<uint8_t>(1u << kReverse[facing]);
  }
}

bool TPlanner::TurnToShoot(const TGame& g, const TSpot& at, TReplayFrame& f) const {
  // A monster a shot can hurt, in line on another side and close: turn on the spot
  // (hold and the direction) so the next frame fires at it.
  int bestD = -1;
  int32_t bestK = 99;
  for (int d = 0; d < 4; ++d) {
    if (d == at.Facing) continue;
    const int32_t k = ShootableAhead(g, at.Row, at.Col, d, std::min<int32_t>(at.Range, 4));
    if (k >= 1 && k < bestK) bestK = k, bestD = d;
  }
  if (bestD < 0) return false;
  f.Keys |= rkHold | static_cast<uint8_t>(1u << bestD);
  return true;
}

void TPlanner::WalkUpAndWait(const TGame& g, const TSpot& at, uint8_t waitStep, TReplayFrame& f) {
  // A bomb or shots cross the short way only for a while: walk up to them and wait
  // rather than take the long way round.
  const int d = __builtin_ctz(waitStep);
  const int32_t nr = at.Row + kDRow[d], nc = at.Col + kDCol[d];
  if (Walkable(g, nr, nc) && Danger[static_cast<size_t>(Index(nr, nc))] == kSafe) {
    LastStep = waitStep;
    f.Keys |= waitStep;
  } else {
    f.Keys |= rkHold;
  }
}

void TPlanner::WaitOrWander(const TGame& g, const TSpot& at, TReplayFrame& f) {
  // Nothing reachable without risk: wait where we are while it is safe (a guard
  // walks on, a bomb goes off), and after a long wait try a random safe way.
  ++Stuck;
  if (Stuck > 240 && Danger[at.Here] == kSafe) {
    if (Wander <= 0) {
      int ways[4], n = 0;
      for (int d = 0; d < 4; ++d) {
        const int32_t r = at.Row + kDRow[d], c = at.Col + kDCol[d];
        if (Walkable(g, r, c) && Danger[static_cast<size_t>(Index(r, c))] == kSafe) ways[n++] = d;
      }
      if (n > 0) {
        WanderKey = static_cast<uint8_t>(1u << ways[Rng.Below(static_cast<uint32_t>(n))]);
        Wander = static_cast<int32_t>(2 + Rng.Below(6));
      }
    }
    if (Wander > 0) {
      --Wander;
      f.Keys |= WanderKey;
      return;
    }
  }
  f.Keys |= rkHold;
}

void TPlanner::StepToTarget(const TGame& g, const TPlayerM& hero, const TSpot& at, TReplayFrame& f) {
  uint8_t step = First[static_cast<size_t>(Target)];
  if (Rng.Percent(static_cast<uint32_t>(Slips))) {
    // A slip: another open way than the planned one, for a cell.
    const int d = static_cast<int>(Rng.Below(4));
    if (Walkable(g, at.Row + kDRow[d], at.Col + kDCol[d])) step = static_cast<uint8_t>(1u << d);
  }
  const int d = __builtin_ctz(step);
  const int32_t nr = at.Row + kDRow[d], nc = at.Col + kDCol[d];
  if (g.Level->CellAt(nr, nc).Wall == wkBreakable) {
    // A breakable wall on the way: face it and shoot it down.
    if (at.Facing != d) {
      f.Keys |= rkHold | step;
    } else {
      f.Keys |= rkHold;
      if (hero.ShotDelay <= 0 && g.Dots >= 1 && g.Level->CellAt(nr, nc).WallVar < 2) f.Keys |= rkFire;
    }
    return;
  }
  LastStep = step;
  f.Keys |= step;
}

}  // namespace zv::sim
