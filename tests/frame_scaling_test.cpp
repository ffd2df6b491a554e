// A frame shown on a window picture of any size: whole-number scale, centred, black
// around it, cropped evenly when the window is smaller than the frame.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pixel_convert.h"

namespace zv::test {
namespace {

constexpr TPixelLayout32 kXrgb{16, 8, 0, 0xFF000000u};
constexpr uint32_t kBlack = 0xFF000000u;

// A 4 x 3 frame whose every pixel has its own colour: red = column, blue = row.
std::vector<uint16_t> NumberedFrame() {
  std::vector<uint16_t> f(12);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) f[static_cast<size_t>(y * 4 + x)] = static_cast<uint16_t>((x + 1) << 11 | (y + 1));
  return f;
}
uint32_t Widened(int x, int y) {
  const uint16_t p = static_cast<uint16_t>((x + 1) << 11 | (y + 1));
  uint32_t out = 0;
  WidenRgb565(&p, &out, 1, kXrgb);
  return out;
}

TEST(FrameScalingTest, ScaledCentredAndFramedInBlack) {
  struct TCase {
    int W, H;
    int Scale, X0, Y0;  // expected placement of the frame's top left pixel
  };
  const TCase cases[] = {
      {4, 3, 1, 0, 0},     // exactly the frame
      {8, 6, 2, 0, 0},     // exactly twice
      {13, 7, 2, 2, 0},    // wider: black columns at both sides
      {9, 11, 2, 0, 2},    // taller: black rows above and below
      {12, 12, 3, 0, 1},   // three times, one spare row split unevenly (rounded down above)
      {2, 1, 1, -1, -1},   // smaller: cropped evenly
  };
  const std::vector<uint16_t> frame = NumberedFrame();
  for (const TCase& c : cases) {
    // A pitch wider than the picture, filled with a marker that must survive beyond it.
    const int pitch = c.W + 3;
    std::vector<uint32_t> dst(static_cast<size_t>(pitch * c.H), 0x12345678u);
    ShowFrameScaled(frame.data(), 4, 3, dst.data(), pitch * sizeof(uint32_t), c.W, c.H, kXrgb);
    for (int y = 0; y < c.H; ++y)
      for (int x = 0; x < pitch; ++x) {
        const uint32_t got = dst[static_cast<size_t>(y * pitch + x)];
        const int fx = x - c.X0, fy = y - c.Y0;
        uint32_t want = kBlack;
        if (x >= c.W)
          want = 0x12345678u;
        else if (fx >= 0 && fy >= 0 && fx < 4 * c.Scale && fy < 3 * c.Scale)
          want = Widened(fx / c.Scale, fy / c.Scale);
        ASSERT_EQ(got, want) << c.W << "x" << c.H << " at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace zv::test
