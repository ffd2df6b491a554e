#pragma once
// Text for the small windows: Windows-1252 strings drawn with FreeType onto the
// surface in one RGB565 colour. Liberation Sans stands in for "Arial" (same metrics).
// Fonts are opened once, on first use, and kept for the run.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace zv {

class TSurface;

enum TFontStyle : uint8_t { fsRegular = 0, fsBold = 1, fsItalic = 2 };

// A rendered line of text: coverage 0-255 per pixel, top-left at the line's top (the
// ascent above the baseline), so drawing at a label's top matches the label.
struct TTextMask {
  int32_t Width = 0;     // covered pixels, italic overhang included
  int32_t Height = 0;    // ascent + descent of the face at this size
  int32_t Advance = 0;   // pen advance: the width used for alignment
  int32_t Baseline = 0;  // rows from the top to the baseline
  std::vector<uint8_t> Coverage;  // Width x Height
  // The pen position after each character (Advance of the first i + 1 characters).
  std::vector<int32_t> Carets;
};

// `pixelHeight` is the character height (the em size) in pixels. Throws TDataError
// naming the font file when no usable font is installed.
TTextMask RenderText(const std::string& cp1252, int32_t pixelHeight, TFontStyle style);
int32_t TextWidth(const std::string& cp1252, int32_t pixelHeight, TFontStyle style);
// Blends the mask at (x, y) in `color`, only inside `clip` (and the surface).
void DrawTextMask(TSurface& surface, const TTextMask& mask, int32_t x, int32_t y, uint16_t color, const TRect& clip);
// The font file used for a style (for messages and tests).
std::string FontFile(TFontStyle style);

}  // namespace zv
