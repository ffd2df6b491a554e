#pragma once
// Widening of the game's RGB565 frames to a display's own 32-bit layout, so that the
// display shows them without converting them again (a software renderer would convert
// every frame pixel by pixel, and GL renderers keep no 5-6-5 textures at all).
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zv {

// Where the 8-bit red, green and blue of a 32-bit pixel sit, and the bits set in every
// pixel (all the others: an opaque alpha).
struct TPixelLayout32 {
  uint8_t RShift = 16, GShift = 8, BShift = 0;
  uint32_t Fixed = 0xFF000000u;
};

// The layout of 32-bit colour masks, or nothing when a colour is not one whole byte.
std::optional<TPixelLayout32> LayoutFromMasks(uint32_t r, uint32_t g, uint32_t b);

// Each 5- or 6-bit colour is widened by repeating its top bits below it: full scale
// stays full scale, the top bits are the colour again, and no value is more than one
// step from the exact v * 255 / 31 (or / 63).
void WidenRgb565(const uint16_t* src, uint32_t* dst, size_t count, const TPixelLayout32& layout);

// Fills the whole of a 32-bit picture of any size (rows `pitchBytes` apart) with a
// frame at the largest whole-number scale that fits, at least 1 (cropped evenly when
// even that is too large), centred, with black around it: every pixel is written, so
// nothing of an earlier, larger or smaller, picture stays.
void ShowFrameScaled(const uint16_t* frame, int frameW, int frameH, uint32_t* dst, size_t pitchBytes, int dstW,
                     int dstH, const TPixelLayout32& layout);

}  // namespace zv
