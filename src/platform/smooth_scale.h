#pragma once
// A frame enlarged by a whole number and then smoothed (bilinear) into any rectangle
// of a 32-bit picture, in one pass. The pixels are those of writing the enlargement
// out and shrinking it with SDL's linear stretch (SDL_SoftStretchLinear in its SIMD
// form: 16.16 fixed-point steps, 7-bit weights, the vertical sum kept whole until the
// horizontal one), without the enlargement's megabytes of memory: an enlarged pixel is
// a frame pixel, so each tap is looked up in the frame itself.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pixel_convert.h"

namespace zv {

struct TScaleRect {
  int X = 0, Y = 0, W = 0, H = 0;
};

class TSmoothScaler {
 public:
  // Fills the whole dstW x dstH picture (rows `pitchBytes` apart): the frame enlarged
  // `k` times and smoothed into `to`, which lies inside the picture, and `black`
  // around it. Needs a frame of at least 2 x 2 enlarged pixels (640k x 480k here).
  // Keeps its tables and rows from call to call: no memory is taken while the sizes
  // stay the same.
  void Show(const uint16_t* frame, int frameW, int frameH, int k, uint32_t* dst, size_t pitchBytes, int dstW,
            int dstH, const TScaleRect& to, uint32_t black, const TPixelLayout32& layout);

  // The two frame pixels (or rows) one output pixel (or row) takes, each with its
  // weight out of 128.
  struct TTap {
    int A = 0, B = 0;
    int WA = 128, WB = 0;
  };
  // The taps of `outN` outputs from `frameN` frame pixels enlarged `k` times: SDL's
  // steps and edge rules, with the enlargement's pixels mapped back to the frame's.
  static void MakeTaps(int frameN, int k, int outN, std::vector<TTap>& taps);

 private:
  // The frame row `y` widened to 32 bits, from one of two rows kept during a Show.
  const uint32_t* WideRow(const uint16_t* frame, int frameW, int y, const TPixelLayout32& layout);

  std::vector<TTap> Cols, Rows;
  int KeyFrameW = 0, KeyFrameH = 0, KeyK = 0, KeyW = 0, KeyH = 0;
  std::vector<uint32_t> Wide[2];
  int WideY[2] = {-1, -1};
  std::vector<uint16_t> Blend;       // one row of vertical sums, 4 channels a pixel
  std::vector<uint32_t> ColWeights;  // per output column: WA | WB << 16
};

}  // namespace zv
