#include "platform/smooth_scale.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zv {

namespace {

constexpr int kWeightBits = 7;  // weights out of 128, as SDL's stretch has them

// One row of vertical sums: each byte of the two rows weighted, in 16 bits (at most
// 255 * 128, so SDL's signed 16-bit multiply-add takes it as it is).
void BlendRows(const uint8_t* a, const uint8_t* b, int wa, int wb, uint16_t* out, size_t bytes) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), va = _mm_set1_epi16(static_cast<short>(wa)),
                vb = _mm_set1_epi16(static_cast<short>(wb));
  for (; i + 16 <= bytes; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), va),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), vb));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), va),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), vb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), hi);
  }
#endif
  for (; i < bytes; ++i) out[i] = static_cast<uint16_t>(wa * a[i] + wb * b[i]);
}

// The output pixels of one row from the vertical sums: per byte, the two taps' sums
// weighted and brought back to 8 bits (14 bits of weight in all).
void SmoothRow(const uint16_t* sums, const TSmoothScaler::TTap* cols, const uint32_t* weights, uint8_t* out,
               int count) {
  int j = 0;
#if defined(__SSE2__)
  auto pixel = [&](int c) {
    const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sums + 4 * cols[c].A));
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sums + 4 * cols[c].B));
    const __m128i s = _mm_madd_epi16(_mm_unpacklo_epi16(a, b), _mm_set1_epi32(static_cast<int>(weights[c])));
    return _mm_srli_epi32(s, 2 * kWeightBits);
  };
  for (; j + 4 <= count; j += 4) {
    const __m128i p01 = _mm_packs_epi32(pixel(j), pixel(j + 1));
    const __m128i p23 = _mm_packs_epi32(pixel(j + 2), pixel(j + 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * j), _mm_packus_epi16(p01, p23));
  }
#else
  (void)weights;
#endif
  for (; j < count; ++j) {
    const TSmoothScaler::TTap& c = cols[j];
    for (int ch = 0; ch < 4; ++ch)
      out[4 * j + ch] = static_cast<uint8_t>((c.WA * sums[4 * c.A + ch] + c.WB * sums[4 * c.B + ch]) >>
                                             (2 * kWeightBits));
  }
}

}  // namespace

void TSmoothScaler::MakeTaps(int frameN, int k, int outN, std::vector<TTap>& taps) {
  taps.assign(static_cast<size_t>(std::max(0, outN)), TTap{});
  const int srcN = frameN * k;
  if (outN <= 0 || srcN < 2) return;
  // A 16.16 step; the first output's centre mapped into the source with rounding, less
  // half a pixel. Outputs before the first source centre take the first pixel, those
  // past the last pair the last pixel.
  const int step = static_cast<int>((static_cast<uint32_t>(srcN) << 16) / static_cast<uint32_t>(outN));
  int fp = static_cast<int>((static_cast<int64_t>(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
  for (int i = 0; i < outN; ++i, fp += step) {
    int idx = 0, frac = 0;
    if (fp >= 0) {
      idx = static_cast<int>(static_cast<uint32_t>(fp) >> 16);
      frac = static_cast<int>((static_cast<uint32_t>(fp) >> (16 - kWeightBits)) & ((1 << kWeightBits) - 1));
      if (idx > srcN - 2) {
        idx = srcN - 2;
        frac = 1 << kWeightBits;
      }
    }
    taps[static_cast<size_t>(i)] = {idx / k, (idx + 1) / k, (1 << kWeightBits) - frac, frac};
  }
}

const uint32_t* TSmoothScaler::WideRow(const uint16_t* frame, int frameW, int y, const TPixelLayout32& layout) {
  for (int s = 0; s < 2; ++s)
    if (WideY[s] == y) return Wide[s].data();
  // Rows are asked for in order, so the lower of the two kept is the one done with.
  const int s = WideY[0] < WideY[1] ? 0 : 1;
  WidenRgb565(frame + static_cast<size_t>(y) * frameW, Wide[s].data(), static_cast<size_t>(frameW), layout);
  WideY[s] = y;
  return Wide[s].data();
}

void TSmoothScaler::Show(const uint16_t* frame, int frameW, int frameH, int k, uint32_t* dst, size_t pitchBytes,
                         int dstW, int dstH, const TScaleRect& to, uint32_t black, const TPixelLayout32& layout) {
  if (dstW <= 0 || dstH <= 0) return;
  auto row = [&](int y) { return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + pitchBytes * y); };
  const bool drawn = frameW > 0 && frameH > 0 && k > 0 && frameW * k >= 2 && frameH * k >= 2 && to.W > 0 &&
                     to.H > 0 && to.X >= 0 && to.Y >= 0 && to.X + to.W <= dstW && to.Y + to.H <= dstH;
  if (!drawn) {
    for (int y = 0; y < dstH; ++y) std::fill(row(y), row(y) + dstW, black);
    return;
  }
  if (KeyFrameW != frameW || KeyFrameH != frameH || KeyK != k || KeyW != to.W || KeyH != to.H) {
    MakeTaps(frameW, k, to.W, Cols);
    MakeTaps(frameH, k, to.H, Rows);
    ColWeights.resize(Cols.size());
    for (size_t i = 0; i < Cols.size(); ++i)
      ColWeights[i] = static_cast<uint32_t>(Cols[i].WA) | static_cast<uint32_t>(Cols[i].WB) << 16;
    for (auto& w : Wide) w.resize(static_cast<size_t>(frameW));
    Blend.resize(static_cast<size_t>(frameW) * 4);
    KeyFrameW = frameW, KeyFrameH = frameH, KeyK = k, KeyW = to.W, KeyH = to.H;
  }
  WideY[0] = WideY[1] = -1;  // the frame is new
  const TTap* last = nullptr;
  for (int y = 0; y < dstH; ++y) {
    uint32_t* out = row(y);
    if (y < to.Y || y >= to.Y + to.H) {
      std::fill(out, out + dstW, black);
      continue;
    }
    std::fill(out, out + to.X, black);
    std::fill(out + to.X + to.W, out + dstW, black);
    const TTap& r = Rows[static_cast<size_t>(y - to.Y)];
    if (last && last->A == r.A && last->B == r.B && last->WA == r.WA) {
      // Enlarging: the same taps as the row above give the same pixels.
      std::memcpy(out + to.X, row(y - 1) + to.X, sizeof(uint32_t) * static_cast<size_t>(to.W));
      continue;
    }
    last = &r;
    const uint32_t* a = WideRow(frame, frameW, r.A, layout);
    const uint32_t* b = WideRow(frame, frameW, r.B, layout);
    BlendRows(reinterpret_cast<const uint8_t*>(a), reinterpret_cast<const uint8_t*>(b), r.WA, r.WB, Blend.data(),
              Blend.size());
    SmoothRow(Blend.data(), Cols.data(), ColWeights.data(), reinterpret_cast<uint8_t*>(out + to.X), to.W);
  }
}

}  // namespace zv
