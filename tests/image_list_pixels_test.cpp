// The blitter's output, pixel for pixel, against a plain reference written for
// clarity (one pixel at a time): on a busy play frame over the real pictures, and on
// every picture and synthetic odd-sized ones at positions clipped on every side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "busy_scene.h"

namespace zv::test {
namespace {

// Reference: pattern at (x, y), colour key compared as RGB565, clipped to the surface.
void RefDraw(TSurface& s, const TImageItem& it, int pattern, int x, int y) {
  // A pattern number outside the picture draws nothing. The clipping test relies on this when it
  // passes the pattern count itself and -1.
  if (pattern < 0 || pattern >= it.PatternCount()) return;
  const int cw = it.CellWidth(), ch = it.CellHeight(), perRow = it.Width / cw;
  // Cells are numbered along a row, then downwards. With two cells to a row, pattern 3 is column 1
  // of row 1, so its source starts at (cw, ch).
  const int sx0 = (pattern % perRow) * cw, sy0 = (pattern / perRow) * ch;
  // The pixels are stored as RGB565, so the key must be reduced the same way before it can be
  // compared with them.
  const uint16_t key = Rgb565(it.TransparentColor);
  for (int j = 0; j < ch; ++j)
    for (int i = 0; i < cw; ++i) {
      const int dx = x + i, dy = y + j;
      if (dx < 0 || dy < 0 || dx >= TSurface::Width || dy >= TSurface::Height) continue;
      const uint16_t p = it.Pixels[static_cast<size_t>(sy0 + j) * it.Width + sx0 + i];
      if (it.Transparent && p == key) continue;
      s.Pixels()[dy * TSurface::Width + dx] = p;
    }
}

// Reference blend: each 5- or 6-bit channel weighted by a/32 of 0-32, truncated.
uint16_t RefBlend(uint16_t src, uint16_t dst, uint32_t a) {
  // The two weights add up to 32, so no channel can overflow into its neighbour. A full 31 over 0
  // at weight 16 gives 496 >> 5 = 15, the half being dropped.
  auto ch = [&](int shift, uint32_t mask) {
    const uint32_t s = (src >> shift) & mask, d = (dst >> shift) & mask;
    return ((s * a + d * (32 - a)) >> 5) & mask;
  };
  return static_cast<uint16_t>((ch(11, 31) << 11) | (ch(5, 63) << 5) | ch(0, 31));
}

// Stretches one pattern over the whole of `r`, taking the nearest source pixel at or before each
// position, without smoothing. An empty or inverted rectangle draws nothing, which also keeps the
// divisions below from dividing by zero.
void RefDrawAlpha(TSurface& s, const TImageItem& it, int pattern, const TRect& r, int alpha) {
  if (pattern < 0 || pattern >= it.PatternCount() || r.Width() <= 0 || r.Height() <= 0) return;
  const int cw = it.CellWidth(), ch = it.CellHeight(), perRow = it.Width / cw;
  const int sx0 = (pattern % perRow) * cw, sy0 = (pattern / perRow) * ch;
  // Rounds 0-255 to the 33 weights 0-32: alpha 3 gives 0 and draws nothing, 4 gives 1, 251 gives
  // 31, and 252 and above give 32, a plain copy.
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255) + 4) >> 3;
  if (a == 0) return;
  const uint16_t key = Rgb565(it.TransparentColor);
  // Only the loop bounds are clipped. The source position is still measured from the unclipped
  // corner of `r`, so cutting off an edge neither shifts nor rescales the rest.
  for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, TSurface::Height); ++y)
    for (int x = std::max(r.Left, 0); x < std::min(r.Right, TSurface::Width); ++x) {
      // Multiplying before dividing keeps the fraction, and the result stays below the cell size:
      // in a rectangle 39 high, the last row of a 48-high cell reads 38 * 48 / 39 = 46.
      const uint16_t p = it.Pixels[static_cast<size_t>(sy0 + (y - r.Top) * ch / r.Height()) * it.Width + sx0 +
                                   (x - r.Left) * cw / r.Width()];
      if (it.Transparent && p == key) continue;
      uint16_t& d = s.Pixels()[y * TSurface::Width + x];
      d = a >= 32 ? p : RefBlend(p, d, a);
    }
}

// A surface filled with a fixed noise so that every unwritten pixel shows.
void Noise(TSurface& s, uint32_t seed) {
  for (int i = 0; i < TSurface::Width * TSurface::Height; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // The upper half of the seed is used because the low bits of such a generator repeat after
    // short periods.
    s.Pixels()[i] = static_cast<uint16_t>(seed >> 16);
  }
}

