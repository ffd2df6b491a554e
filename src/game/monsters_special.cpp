// The four monsters that attack with the game's own bombs and shots: the cluster that
// bursts into shots, the mine that leaves a bomb, and the invisible bomb layer and
// turret, which act from the first frame of the level wherever the view is.
#include <algorithm>
#include <cstdint>

#include "game/bombs.h"
#include "game/game.h"
#include "game/gun.h"
#include "game/level.h"
#include "game/monsters.h"
#include "game/playfield.h"
#include "platform/image_list.h"

namespace zv {

namespace {

constexpr int32_t kWobbleLimit = 15;  // a part turns once its offset passes this

TRect Square(int32_t sx, int32_t sy) { return TRect{sx, sy, sx + kCellSize, sy + kCellSize}; }


// Lays a monster's bomb in the cell of its centre. A cell beyond the grid gets none:
// the bomb list stores rows and columns in bytes and would wrap onto another cell.
void LayBomb(TGame* game, int32_t x, int32_t y, uint8_t power, uint8_t fuse, uint8_t picture) {
  const int32_t row = (y + kCellSize / 2) / kCellSize;
  const int32_t col = (x + kCellSize / 2) / kCellSize;
  if (!TLevel::IsInside(row, col)) return;
  game->Bomb->Add(row, col, power, fuse, picture);
}

}  // namespace

// ---- TPlayerB2, the cluster ----

int32_t TPlayerB2::PartCount() const {
  // The level loader refuses more than 16 parts; clamp all the same so that a record
  // never indexes beyond the parts array.
  return std::min<int32_t>(Shot.NearArg1, kMaxClusterParts);
}

void TPlayerB2::InitParts() {
  // Part of the level's seeded sequence: six draws per part, in this order.
  const int32_t n = PartCount();
  // PINNED(replays): five draws a part, in this order, at load.
  for (int32_t i = 0; i < n; ++i) {
    TClusterPart& p = Parts[static_cast<size_t>(i)];
    p.OffX = (Game->Random(5) - 2) * 6;
    p.OffY = (Game->Random(5) - 2) * 6;
    p.VelX = static_cast<int8_t>(Game->Random(3) - 1);
    p.VelY = static_cast<int8_t>(Game->Random(3) - 1);
    p.Life = Shot.NearArg2;
    p.Frame = static_cast<int8_t>(Game->Random(5));
    p.Picture = Sprite;
    p.Step = 1;
  }
}

void TPlayerB2::SetState(TPlayerState newState) {
  // No death sound and no fade-out: dying is bursting.
  if (newState == State) return;
  State = newState;
  if (newState == psDying) Burst();
}

void TPlayerB2::Burst() {
  SetState(psDead);
  // The parts fly off clockwise from up, in part order. When the gun's or the bombs'
  // pass killed the cluster these shots join that pass's list while it runs.
  TPlayerState d = psUp;
  const int32_t n = PartCount();
  for (int32_t i = 0; i < n; ++i) {
    const TClusterPart& p = Parts[static_cast<size_t>(i)];
    Game->Gun->Fire(X + p.OffX, Y + p.OffY, DirDX(d), DirDY(d), p.Life, 1, 0, p.Picture, true);
    d = Clockwise(d);
  }
}

void TPlayerB2::Think() {
  if (!Awake()) return;
  DecrementMove();
  Shot.FarCount = Dec16(Shot.FarCount);
  Shot.NearCount = Dec16(Shot.NearCount);
  if (AtCell()) {
    const float dist = HeroDistance();
    ChooseWay(Y / kCellSize, X / kCellSize, dist);
    if (static_cast<float>(Shot.Radius) > dist) SetState(psDying);  // bursts
  }
  Walk();  // a burst cluster is psDead and stays put
  if (Move.FarCount % 2 == 0) {
    const int32_t n = PartCount();
    for (int32_t i = 0; i < n; ++i) {
      TClusterPart& p = Parts[static_cast<size_t>(i)];
      p.OffX += p.VelX;
      if (p.OffX < -kWobbleLimit || p.OffX > kWobbleLimit) p.VelX = static_cast<int8_t>(-p.VelX);
      p.OffY += p.VelY;
      if (p.OffY < -kWobbleLimit || p.OffY > kWobbleLimit) p.VelY = static_cast<int8_t>(-p.VelY);
    }
  }
}

void TPlayerB2::Animate() {
  int32_t sx = 0, sy = 0;
  if (!ScreenPos(sx, sy)) return;  // culled by the cluster's own cell
  if (State == psAppear) {
    Fade = static_cast<int16_t>(Fade + kFadeStep);
    return;
  }
  const bool animate = Shot.FarCount % 2 == 0;
  const int32_t n = PartCount();
  for (int32_t i = 0; i < n; ++i) {
    TClusterPart& p = Parts[static_cast<size_t>(i)];
    ShownFrame[static_cast<size_t>(i)] = p.Frame;
    if (!animate) continue;
    p.Frame = static_cast<int8_t>(p.Frame + p.Step);
    BouncePulse(p.Frame, p.Step, 4);
  }
}

void TPlayerB2::Render() const {
  int32_t sx = 0, sy = 0;
  if (!ScreenPos(sx, sy)) return;
  const TImageList& il = *Game->ilP;
  const int32_t n = PartCount();
  for (int32_t i = 0; i < n; ++i) {
    const TClusterPart& p = Parts[static_cast<size_t>(i)];
    if (State == psAppear)
      il.DrawAlpha(p.Picture, 0, Square(sx + p.OffX, sy + p.OffY), Fade);
    else
      il.Draw(p.Picture, ShownFrame[static_cast<size_t>(i)], sx + p.OffX, sy + p.OffY);
  }
}

// ---- TPlayerB3, the mine ----

void TPlayerB3::SetState(TPlayerState newState) {
  // No death sound and no new Fade: a mine killed after fading in (Fade 0) ends in its
  // next base Think, one killed while fading in first fades out from where it was.
  if (newState == State) return;
  State = newState;
  if (newState == psDead) LayBomb(Game, X, Y, Trap.NearArg1, Trap.NearArg2, Sprite);
}

void TPlayerB3::Think() {
  if (!Awake()) return;
  DecrementMove();
  Trap.FarCount = Dec16(Trap.FarCount);
  Trap.NearCount = Dec16(Trap.NearCount);
  if (AtCell()) {
    const float dist = HeroDistance();
    ChooseWay(Y / kCellSize, X / kCellSize, dist);
    if (Trap.Near) {
      // Armed for good: it goes off at the first cell position after the fuse ran out.
      if (Trap.NearCount <= 0) SetState(psDead);
    } else if (static_cast<float>(Trap.Radius) > dist) {
      Trap.NearCount = Trap.NearArg2;
      Trap.Near = 1;
    }
  }
  Walk();
}

void TPlayerB3::Animate() {
  int32_t sx = 0, sy = 0;
  if (ScreenPos(sx, sy)) AnimateFade();
}

void TPlayerB3::Render() const {
  int32_t sx = 0, sy = 0;
  if (!ScreenPos(sx, sy)) return;
  // One picture whatever the direction, blended while fading.
  const TImageList& il = *Game->ilP;
  if (!RenderFade(il, sx, sy) && State >= psStop && State <= psLeft) il.Draw(Sprite, 0, sx, sy);
}

// ---- TPlayerB4, the bomb layer, and TPlayerB5, the turret ----
// Neither looks at Visible or its state: both work from the level's first frame.

void TPlayerB4::Think() {
  TPlayer::Think();
  Trap.FarCount = Dec16(Trap.FarCount);
  if (Trap.FarCount > 0) return;
  LayBomb(Game, X, Y, Trap.FarArg1, Trap.FarArg2, Sprite);  // refused silently when the cell is taken
  Trap.FarCount = Trap.FarParam;
}

void TPlayerB5::Think() {
  TPlayer::Think();
  Shot.FarCount = Dec16(Shot.FarCount);
  if (Shot.FarCount > 0) return;
  // Spread 2 fires down, up, right and left whatever the direction given.
  Game->Gun->Fire(X, Y, 0, -1, static_cast<int16_t>(Shot.FarArg2), Shot.FarArg1, 2, Sprite, true);
  Shot.FarCount = Shot.FarParam;
}

}  // namespace zv
