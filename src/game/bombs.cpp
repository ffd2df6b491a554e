#include "game/bombs.h"

#include <cstdlib>

#include "assets/catalogue.h"
#include "game/actor.h"
#include "game/game.h"
#include "game/hero.h"
#include "game/level.h"
#include "game/monsters.h"
#include "game/playfield.h"
#include "game/rules.h"
#include "platform/image_list.h"

namespace zv {

namespace {
constexpr int8_t kLastPattern = 4;
constexpr int8_t kStrikePattern = 5;  // the blast strikes once it has shown pattern 4

// The four arms, in the order up, right, down, left.
constexpr TPlayerState kArms[4] = {psUp, psRight, psDown, psLeft};

// Is the cell beyond the view on the arm's own side?
bool BeyondView(const TCellRect& view, TPlayerState arm, int32_t r, int32_t c) {
  switch (arm) {
    case psUp: return r < view.Top;
    case psRight: return c > view.Right;
    case psDown: return r > view.Bottom;
    case psLeft: return c < view.Left;
    default: return false;
  }
}
}  // namespace

void TBomb::Add(int32_t row, int32_t col, uint8_t power, int32_t fuse, uint16_t picture) {
  // Refusals are silent; the layer has already paid. A cell off the grid cannot hold a
  // bomb (its row and column are stored in a byte each).
  if (Full() || BombAt(row, col) || !TLevel::IsInside(row, col)) return;
  TBombRec& b = Append();
  b.Row = static_cast<uint8_t>(row);
  b.Col = static_cast<uint8_t>(col);
  b.Fuse = static_cast<int8_t>(fuse);  // a fuse above 127 reads negative and ignites at once
  b.Frame = 0;
  b.Picture = picture;
  b.Step = 1;
  b.Power = power;
  b.Exploding = false;
}

bool TBomb::BombAt(int32_t row, int32_t col) const {
  for (int32_t i = 0; i < Count; ++i)
    if (Items[i].Row == row && Items[i].Col == col) return true;
  return false;
}

void TBomb::Think(int32_t lag) {
  // Count is re-read at every step: a monster killed by a strike may lay a bomb that
  // is handled in this same pass.
  int32_t i = 0;
  while (i < Count) {
    TBombRec& b = Items[i];
    b.Fuse = static_cast<int8_t>(b.Fuse - lag);
    if (b.Exploding) {
      if (b.Frame >= kStrikePattern) {
        Explode(i);
        Delete(i);  // the next entry moves into slot i
      } else {
        ++i;
      }
    } else if (b.Fuse <= 0) {
      b.Frame = 0;
      b.Exploding = true;
      if (NearView(Game->Level->View, b.Row, b.Col)) Game->PlaySound(snIgnite);
      ++i;
    } else {
      ++i;
    }
  }
}

void TBomb::Animate() {
  const TCellRect& view = Game->Level->View;
  for (int32_t i = 0; i < Count; ++i) {
    TBombRec& b = Items[i];
    Shown[static_cast<size_t>(i)] = b.Frame;
    if (!b.Exploding) {
      if (NearView(view, b.Row, b.Col) && b.Frame == 2 && b.Step == 1) Game->PlaySound(snTick);
      // The pulse runs 0 to 4 and back, one pattern every third frame, holding at the ends.
      if (b.Fuse % 3 == 0) b.Frame = static_cast<int8_t>(b.Frame + b.Step);
      BouncePulse(b.Frame, b.Step, kLastPattern);
      continue;
    }
    if (std::abs(b.Fuse % 3) == 0) b.Frame = static_cast<int8_t>(b.Frame + 1);
  }
}

void TBomb::Render() const {
  const TLevel& level = *Game->Level;
  const TCellRect& view = level.View;
  const TImageList& il = *Game->ilP;
  for (int32_t i = 0; i < Count; ++i) {
    const TBombRec& b = Items[i];
    const int8_t frame = Shown[static_cast<size_t>(i)];
    if (!b.Exploding) {
      if (NearView(view, b.Row, b.Col)) il.Draw(b.Picture, frame, CellScreenX(view, b.Col), CellScreenY(view, b.Row));
      continue;
    }
    // The blast is drawn wherever it is; the image list clips what is off the surface.
    const int picture = b.Picture + 1;
    il.Draw(picture, frame, CellScreenX(view, b.Col), CellScreenY(view, b.Row));
    for (TPlayerState arm : kArms) {
      for (int32_t k = 1; k <= b.Power; ++k) {
        const int32_t r = b.Row + DirDY(arm) * k;
        const int32_t c = b.Col + DirDX(arm) * k;
        // Flames enter a breakable wall's cell but never a solid wall's (nor beyond the grid).
        const uint8_t w = level.WallAt(r, c);
        if (w == wkSolid) break;
        il.Draw(picture, frame, CellScreenX(view, c), CellScreenY(view, r));
        if (w == wkBreakable) break;
      }
    }
  }
}

void TBomb::Explode(int32_t i) {
  // Copied: hits below may append bombs, and the entry must be read as it was.
  const TBombRec b = Items[i];
  TGame& g = *Game;
  TLevel& level = *g.Level;
  const int32_t cx = b.Col * kCellSize + kHalfCell;
  const int32_t cy = b.Row * kCellSize + kHalfCell;
  // On its own cell the blast reaches the hero only; a monster standing there is 48
  // pixels from every flame cell's centre.
  g.Hero->Hit(dkBlast, cx, cy, kBlastRadius, kHitDamage);
  for (TPlayerState arm : kArms) {
    for (int32_t k = 1; k <= b.Power; ++k) {
      const int32_t r = b.Row + DirDY(arm) * k;
      const int32_t c = b.Col + DirDX(arm) * k;
      TCell* cell = level.MutableCell(r, c);
      if (!cell) break;  // beyond the grid: a solid wall that is never touched
      if (cell->Wall == wkSolid) {
        level.CrackWall(r, c);
        break;
      }
      if (cell->Wall == wkBreakable) {
        // A wall off the shown screen on this arm's side is removed at once; otherwise
        // the level drawing shows it breaking up.
        if (BeyondView(level.View, arm, r, c))
          level.ClearCell(r, c, TClearLayer::Wall);
        else
          cell->WallVar = 2;
        break;
      }
      const int32_t px = c * kCellSize + kHalfCell, py = r * kCellSize + kHalfCell;
      g.Bad->HitFirst(dkBlast, px, py, kBlastRadius, kHitDamage);
      g.Hero->Hit(dkBlast, px, py, kBlastRadius, kHitDamage);
    }
  }
}

}  // namespace zv
