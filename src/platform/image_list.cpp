#include "platform/image_list.h"

#include <algorithm>
#include <cstring>
#include <exception>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/pack.h"

namespace zv {

int32_t TImageItem::PatternCount() const {
  const int32_t cw = CellWidth(), ch = CellHeight();
  if (cw <= 0 || ch <= 0) return 0;
  return (Width / cw) * (Height / ch);
}

void TImageList::Clear() {
  Source = nullptr;
  Items.clear();
  Info.clear();
}

void TImageList::Add(TImageItem item) {
  Decode();  // appended after the pending items, as if they had been there
  Info.push_back(MakeInfo(item));
  Items.push_back(std::move(item));
}

void TImageList::Assign(std::vector<TImageItem> items) {
  Source = nullptr;
  Take(std::move(items));
}

void TImageList::Take(std::vector<TImageItem> items) const {
  std::vector<TItemInfo> info;
  info.reserve(items.size());
  for (const TImageItem& it : items) info.push_back(MakeInfo(it));
  Items = std::move(items);
  Info = std::move(info);
}

void TImageList::AssignOnFirstUse(TImageSource source, TDecodeProblem problem) {
  Items.clear();
  Info.clear();
  Source = std::move(source);
  Problem = std::move(problem);
}

void TImageList::Decode() const {
  if (!Source) return;
  // Taken out first: whatever happens, the source is asked once.
  const TImageSource source = std::move(Source);
  Source = nullptr;
  try {
    Take(source());
  } catch (const std::exception& e) {
    Items.clear();
    Info.clear();
    if (Problem) Problem(e.what());
  }
}

void TImageList::LoadFromFile(const std::string& path) { Assign(ReadPackFile(path)); }

TImageList::TItemInfo TImageList::MakeInfo(const TImageItem& it) {
  TItemInfo info;
  const int cw = it.CellWidth(), ch = it.CellHeight();
  const int patterns = it.PatternCount();
  // A picture whose pixels do not fill it draws nothing (as no pattern exists).
  if (patterns <= 0 || it.Pixels.size() < static_cast<size_t>(it.Width) * static_cast<size_t>(it.Height))
    return info;
  info.PerRow = it.Width / cw;
  for (int p = 0; p < patterns; ++p) {
    info.OriginX.push_back((p % info.PerRow) * cw);
    info.OriginY.push_back((p / info.PerRow) * ch);
  }
  if (!it.Transparent) return info;
  const uint16_t key = Rgb565(it.TransparentColor);
  info.Spans.resize(static_cast<size_t>(it.Height) * static_cast<size_t>(info.PerRow));
  for (int y = 0; y < it.Height; ++y)
    for (int p = 0; p < info.PerRow; ++p) {
      const uint16_t* row = it.Pixels.data() + static_cast<size_t>(y) * it.Width + p * cw;
      int first = 0, end = cw;
      while (first < cw && row[first] == key) ++first;
      while (end > first && row[end - 1] == key) --end;
      TRowSpan& s = info.Spans[static_cast<size_t>(y) * info.PerRow + p];
      s.First = static_cast<uint16_t>(first);
      s.End = static_cast<uint16_t>(end);
      for (int i = first; i < end && !s.Holes; ++i) s.Holes = row[i] == key;
    }
  return info;
}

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

// One row of a pattern. Rows are short (48 pixels or fewer for almost every
// picture) and there are thousands of them per frame, so the copy is done inline in
// 16-byte steps rather than by a library call per row; a last step that overlaps the
// previous one covers any remainder (storing a pixel twice changes nothing).
#if defined(__SSE2__)
inline void CopyRow(uint16_t* dst, const uint16_t* src, int w) {
  if (w < 8) {
    for (int i = 0; i < w; ++i) dst[i] = src[i];
    return;
  }
  int i = 0;
  for (; i + 8 <= w; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
  if (i < w)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + w - 8),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + w - 8)));
}

