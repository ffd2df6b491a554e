#include "platform/pixel_convert.h"

#include <algorithm>
#include <cstring>

namespace zv {

namespace {

std::optional<uint8_t> ByteShift(uint32_t mask) {
  if (mask == 0) return std::nullopt;
  const int shift = __builtin_ctz(mask);
  if ((mask >> shift) != 0xFFu) return std::nullopt;
  return static_cast<uint8_t>(shift);
}

// The widening runs once per presented frame over 307,200 pixels. Its loops are plain
// and written for the loop vectoriser, in 16-bit lanes where the values fit; on x86-64
// copies for AVX-512 and AVX2 are made too, and the widest the processor has is chosen
// when the program loads.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones) && !defined(__clang__)
#define ZV_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
#endif
#ifndef ZV_VECTOR_CLONES
#define ZV_VECTOR_CLONES
#endif

// The 8-bit colours of a 5-6-5 pixel, each with its top bits repeated below it.
struct TRgb8 {
  uint16_t R, G, B;
};
inline TRgb8 Widen8(uint16_t p) {
  const uint16_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return {static_cast<uint16_t>((r << 3) | (r >> 2)), static_cast<uint16_t>((g << 2) | (g >> 4)),
          static_cast<uint16_t>((b << 3) | (b >> 2))};
}

// Red (or blue, when `Swapped`) in bits 16-23 with the top byte set, green in 8-15:
// the layouts of almost every display (XRGB, ARGB, XBGR, ABGR).
template <bool Swapped>
ZV_VECTOR_CLONES void WidenToHalves(const uint16_t* __restrict src, uint32_t* __restrict dst, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TRgb8 c = Widen8(src[i]);
    const uint16_t high = static_cast<uint16_t>(0xFF00 | (Swapped ? c.B : c.R));
    const uint16_t low = static_cast<uint16_t>((c.G << 8) | (Swapped ? c.R : c.B));
    dst[i] = (static_cast<uint32_t>(high) << 16) | low;
  }
}

// Any other placement of whole bytes.
ZV_VECTOR_CLONES void WidenAnyLayout(const uint16_t* __restrict src, uint32_t* __restrict dst, size_t count,
                                     uint32_t rs, uint32_t gs, uint32_t bs, uint32_t fixed) {
  for (size_t i = 0; i < count; ++i) {
    const TRgb8 c = Widen8(src[i]);
    dst[i] = (static_cast<uint32_t>(c.R) << rs) | (static_cast<uint32_t>(c.G) << gs) |
             (static_cast<uint32_t>(c.B) << bs) | fixed;
  }
}

}  // namespace

std::optional<TPixelLayout32> LayoutFromMasks(uint32_t r, uint32_t g, uint32_t b) {
  const auto rs = ByteShift(r), gs = ByteShift(g), bs = ByteShift(b);
  if (!rs || !gs || !bs) return std::nullopt;
  // Every bit outside the colours is set: an opaque alpha, and SDL's own value for the
  // unused byte of a 24-bit colour.
  return TPixelLayout32{*rs, *gs, *bs, ~(r | g | b)};
}

void WidenRgb565(const uint16_t* src, uint32_t* dst, size_t count, const TPixelLayout32& layout) {
  const bool halves = layout.GShift == 8 && layout.Fixed == 0xFF000000u;
  if (halves && layout.RShift == 16 && layout.BShift == 0) {
    WidenToHalves<false>(src, dst, count);
  } else if (halves && layout.RShift == 0 && layout.BShift == 16) {
    WidenToHalves<true>(src, dst, count);
  } else {
    WidenAnyLayout(src, dst, count, layout.RShift, layout.GShift, layout.BShift, layout.Fixed);
  }
}

void ShowFrameScaled(const uint16_t* frame, int frameW, int frameH, uint32_t* dst, size_t pitchBytes, int dstW,
                     int dstH, const TPixelLayout32& layout) {
  if (frameW <= 0 || frameH <= 0 || dstW <= 0 || dstH <= 0) return;
  const int scale = std::max(1, std::min(dstW / frameW, dstH / frameH));
  // Where the scaled frame lies; negative when it is cropped (scale 1 only).
  const int x0 = (dstW - frameW * scale) / 2, y0 = (dstH - frameH * scale) / 2;
  const int left = std::max(0, x0), right = std::min(dstW, x0 + frameW * scale);
  const int srcX = (left - x0) / scale, cols = (right - left) / scale;
  const uint32_t black = layout.Fixed;
  auto row = [&](int y) { return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + pitchBytes * y); };
  for (int y = 0; y < dstH; ++y) {
    uint32_t* out = row(y);
    const int fy = y - y0;  // row of the scaled frame
    if (fy < 0 || fy >= frameH * scale) {
      std::fill(out, out + dstW, black);
      continue;
    }
    std::fill(out, out + left, black);
    std::fill(out + right, out + dstW, black);
    if (fy % scale != 0 && y > 0) {
      std::memcpy(out + left, row(y - 1) + left, sizeof(uint32_t) * static_cast<size_t>(right - left));
      continue;
    }
    const uint16_t* src = frame + static_cast<size_t>(fy / scale) * frameW + srcX;
    WidenRgb565(src, out + left, static_cast<size_t>(cols), layout);
    if (scale > 1)  // spread each pixel over `scale` columns, from the right so nothing is overwritten early
      for (int i = cols - 1; i >= 0; --i) std::fill_n(out + left + i * scale, scale, out[left + i]);
  }
}

}  // namespace zv
