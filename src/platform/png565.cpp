// The surface's 5-6-5 pixels as a PNG picture, through whichever PNG writer the build
// has (libpng on the desktop, zlib alone in the browser build).
#include <vector>

#include "platform/png_writer.h"

namespace zv {

void WritePng565(const std::string& path, const uint16_t* pixels, int width, int height, int stride) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint16_t p = pixels[static_cast<size_t>(y) * stride + x];
      uint8_t* o = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      const uint8_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
      o[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
      o[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
      o[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
    }
  WritePngRgb(path, rgb.data(), width, height);
}

}  // namespace zv