// Colour-keyed row: eight pixels at a time, the keyed ones keep the surface's pixel.
// The overlapping last step rereads pixels already written, which is harmless: a keyed
// pixel keeps what is there, any other is written again with the same value.
inline void KeyRow(uint16_t* dst, const uint16_t* src, int w, uint16_t key) {
  if (w < 8) {
    for (int i = 0; i < w; ++i)
      if (src[i] != key) dst[i] = src[i];
    return;
  }
  const __m128i k = _mm_set1_epi16(static_cast<short>(key));
  auto step = [&](int i) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i keyed = _mm_cmpeq_epi16(s, k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, s)));
  };
  int i = 0;
  for (; i + 8 <= w; i += 8) step(i);
  if (i < w) step(w - 8);
}
// Alpha-blended row of the same width as its pattern: eight pixels at a time, each
// channel weighted in 16-bit lanes exactly as Blend565 does it (the largest sum,
// 63 x 32, fits); keyed pixels keep the surface's pixel. The remainder goes pixel by
// pixel, since blending a pixel twice would change it.
inline void BlendRow(uint16_t* dst, const uint16_t* src, int w, uint32_t a32, bool keyed, uint16_t key) {
  const __m128i a = _mm_set1_epi16(static_cast<short>(a32)), na = _mm_set1_epi16(static_cast<short>(32 - a32));
  const __m128i k = _mm_set1_epi16(static_cast<short>(key));
  const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63);
  int i = 0;
  for (; i + 8 <= w; i += 8) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    auto mix = [&](int shift, __m128i mask) {
      const __m128i sc = _mm_and_si128(_mm_srli_epi16(s, shift), mask);
      const __m128i dc = _mm_and_si128(_mm_srli_epi16(d, shift), mask);
      return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sc, a), _mm_mullo_epi16(dc, na)), 5);
    };
    __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(mix(11, m5), 11), _mm_slli_epi16(mix(5, m6), 5)), mix(0, m5));
    if (keyed) {
      const __m128i skip = _mm_cmpeq_epi16(s, k);
      out = _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, out));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
  for (; i < w; ++i)
    if (!keyed || src[i] != key) dst[i] = Blend565(src[i], dst[i], a32);
}
#else
inline void BlendRow(uint16_t* dst, const uint16_t* src, int w, uint32_t a32, bool keyed, uint16_t key) {
  for (int i = 0; i < w; ++i)
    if (!keyed || src[i] != key) dst[i] = Blend565(src[i], dst[i], a32);
}
inline void CopyRow(uint16_t* dst, const uint16_t* src, int w) {
  std::memcpy(dst, src, static_cast<size_t>(w) * sizeof(uint16_t));
}
inline void KeyRow(uint16_t* dst, const uint16_t* src, int w, uint16_t key) {
  for (int i = 0; i < w; ++i)
    if (src[i] != key) dst[i] = src[i];
}
#endif

}  // namespace

void TImageList::Draw(int item, int pattern, int x, int y) const {
  if (Source) Decode();
  if (Surface && Surface->DrawLog()) Surface->DrawLog()->LogDraw(ListName, item, pattern, x, y);
  if (!Surface || item < 0 || item >= Count()) return;
  const TImageItem& it = Items[static_cast<size_t>(item)];
  const TItemInfo& info = Info[static_cast<size_t>(item)];
  if (pattern < 0 || static_cast<size_t>(pattern) >= info.OriginX.size()) return;
  const int px = info.OriginX[static_cast<size_t>(pattern)], py = info.OriginY[static_cast<size_t>(pattern)];
  // The visible part, in pattern coordinates: columns [c0, c1), rows [r0, r1).
  const int cw = it.CellWidth(), ch = it.CellHeight();
  const int c0 = std::max(0, -x), c1 = std::min(cw, TSurface::Width - x);
  const int r0 = std::max(0, -y), r1 = std::min(ch, TSurface::Height - y);
  if (c0 >= c1 || r0 >= r1) return;
  uint16_t* dst = Surface->Pixels() + static_cast<size_t>(y + r0) * TSurface::Width + x;
  const uint16_t* src = it.Pixels.data() + static_cast<size_t>(py + r0) * it.Width + px;
  if (!it.Transparent) {
    for (int r = r0; r < r1; ++r, dst += TSurface::Width, src += it.Width) CopyRow(dst + c0, src + c0, c1 - c0);
    return;
  }
  const uint16_t key = Rgb565(it.TransparentColor);
  const int perRow = info.PerRow;
  const TRowSpan* span = info.Spans.data() + static_cast<size_t>(py + r0) * perRow + pattern % perRow;
  for (int r = r0; r < r1; ++r, dst += TSurface::Width, src += it.Width, span += perRow) {
    const int a = std::max(c0, static_cast<int>(span->First)), b = std::min(c1, static_cast<int>(span->End));
    if (a >= b) continue;
    if (span->Holes)
      KeyRow(dst + a, src + a, b - a, key);
    else
      CopyRow(dst + a, src + a, b - a);
  }
}

void TImageList::DrawAlpha(int item, int pattern, const TRect& rect, int alpha) const {
  if (Source) Decode();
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
    if (cw == rw && a32 < 32) {
      // No column scaling (walls fading, actors fading in and out): whole rows at once.
      BlendRow(drow + x0, srow + sx0 + (x0 - rect.Left), x1 - x0, a32, it.Transparent, key);
      continue;
    }
    for (int x = x0; x < x1; ++x) {
      const uint16_t p = srow[sx0 + (x - rect.Left) * cw / rw];
      if (it.Transparent && p == key) continue;
      drow[x] = a32 >= 32 ? p : Blend565(p, drow[x], a32);
    }
  }
}

}  // namespace zv
