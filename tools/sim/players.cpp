#include "sim/players.h"

#include <algorithm>
#include <cstdlib>

#include "game/bombs.h"
#include "game/game.h"
#include "game/gun.h"
#include "game/rules.h"
#include "game/hero.h"
#include "game/level.h"
#include "game/monsters.h"
#include "sim/player_moves.h"

namespace zv::sim {

namespace {

constexpr uint8_t kDangerBomb = 1;
constexpr uint8_t kDangerMonster = 2;

// Worth walking to: dots, keys and power-ups (not the gates).
bool Wanted(uint8_t item) { return item == itDot || item == itKey || item >= itBlastPower; }

}  // namespace

TBot::TBot(uint64_t seed)
    : Seed(seed), Rng(seed ^ 0x626f74ull), Dist(kCells), First(kCells), Danger(kCells), Queue(kCells) {}

std::string TBot::Describe() const { return "bot " + std::to_string(Seed); }

void TBot::MarkDanger(const TGame& g) {
  std::fill(Danger.begin(), Danger.end(), uint8_t{0});
  for (int i = 0; i < std::min<int>(g.Bomb->Count, TBomb::kSlots); ++i) {
    const TBombRec& b = g.Bomb->Items[static_cast<size_t>(i)];
    Danger[static_cast<size_t>(b.Row * kLevelCols + b.Col)] |= kDangerBomb;
    for (int d = 0; d < 4; ++d)
      for (int32_t k = 1; k <= b.Power + 1; ++k) {
        const int32_t r = b.Row + kDRow[d] * k, c = b.Col + kDCol[d] * k;
        if (!TLevel::IsInside(r, c) || g.Level->CellAt(r, c).Wall != wkNone) break;
        Danger[static_cast<size_t>(r * kLevelCols + c)] |= kDangerBomb;
      }
  }
  for (const auto& m : g.Bad->List) {
    if (!Seen(*m)) continue;
    const int32_t mr = CentreCellOf(m->Y), mc = CentreCellOf(m->X);
    for (int32_t r = mr - 1; r <= mr + 1; ++r)
      for (int32_t c = mc - 1; c <= mc + 1; ++c)
        if (TLevel::IsInside(r, c)) Danger[static_cast<size_t>(r * kLevelCols + c)] |= kDangerMonster;
  }
}

void TBot::Search(const TGame& g, int32_t row, int32_t col, bool avoidDanger) {
  std::fill(Dist.begin(), Dist.end(), -1);
  size_t head = 0, tail = 0;
  const int32_t start = row * kLevelCols + col;
  Dist[static_cast<size_t>(start)] = 0;
  First[static_cast<size_t>(start)] = 0;
  Queue[tail++] = start;
  // The order of the neighbours is shuffled once per search, so equal ways are taken
  // in the bot's own random order.
  int order[4] = {0, 1, 2, 3};
  for (int i = 3; i > 0; --i) std::swap(order[i], order[Rng.Below(static_cast<uint32_t>(i + 1))]);
  while (head < tail) {
    const int32_t cur = Queue[head++];
    const int32_t r = cur / kLevelCols, c = cur % kLevelCols;
    for (int k = 0; k < 4; ++k) {
      const int d = order[k];
      const int32_t nr = r + kDRow[d], nc = c + kDCol[d];
      if (!Walkable(g, nr, nc)) continue;
      const auto n = static_cast<size_t>(nr * kLevelCols + nc);
      if (Dist[n] >= 0) continue;
      Dist[n] = Dist[static_cast<size_t>(cur)] + 1;
      First[n] = cur == start ? static_cast<uint8_t>(1u << d) : First[static_cast<size_t>(cur)];
      // A cell in danger is still found (to be seen as a target), but not walked through.
      if (avoidDanger && Danger[n] != 0) continue;
      Queue[tail++] = static_cast<int32_t>(n);
    }
  }
}

bool TBot::MonsterAhead(const TGame& g, int32_t row, int32_t col, int dir, int32_t range) const {
  for (int32_t k = 0; k <= range; ++k) {
    const int32_t r = row + kDRow[dir] * k, c = col + kDCol[dir] * k;
    if (k > 0 && (!TLevel::IsInside(r, c) || g.Level->CellAt(r, c).Wall != wkNone)) return false;
    for (const auto& m : g.Bad->List)
      if (Seen(*m) && CentreCellOf(m->Y) == r && CentreCellOf(m->X) == c) return true;
  }
  return false;
}

TReplayFrame TBot::Next(const TfmZVMain& main) {
  TReplayFrame f = FrameWithLag(Rng);
  if (!InPlay(main)) return f;
  const TGame& g = *main.Game;
  const TPlayerM& hero = *g.Hero;
  if (BeyondSteering(hero)) return f;

  const int32_t row = CentreCellOf(hero.Y), col = CentreCellOf(hero.X);
  const bool atCell = hero.X % kCellSize == 0 && hero.Y % kCellSize == 0;
  const int facing = DirIndex(hero.State);
  MarkDanger(g);
  const auto here = static_cast<size_t>(row * kLevelCols + col);

  // Shots fly about ShotRange / 4 cells; fire at what is ahead, not at every shadow.
  if (facing >= 0 && g.Dots >= 2 && hero.ShotDelay <= 0 &&
      MonsterAhead(g, row, col, facing, std::max<int32_t>(3, hero.ShotRange / 5)) && Rng.Percent(85))
    f.Keys |= rkFire;
  // With dots to spare, a volley now and then down a corridor, as players do.
  if (facing >= 0 && g.Dots >= 60 && hero.ShotDelay <= 0 && Rng.Percent(2)) f.Keys |= rkFire;

  if (!atCell) {
    // Between cells only a monster right ahead makes the bot turn back.
    if (facing >= 0 && !(f.Keys & rkFire) && MonsterAhead(g, row, col, facing, 1) && Rng.Percent(70))
      f.Keys |= static_cast<uint8_t>(1u << kReverse[facing]);
    return f;
  }

  if (Waiting > 0) {
    // Out of the blast's way: stand still until the bomb has gone off.
    --Waiting;
    if (Danger[here] == 0) {
      f.Keys |= rkHold;
      return f;
    }
  }

  // A monster in line on another side: face it, to fire next.
  for (int d = 0; d < 4 && !(f.Keys & 0x0F); ++d)
    if (d != facing && g.Dots >= 2 && MonsterAhead(g, row, col, d, 4) && Rng.Percent(60)) f.Keys |= static_cast<uint8_t>(1u << d);
  if (f.Keys & 0x0F) return f;

  if (g.Dots >= 4 && hero.BombDelay <= 0 && Waiting == 0 && Danger[here] == 0) MaybeLayBomb(g, row, col, f);
  Search(g, row, col, true);
  const bool fleeing = (f.Keys & rkBomb) != 0 || Danger[here] != 0;
  const int32_t best = ChooseGoal(g, row, col, fleeing, (f.Keys & rkBomb) != 0);
  if (!fleeing && Wander > 0 && KeepWandering(g, row, col, f)) return f;
  if (!fleeing && (best < 0 || Rng.Percent(2)) && StartWandering(g, row, col, f)) return f;
  if (best >= 0) {
    f.Keys |= First[static_cast<size_t>(best)];
  } else if (fleeing || Danger[here] == 0) {
    f.Keys |= rkHold;  // cornered: stand and wait
  }
  return f;
}

void TBot::MaybeLayBomb(const TGame& g, int32_t row, int32_t col, TReplayFrame& f) {
  // Lay a bomb beside a breakable wall, then go round a corner and wait.
  bool lay = false;
  for (int d = 0; d < 4; ++d) {
    if (g.Level->CellAt(row + kDRow[d], col + kDCol[d]).Wall == wkBreakable && Rng.Percent(70)) lay = true;
    // A monster coming down a corridor gets a bomb in its way.
    if (g.Dots >= 20 && MonsterAhead(g, row, col, d, 3) && Rng.Percent(30)) lay = true;
  }
  if (lay) {
    f.Keys |= rkBomb;
    Waiting = 150;
  }
}

int32_t TBot::ChooseGoal(const TGame& g, int32_t row, int32_t col, bool fleeing, bool bombLaid) {
  int32_t best = -1;
  int32_t bestScore = 0x7FFFFFFF;
  for (int32_t i = 0; i < kCells; ++i) {
    const int32_t d = Dist[static_cast<size_t>(i)];
    if (d <= 0) continue;
    const int32_t r = i / kLevelCols, c = i % kLevelCols;
    int32_t score;
    if (fleeing) {
      // Anywhere out of the bomb's row and column and out of harm's way.
      if (Danger[static_cast<size_t>(i)] != 0 || (bombLaid && (r == row || c == col))) continue;
      score = d;
    } else {
      const TCell& cell = g.Level->CellAt(r, c);
      if (Danger[static_cast<size_t>(i)] != 0) continue;
      if (g.KeysLeft == 0 && r == g.ExitRow && c == g.ExitCol)
        score = d - 400;
      else if (cell.Item == itKey)
        score = d - 80;
      else if (Wanted(cell.Item))
        score = d;
      else
        continue;
    }
    score = score * 4 + static_cast<int32_t>(Rng.Below(3));
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

bool TBot::KeepWandering(const TGame& g, int32_t row, int32_t col, TReplayFrame& f) {
  // A detour: keep to a random way for a few cells, as a player exploring does.
  --Wander;
  if (Walkable(g, row + kDRow[__builtin_ctz(WanderKey)], col + kDCol[__builtin_ctz(WanderKey)])) {
    f.Keys |= WanderKey;
    return true;
  }
  Wander = 0;
  return false;
}

bool TBot::StartWandering(const TGame& g, int32_t row, int32_t col, TReplayFrame& f) {
  // Nothing worth walking to (or a whim): pick an open way at random.
  int ways[4], n = 0;
  for (int d = 0; d < 4; ++d)
    if (Walkable(g, row + kDRow[d], col + kDCol[d]) && Danger[static_cast<size_t>((row + kDRow[d]) * kLevelCols + col + kDCol[d])] == 0)
      ways[n++] = d;
  if (n == 0) return false;
  WanderKey = static_cast<uint8_t>(1u << ways[Rng.Below(static_cast<uint32_t>(n))]);
  Wander = static_cast<int32_t>(3 + Rng.Below(8));
  f.Keys |= WanderKey;
  return true;
}

TRandomInput::TRandomInput(uint64_t seed) : Seed(seed), Rng(seed ^ 0x736f616bull), Guide(seed) {}

std::string TRandomInput::Describe() const { return "random " + std::to_string(Seed); }

TReplayFrame TRandomInput::Next(const TfmZVMain& main) {
  if (--StretchLeft <= 0) {
    Guided = !Guided;
    StretchLeft = static_cast<int32_t>(100 + Rng.Below(Guided ? 400 : 800));
  }
  // The guide sees every frame, so it knows where it stands when its turn comes.
  const TReplayFrame guided = Guide.Next(main);
  if (Guided) return guided;
  TReplayFrame f;
  if (--DirectionLeft <= 0) {
    // None, one direction, or now and then two at once.
    const uint32_t pick = Rng.Below(12);
    Direction = pick < 2 ? 0 : pick < 10 ? static_cast<uint8_t>(1u << Rng.Below(4)) : static_cast<uint8_t>(Rng.Below(16));
    DirectionLeft = static_cast<int32_t>(1 + Rng.Below(pick < 2 ? 20 : 60));
  }
  static constexpr uint32_t kOnPercent[3] = {8, 30, 10};   // bomb, fire, hold
  static constexpr uint32_t kLongest[3] = {4, 25, 40};
  static constexpr uint8_t kBits[3] = {rkBomb, rkFire, rkHold};
  for (size_t a = 0; a < 3; ++a) {
    if (--ActionLeft[a] <= 0) {
      Action[a] = Rng.Percent(kOnPercent[a]);
      ActionLeft[a] = static_cast<int32_t>(1 + Rng.Below(Action[a] ? kLongest[a] : 60));
    }
    if (Action[a]) f.Keys |= kBits[a];
  }
  f.Keys |= Direction;
  if (Rng.Percent(5)) f.Lag = static_cast<uint16_t>(2 + Rng.Below(2));
  return f;
}

}  // namespace zv::sim
