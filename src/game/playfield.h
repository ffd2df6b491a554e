#pragma once
// Where the playfield's cells and level pixels land on the 640 x 480 surface, and
// which screen of the level a cell belongs to. Level pixels count from the grid's top
// left corner, 48 per cell; an actor's X and Y are its top-left corner.
#include <algorithm>
#include <cstdint>

#include "game/rules.h"
#include "game/types.h"
#include "platform/geometry.h"

namespace zv {

// The view's first column shows only its right-most 8 pixels and its first row its
// lowest 40, so the 15 x 11 cells of a view fill the surface exactly.
constexpr int32_t kViewCropX = 40;
constexpr int32_t kViewCropY = 8;

// Surface position of a level pixel.
constexpr int32_t ScreenX(const TCellRect& view, int32_t px) { return px - (view.Left * kCellSize + kViewCropX); }
constexpr int32_t ScreenY(const TCellRect& view, int32_t py) { return py - (view.Top * kCellSize + kViewCropY); }
// Surface position of a cell's top-left corner.
constexpr int32_t CellScreenX(const TCellRect& view, int32_t col) { return ScreenX(view, col * kCellSize); }
constexpr int32_t CellScreenY(const TCellRect& view, int32_t row) { return ScreenY(view, row * kCellSize); }

// Inside the view's cells, borders included: what the actor drawing culls to.
constexpr bool InView(const TCellRect& view, int32_t row, int32_t col) {
  return col >= view.Left && col <= view.Right && row >= view.Top && row <= view.Bottom;
}

// In the view, or in the one row below it or the one column right of it: where bombs
// and shots are drawn and sounded.
constexpr bool NearView(const TCellRect& view, int32_t row, int32_t col) {
  const int32_t dr = row - view.Top, dc = col - view.Left;
  return dr >= 0 && dr <= kScreenRows + 1 && dc >= 0 && dc <= kScreenCols + 1;
}

// A pulsing picture's pattern after its step: one that ran past 0 or `last` is held
// there and the step turns round (bombs, shots and a cluster's parts pulse so).
constexpr void BouncePulse(int8_t& frame, int8_t& step, int8_t last) {
  if (frame < 0) {
    frame = 0;
    step = static_cast<int8_t>(-step);
  } else if (frame > last) {
    frame = last;
    step = static_cast<int8_t>(-step);
  }
}

// The screen (0-99, ten by ten) whose view shows a cell. The last row and column
// belong only to the last screen of their column and row.
constexpr int32_t ScreenOfCell(int32_t row, int32_t col) {
  return std::clamp(row / kScreenRows, 0, 9) * 10 + std::clamp(col / kScreenCols, 0, 9);
}

}  // namespace zv
