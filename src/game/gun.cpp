#include "game/gun.h"

#include "assets/catalogue.h"
#include "game/bombs.h"
#include "game/game.h"
#include "game/hero.h"
#include "game/level.h"
#include "game/monsters.h"
#include "game/playfield.h"
#include "game/rules.h"
#include "platform/image_list.h"

namespace zv {

namespace {
constexpr int32_t kGroupOffset = 10;
constexpr int8_t kLastPattern = 4;
constexpr int8_t kBurstPatterns = 5;
}  // namespace

void TGun::Fire(int32_t x, int32_t y, int32_t dx, int32_t dy, int16_t life, int32_t power, int32_t spread,
                uint16_t picture, bool hostile) {
  if (power < 1 || power > 4 || spread < 0 || spread > 2) return;
  VolleyLife = life;
  VolleyPicture = picture;
  VolleyHostile = hostile;
  const int32_t cx = x + kHalfCell, cy = y + kHalfCell;

  int32_t dirs[4][2];
  int32_t n = 0;
  switch (spread) {
    case 0:
      dirs[n][0] = dx, dirs[n][1] = dy, ++n;
      break;
    case 1:
      dirs[n][0] = dx, dirs[n][1] = dy, ++n;
      if (dx != 0)
        dirs[n][0] = -dx, dirs[n][1] = dy, ++n;
      else
        dirs[n][0] = 0, dirs[n][1] = -dy, ++n;
      break;
    default:  // all four, whatever the aim: down, up, right, left
      dirs[0][0] = 0, dirs[0][1] = 1;
      dirs[1][0] = 0, dirs[1][1] = -1;
      dirs[2][0] = 1, dirs[2][1] = 0;
      dirs[3][0] = -1, dirs[3][1] = 0;
      n = 4;
      break;
  }

  constexpr int32_t o = kGroupOffset;
  for (int32_t d = 0; d < n; ++d) {
    const int32_t ddx = dirs[d][0], ddy = dirs[d][1];
    const bool vertical = ddx == 0;
    switch (power) {
      case 1:
        AddShot(cx, cy, ddx, ddy);
        break;
      case 2:  // one behind the other along the line of flight
        if (vertical) {
          AddShot(cx, cy - o, ddx, ddy);
          AddShot(cx, cy + o, ddx, ddy);
        } else {
          AddShot(cx - o, cy, ddx, ddy);
          AddShot(cx + o, cy, ddx, ddy);
        }
        break;
      case 3:  // a point ahead, two side by side behind it
        if (vertical) {
          AddShot(cx, cy + o * ddy, ddx, ddy);
          AddShot(cx - o, cy, ddx, ddy);
          AddShot(cx + o, cy, ddx, ddy);
        } else {
          AddShot(cx + o * ddx, cy, ddx, ddy);
          AddShot(cx, cy - o, ddx, ddy);
          AddShot(cx, cy + o, ddx, ddy);
        }
        break;
      default:  // a diamond
        AddShot(cx, cy - o, ddx, ddy);
        AddShot(cx - o, cy, ddx, ddy);
        AddShot(cx + o, cy, ddx, ddy);
        AddShot(cx, cy + o, ddx, ddy);
        break;
    }
  }
}

void TGun::AddShot(int32_t px, int32_t py, int32_t dx, int32_t dy) {
  if (Full()) return;  // the rest of the volley is dropped, already paid for
  TShotRec& s = Append();
  s.X = px;
  s.Y = py;
  s.DX = static_cast<int8_t>(dx * kShotSpeed);
  s.DY = static_cast<int8_t>(dy * kShotSpeed);
  s.Life = VolleyLife;
  s.Frame = 0;
  s.Picture = VolleyPicture;
  s.Step = 1;
  s.Ending = false;
  s.Hostile = VolleyHostile;
}

void TGun::EndShot(TShotRec& s, bool withSound) {
  s.Frame = 0;
  s.Ending = true;
  if (withSound && NearView(Game->Level->View, CellOf(s.Y), CellOf(s.X))) Game->PlaySound(snBurst);
}

void TGun::Think(int32_t lag) {
  TGame& g = *Game;
  TLevel& level = *g.Level;
  // Count is re-read at every step: a cluster killed by a shot bursts into new shots
  // that fly in this same pass.
  int32_t i = 0;
  while (i < Count) {
    TShotRec& s = Items[i];
    s.Life = static_cast<int16_t>(s.Life - lag);
    if (s.Ending) {
      if (s.Frame >= kBurstPatterns)
        Delete(i);
      else
        ++i;
      continue;
    }
    s.X += s.DX;
    s.Y += s.DY;
    const int32_t r = s.Y / kCellSize, c = s.X / kCellSize;

    bool opposed = false;
    for (int32_t j = 0; j < Count; ++j) {
      if (j == i) continue;
      TShotRec& o = Items[j];
      if (o.Ending || o.Hostile == s.Hostile) continue;
      const int64_t ex = o.X - s.X, ey = o.Y - s.Y;
      if (ex * ex + ey * ey < kOpposeDistSq) {
        // Two opposing shots cancel out without a sound.
        EndShot(s, false);
        EndShot(o, false);
        opposed = true;
        break;
      }
    }
    if (opposed) {
      ++i;
      continue;
    }

    if (s.Hostile) {
      if (g.Hero->Hit(dkShot, s.X, s.Y, kShotRadius, kHitDamage)) {
        EndShot(s, true);
        ++i;
        continue;
      }
    } else if (g.Bad->HitFirst(dkShot, s.X, s.Y, kShotRadius, kHitDamage)) {
      EndShot(s, true);
      ++i;
      continue;
    }

    if (TCell* cell = level.MutableCell(r, c); cell && cell->Wall == wkBreakable) {
      // The first hit cracks it, the second starts its break-up.
      cell->WallVar = static_cast<uint8_t>(cell->WallVar + 1);
      EndShot(s, true);
    } else if (level.WallAt(r, c) == wkSolid) {
      // Beyond the grid reads as solid and is never cracked.
      if (cell) level.CrackWall(r, c);
      EndShot(s, true);
    } else if (s.Life <= 0 || g.Bomb->BombAt(r, c)) {
      // A bomb stops a shot and is not set off by it.
      EndShot(s, true);
    }
    ++i;
  }
}

void TGun::Animate() {
  for (int32_t i = 0; i < Count; ++i) {
    TShotRec& s = Items[i];
    Shown[static_cast<size_t>(i)] = s.Frame;
    if (!s.Ending) {
      // The pulse advances on even lives, drawn or not, and bounces at 0 and 4.
      if (s.Life % 2 == 0) s.Frame = static_cast<int8_t>(s.Frame + s.Step);
      BouncePulse(s.Frame, s.Step, kLastPattern);
    } else {
      s.Frame = static_cast<int8_t>(s.Frame + 1);
    }
  }
}

void TGun::Render() const {
  const TCellRect& view = Game->Level->View;
  const TImageList& il = *Game->ilP;
  for (int32_t i = 0; i < Count; ++i) {
    const TShotRec& s = Items[i];
    if (!NearView(view, CellOf(s.Y), CellOf(s.X))) continue;
    // A shot's X and Y are its centre; the burst is the picture after the shot's.
    il.Draw(s.Ending ? s.Picture + 1 : s.Picture, Shown[static_cast<size_t>(i)], ScreenX(view, s.X - kHalfCell),
            ScreenY(view, s.Y - kHalfCell));
  }
}

}  // namespace zv