// The first differing pixel, for a readable failure.
::testing::AssertionResult SamePixels(const TSurface& want, const TSurface& got) {
  for (int y = 0; y < TSurface::Height; ++y)
    for (int x = 0; x < TSurface::Width; ++x)
      if (want.Pixel(x, y) != got.Pixel(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): want " << want.Pixel(x, y)
                                             << ", got " << got.Pixel(x, y);
  return ::testing::AssertionSuccess();
}

// Replays recorded operations with the reference onto `s`.
void Replay(TSurface& s, const std::vector<TDrawOp>& ops, const std::map<std::string, const TImageList*>& lists) {
  for (const TDrawOp& op : ops) {
    if (op.Op == "clear") {
      std::fill_n(s.Pixels(), TSurface::Width * TSurface::Height, uint16_t{0});
      continue;
    }
    const TImageList& il = *lists.at(op.List);
    if (op.Item < 0 || op.Item >= il.Count()) continue;
    if (op.Op == "draw")
      RefDraw(s, il.Item(op.Item), op.Pattern, op.X, op.Y);
    else
      RefDrawAlpha(s, il.Item(op.Item), op.Pattern, op.Rect, op.Alpha);
  }
}

TEST(BlitterPixels, BusyPlayFramesMatchTheReference) {
  TBusyScene scene(ZELVORN_TEST_DATA_DIR);
  scene.Restart();
  const std::map<std::string, const TImageList*> lists = {
      {"ilS", &scene.ilS}, {"ilP", &scene.ilP}, {"ilB", &scene.ilB}, {"ilD", &scene.ilD}};
  auto want = std::make_unique<TSurface>();
  int alphaOps = 0;
  for (int f = 0; f < 12; ++f) {
    scene.dxi.Update();
    scene.Game->Think(1);
    // The copy is taken before drawing, so pixels the frame leaves alone agree from the start and
    // the replay begins on the same background that blending reads.
    std::memcpy(want->Pixels(), scene.dxd.Surface.Pixels(), sizeof(uint16_t) * TSurface::Width * TSurface::Height);
    scene.Draws.Ops.clear();
    scene.dxd.Surface.SetDrawLog(&scene.Draws);
    scene.Game->Draw();
    scene.dxd.Surface.SetDrawLog(nullptr);
    ASSERT_GT(scene.Draws.Ops.size(), 300u);
    for (const TDrawOp& op : scene.Draws.Ops) alphaOps += op.Op == "alpha";
    Replay(*want, scene.Draws.Ops, lists);
    ASSERT_TRUE(SamePixels(*want, scene.dxd.Surface)) << "frame " << f;
  }
  EXPECT_GT(alphaOps, 0);  // collapsing walls were blended
}

// Synthetic items whose widths leave every remainder of a vector loop, with the key
// colour scattered through them.
std::vector<TImageItem> OddItems() {
  std::vector<TImageItem> items;
  uint32_t seed = 7;
  for (int w : {1, 3, 7, 8, 9, 15, 16, 17, 24, 33, 48}) {
    TImageItem it;
    it.Name = "odd";
    it.Width = w * 2;
    it.Height = 10;
    it.PatternWidth = w;
    it.PatternHeight = 5;
    // The even widths other than 16 stay opaque, so their key-coloured pixels must be drawn like
    // the rest.
    it.Transparent = w % 2 == 1 || w == 16;
    it.TransparentColor = {255, 0, 255};
    const uint16_t key = Rgb565(it.TransparentColor);
    it.Pixels.resize(static_cast<size_t>(it.Width) * it.Height);
    for (uint16_t& p : it.Pixels) {
      seed = seed * 1664525u + 1013904223u;
      // The top three bits give 0-7, so about three pixels in eight take the key colour.
      p = (seed >> 29) < 3 ? key : static_cast<uint16_t>(seed >> 8);
    }
    items.push_back(std::move(it));
  }
  return items;
}

TEST(BlitterPixels, EveryPictureClippedOnEverySideMatchesTheReference) {
  TBusyScene scene(ZELVORN_TEST_DATA_DIR);
  scene.Game->LoadLevel(1);
  TImageList odd("odd", &scene.dxd.Surface);
  odd.Assign(OddItems());
  auto want = std::make_unique<TSurface>();
  TSurface& got = scene.dxd.Surface;
  const int xs[] = {-60, -47, -33, -17, -9, -1, 0, 1, 3, 5, 7, 8, 13, 300, 601, 606, 615, 623, 631, 633, 639, 640};
  const int ys[] = {-50, -47, -1, 0, 2, 200, 433, 455, 470, 479, 480};
  for (const TImageList* il : std::initializer_list<const TImageList*>{&scene.ilS, &scene.ilP, &scene.ilB, &scene.ilD, &odd})
    for (int item = 0; item < il->Count(); ++item) {
      const int patterns = il->Item(item).PatternCount();
      // Both surfaces start from the same noise and are not reset between drawings, so later
      // blends work on what earlier ones left.
      Noise(*want, static_cast<uint32_t>(item));
      Noise(got, static_cast<uint32_t>(item));
      int n = 0;
      for (int pattern : {0, patterns / 2, patterns - 1, patterns, -1})
        for (int x : xs)
          for (int y : ys) {
            // Every other drawing also blends, scaled and clipped.
            if (++n % 2 == 0) {
              il->Draw(item, pattern, x, y);
              RefDraw(*want, il->Item(item), pattern, x, y);
            } else {
              const TRect r{x, y, x + 48 + (n % 5) * 7 - 14, y + 48 + (n % 3) * 9 - 9};
              // Runs past both ends of 0-255, up to 279 and below zero, so the clamping is
              // compared too.
              const int alpha = (n * 37) % 300 - 20;
              il->DrawAlpha(item, pattern, r, alpha);
              RefDrawAlpha(*want, il->Item(item), pattern, r, alpha);
            }
          }
      ASSERT_TRUE(SamePixels(*want, got)) << il->Name() << " item " << item;
    }
}

}  // namespace
}  // namespace zv::test
