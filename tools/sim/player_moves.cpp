/*
 * Gives TBot and TPlanner their shared tests of cells, monsters and the hero, plus each frame's
 * starting input.
 */
#include "sim/player_moves.h"

#include "app/main_window.h"
#include "game/bombs.h"
#include "game/game.h"
#include "game/hero.h"
#include "game/monsters.h"

namespace zv::sim {

bool Walkable(const TGame& g, int32_t r, int32_t c) {
  if (!TLevel::IsInside(r, c)) return false;
  const uint8_t wall = g.Level->CellAt(r, c).Wall;
  // Other wall kinds pass here, though the players' shot and blast scans stop at anything but
  // wkNone.
  return wall != wkSolid && wall != wkBreakable && !g.Bomb->BombAt(r, c);
}

bool Seen(const TPlayerB& m) {
  if (dynamic_cast<const THiddenMachine*>(&m)) return false;
  // psAppear passes, so TPlanner::MarkMonster handles monsters still fading in.
  return m.Visible && m.State != psNone && m.State != psDying && m.State != psDead;
}

TReplayFrame FrameWithLag(TSplitMix& rng) {
  TReplayFrame f;
  // Lag becomes 2 or 3; the second draw happens only on a hit.
  if (rng.Percent(3)) f.Lag = static_cast<uint16_t>(2 + rng.Below(2));
  return f;
}

bool InPlay(const TfmZVMain& main) {
  // Callers dereference Hero right after this, relying on the null tests.
  return main.Mode() == TAppMode::Play && main.Game->Hero && main.Game->Level;
}

bool BeyondSteering(const TPlayerM& hero) {
  return hero.State == psAppear || hero.State == psDying || hero.State == psDead;
}

}  // namespace zv::sim
