#include "platform/image_list.h"

#include <algorithm>
#include <cstring>

#include "platform/pack.h"

namespace zv {

int32_t TImageItem::PatternCount() const {
  const int32_t cw = CellWidth(), ch = CellHeight();
  if (cw <= 0 || ch <= 0) return 0;
  return (Width / cw) * (Height / ch);
}

void TImageList::LoadFromFile(const std::string& path) { Items = ReadPackFile(path); }

namespace {

// Source rectangle of a pattern inside its item, or false when it does not exist.
bool PatternOrigin(const TImageItem& it, int pattern, int& sx, int& sy) {
  if (pattern < 0 || pattern >= it.PatternCount()) return false;
  const int perRow = it.Width / it.CellWidth();
  sx = (pattern % perRow) * it.CellWidth();
  sy = (pattern / perRow) * it.CellHeight();
  return true;
}

// Blend of two RGB565 pixels with a 5-bit weight: the three channels are spread over
// a 32-bit word so that one multiply serves all of them.
inline uint16_t Blend565(uint16_t src, uint16_t dst, uint32_t a32) {
  const uint32_t s = (src | (static_cast<uint32_t>(src) << 16)) & 0x07E0F81Fu;
  const uint32_t d = (dst | (static_cast<uint32_t>(dst) << 16)) & 0x07E0F81Fu;
  const uint32_t r = ((s * a32 + d * (32u - a32)) >> 5) & 0x07E0F81Fu;
  return static_cast<uint16_t>(r | (r >> 16));
}

}  // namespace

void TImageList::Draw(int item, int pattern, int x, int y) const {
  if (Surface && Surface->DrawLog()) Surface->DrawLog()->LogDraw(ListName, item, pattern, x, y);
  if (!Surface || item < 0 || item >= Count()) return;
  const TImageItem& it = Items[static_cast<size_t>(item)];
  int sx0, sy0;
  if (!PatternOrigin(it, pattern, sx0, sy0)) return;
  int w = it.CellWidth(), h = it.CellHeight();
  // Clip against the surface.
  int dx = x, dy = y;
  if (dx < 0) { sx0 -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy0 -= dy; h += dy; dy = 0; }
  w = std::min(w, TSurface::Width - dx);
  h = std::min(h, TSurface::Height - dy);
  if (w <= 0 || h <= 0) return;
  uint16_t* dst = Surface->Pixels() + static_cast<size_t>(dy) * TSurface::Width + dx;
  const uint16_t* src = it.Pixels.data() + static_cast<size_t>(sy0) * it.Width + sx0;
  if (!it.Transparent) {
    for (int row = 0; row < h; ++row, dst += TSurface::Width, src += it.Width)
      std::memcpy(dst, src, static_cast<size_t>(w) * sizeof(uint16_t));
    return;
  }
  const uint16_t key = Rgb565(it.TransparentColor);
  for (int row = 0; row < h; ++row, dst += TSurface::Width, src += it.Width)
    for (int col = 0; col < w; ++col) {
      const uint16_t p = src[col];
      if (p != key) dst[col] = p;
    }
}

void TImageList::DrawAlpha(int item, int pattern, const TRect& rect, int alpha) const {
  if (Surface && Surface->DrawLog()) Surface->DrawLog()->LogAlpha(ListName, item, pattern, rect, alpha);
  if (!Surface || item < 0 || item >= Count()) return;
  const TImageItem& it = Items[static_cast<size_t>(item)];
  int sx0, sy0;
  if (!PatternOrigin(it, pattern, sx0, sy0)) return;
  const int rw = rect.Width(), rh = rect.Height();
  if (rw <= 0 || rh <= 0) return;
  alpha = std::clamp(alpha, 0, 255);
  const uint32_t a32 = static_cast<uint32_t>(alpha + 4) >> 3;  // 0-255 to 0-32
  if (a32 == 0) return;
  const int x0 = std::max(rect.Left, 0), x1 = std::min(rect.Right, TSurface::Width);
  const int y0 = std::max(rect.Top, 0), y1 = std::min(rect.Bottom, TSurface::Height);
  if (x0 >= x1 || y0 >= y1) return;
  const int cw = it.CellWidth(), ch = it.CellHeight();
  const uint16_t key = Rgb565(it.TransparentColor);
  for (int y = y0; y < y1; ++y) {
    // Nearest-neighbour scaling; identity when the rectangle has the pattern's size.
    const int sy = sy0 + (y - rect.Top) * ch / rh;
    const uint16_t* srow = it.Pixels.data() + static_cast<size_t>(sy) * it.Width;
    uint16_t* drow = Surface->Pixels() + static_cast<size_t>(y) * TSurface::Width;
    for (int x = x0; x < x1; ++x) {
      const uint16_t p = srow[sx0 + (x - rect.Left) * cw / rw];
      if (it.Transparent && p == key) continue;
      drow[x] = a32 >= 32 ? p : Blend565(p, drow[x], a32);
    }
  }
}

}  // namespace zv
