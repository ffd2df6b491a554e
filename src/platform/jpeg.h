#pragma once
// JPEG pictures stored in the program (status panel, window art): decoding into an
// RGB565 picture item, and encoding 8-bit RGB for the asset generator.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/image_list.h"

namespace zv {

// Largest side a stored JPEG may declare; checked before anything is allocated.
constexpr int32_t kJpegMaxSide = 4096;

// Decodes a JPEG (colour or greyscale) into a non-transparent item named `name` with
// no patterns set. Colours go to RGB565 through a 4 x 4 ordered dither, so gradients do
// not band; colours whose low bits are zero come out exact. Throws TDataError naming
// `name` for a damaged or unsupported picture.
TImageItem DecodeJpeg(std::span<const uint8_t> data, const std::string& name);

// Encodes a width x height picture of 8-bit RGB triples (baseline, 4:4:4, fixed
// settings so the bytes depend only on the pixels). Throws TWriteError.
std::vector<uint8_t> EncodeJpegRgb(const uint8_t* rgb, int width, int height, int quality);

// RGB888 to RGB565 with the 4 x 4 ordered dither used for every generated picture:
// (x, y) picks the threshold. A channel whose dropped low bits are zero is unchanged.
uint16_t DitherRgb565(uint8_t r, uint8_t g, uint8_t b, int x, int y);

}  // namespace zv
