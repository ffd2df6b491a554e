#pragma once
// PNG pictures of the surface or any RGB565 picture (screenshots, maps, contact sheets).
#include <cstdint>
#include <string>

namespace zv {

// Writes a width x height RGB565 picture as an 8-bit RGB PNG. Throws TWriteError.
void WritePng565(const std::string& path, const uint16_t* pixels, int width, int height, int stride);
// Same for 8-bit RGB (3 bytes per pixel) pictures.
void WritePngRgb(const std::string& path, const uint8_t* rgb, int width, int height);

}  // namespace zv
