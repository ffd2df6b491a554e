#include "game/hero.h"

#include <cstdint>

#include "assets/catalogue.h"
#include "game/bombs.h"
#include "game/game.h"
#include "game/gun.h"
#include "game/level.h"
#include "game/monsters.h"
#include "game/playfield.h"
#include "game/rules.h"
#include "platform/bindings.h"
#include "platform/input.h"

namespace zv {

namespace {
constexpr uint8_t kRaised = 4;  // GroundVar offset of the second decoration set
}  // namespace

TPlayerM::TPlayerM(TGame* game, uint8_t sprite) : TPlayer(game, sprite) {}

void TPlayerM::Reset() {
  TPlayer::Reset();
  SetShield(true);
}

void TPlayerM::ReadDirection() {
  const TInput& in = *Game->dxi;
  // A tap is remembered: with no direction on, the wish stays queued.
  if (in.State(isUp))
    Wanted = psUp;
  else if (in.State(isDown))
    Wanted = psDown;
  else if (in.State(isLeft))
    Wanted = psLeft;
  else if (in.State(isRight))
    Wanted = psRight;
}

void TPlayerM::Pickup() {
  TGame& g = *Game;
  const int32_t r = CellOf(Y + kHalfCell);
  const int32_t c = CellOf(X + kHalfCell);
  const uint8_t item = g.Level->CellAt(r, c).Item;
  switch (item) {
    case itDot: ++g.Dots; break;
    case itKey: g.KeysLeft = static_cast<uint8_t>(g.KeysLeft - 1); break;
    case itBlastPower:
      if (BombPower < kMaxBombPower) ++BombPower;
      break;
    case itShield: SetShield(true); break;
    case itGun2: GunPower = 2; break;
    case itGun3: GunPower = 3; break;
    case itGun4: GunPower = 4; break;
    case itRange: ShotRange = static_cast<int16_t>(ShotRange + kRangeStep); break;
    case itSpreadForward: GunSpread = 0; break;
    case itSpreadBack: GunSpread = 1; break;
    case itSpreadAll: GunSpread = 2; break;
    case itLife:
      // Capped so that the signed 8-bit count never wraps into a game over.
      if (g.Lives < kMaxLives) ++g.Lives;
      break;
    default:
      return;  // entrance, exit and unknown items stay where they are
  }
  // A dot has its own sound; everything else taken sounds alike, after its effect.
  g.PlaySound(item == itDot ? snDot : snPickup);
  g.Level->ClearCell(r, c, TClearLayer::Item);
}

void TPlayerM::CrossScreenEdge(int32_t r, int32_t c) {
  if (r % kScreenRows != 0 && c % kScreenCols != 0) return;
  TLevel& level = *Game->Level;
  TCellRect& view = level.View;
  auto raise = [&level](int32_t row, int32_t col) {
    if (TCell* cell = level.MutableCell(row, col); cell && cell->GroundVar < kRaised)
      cell->GroundVar = static_cast<uint8_t>(cell->GroundVar + kRaised);
  };
  // The view never moves off the grid: a hero facing out of the level on its outer
  // border keeps the last screen.
  switch (State) {
    case psUp:
      if (r <= view.Top && view.Top - kScreenRows >= 0) {
        view.Top -= kScreenRows;
        view.Bottom -= kScreenRows;
      }
      raise(r - 1, c);
      raise(r + 1, c);
      break;
    case psRight:
      if (c >= view.Right && view.Right + kScreenCols < kLevelCols) {
        view.Left += kScreenCols;
        view.Right += kScreenCols;
      }
      raise(r, c + 1);
      raise(r, c - 1);
      break;
    case psDown:
      if (r >= view.Bottom && view.Bottom + kScreenRows < kLevelRows) {
        view.Top += kScreenRows;
        view.Bottom += kScreenRows;
      }
      raise(r + 1, c);
      raise(r - 1, c);
      break;
    case psLeft:
      if (c <= view.Left && view.Left - kScreenCols >= 0) {
        view.Left -= kScreenCols;
        view.Right -= kScreenCols;
      }
      raise(r, c - 1);
      raise(r, c + 1);
      break;
    default:
      break;
  }
  Game->Bad->Reveal();
}

bool TPlayerM::ComeBack() {
  TGame& g = *Game;
  if (State == psDead) {
    if (g.Lives < 0) return false;  // game over: the frame loop takes it from here
    g.Lives = static_cast<int8_t>(g.Lives - 1);
    X = (X / kCellSize) * kCellSize;
    Y = (Y / kCellSize) * kCellSize;
    if (g.Lives >= 0) {
      SetState(psAppear);
      SetShield(true);
      SetHealth(100);
    }
  }
  return State != psAppear && State != psDying && State != psDead;
}

bool TPlayerM::Touched() {
  if (!Game->Bad->HitFirst(dkContact, X + kHalfCell, Y + kHalfCell, kContactRadius, kHitDamage)) return false;
  if (!Shielded) SetState(psDying);
  return true;
}

void TPlayerM::Steer() {
  ReadDirection();
  // Reversal works anywhere, also between cells.
  if (IsDirection(State) && Wanted == Reverse(State)) {
    SetState(Wanted);
    Wanted = psNone;
    Blocked = false;
  }
}

void TPlayerM::LayBomb() {
  TGame& g = *Game;
  if (!ActionDown(*g.dxi, acBomb) || BombDelay > 0 || g.Dots < kBombCost) return;
  // Paid and sounded even when the list refuses the bomb.
  g.Dots -= kBombCost;
  g.Spent += kBombCost;
  g.Bomb->Add(CellOf(Y + kHalfCell), CellOf(X + kHalfCell), BombPower, kBombFuse,
              static_cast<uint16_t>(Sprite + (apHeroBomb - apHero)));
  g.PlaySound(snTick);
  BombDelay = kActionDelay;
}

void TPlayerM::FireVolley() {
  TGame& g = *Game;
  if (!ActionDown(*g.dxi, acFire) || ShotDelay > 0 || g.Dots < 1) return;
  g.PlaySound(snFire);
  // May leave Dots below 0 when the power-up costs more than is held.
  g.Dots -= GunPower;
  g.Spent += GunPower;
  const auto picture = static_cast<uint16_t>(Sprite + (apHeroShot - apHero));
  // The volley starts from the middle of the hero's leading edge; a standing hero
  // has no leading edge and fires nothing, though the shot is paid.
  switch (State) {
    case psUp: g.Gun->Fire(X, Y - kHalfCell, 0, -1, ShotRange, GunPower, GunSpread, picture, false); break;
    case psRight: g.Gun->Fire(X + kHalfCell, Y, 1, 0, ShotRange, GunPower, GunSpread, picture, false); break;
    case psDown: g.Gun->Fire(X, Y + kHalfCell, 0, 1, ShotRange, GunPower, GunSpread, picture, false); break;
    case psLeft: g.Gun->Fire(X - kHalfCell, Y, -1, 0, ShotRange, GunPower, GunSpread, picture, false); break;
    default: break;
  }
  ShotDelay = kActionDelay;
  // Power-ups of the gun serve one volley.
  GunPower = kBaseGunPower;
  GunSpread = kBaseGunSpread;
}

bool TPlayerM::DecideOnCell() {
  TGame& g = *Game;
  const TInput& in = *g.dxi;
  const int32_t r = Y / kCellSize;
  const int32_t c = X / kCellSize;
  if (r == g.ExitRow && c == g.ExitCol && g.KeysLeft == 0) {
    g.LevelDone = true;
    g.BankLevel();
    return false;
  }
  // A moving hero turns only into an open cell; a blocked one turns to face any way.
  if (Wanted != psNone && (CanMove(Wanted, r, c) || Blocked)) {
    SetState(Wanted);
    Wanted = psNone;
  }
  Blocked = Hold ? true : !CanMove(State, r, c);
  if (Hold) {
    // The hold ends when a direction is pressed without Ctrl.
    const bool anyDirection = in.State(isUp) || in.State(isDown) || in.State(isLeft) || in.State(isRight);
    Hold = !anyDirection || ActionDown(in, acHold);
  }
  CrossScreenEdge(r, c);
  return true;
}

void TPlayerM::Walk() {
  if (Blocked) return;
  switch (State) {
    case psUp: Y -= Speed; break;
    case psRight: X += Speed; break;
    case psDown: Y += Speed; break;
    case psLeft: X -= Speed; break;
    default: break;
  }
}

void TPlayerM::Think() {
  TPlayer::Think();
  // Any value at or below 0 means ready; stopping at the lowest keeps an endless idle
  // from wrapping round to a delay of years.
  if (BombDelay > INT32_MIN) --BombDelay;
  if (ShotDelay > INT32_MIN) --ShotDelay;

  // PINNED(replays): the order of the steps (hero.h lists them).
  if (!ComeBack()) return;
  // The shield only runs down while the hero can act, so it outlasts the fade-in.
  TickShield();
  if (Touched()) return;  // a touch costs the whole frame, shielded or not
  Steer();
  LayBomb();
  FireVolley();
  if (ActionDown(*Game->dxi, acHold)) Hold = true;
  Pickup();
  // Decisions are taken only when the hero stands exactly on a cell.
  if (X % kCellSize == 0 && Y % kCellSize == 0 && !DecideOnCell()) return;
  Walk();
}

}  // namespace zv
