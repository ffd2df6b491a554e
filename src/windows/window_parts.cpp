/*
 * Puts stored art, filled rectangles and captions on the surface for the windows. Fills and art
 * are first cut to the surface, so a window may lie partly outside it; right and bottom edges are
 * exclusive. A label renders its text when the caption is set and only places the finished mask
 * when drawn, so Room, height and style must be set before the caption.
 */
#include "windows/window_parts.h"

#include <algorithm>

#include "assets/embedded.h"
#include "platform/errors.h"
#include "platform/jpeg.h"
#include "platform/surface.h"

namespace zv {

TImageItem LoadWindowArt(const TEmbeddedBlob& blob, const std::string& name, std::string& error) {
  try {
    return DecodeJpeg(blob.Span(), name);
  } catch (const TDataError& e) {
    error = e.what();
    return {};
  }
}

void FillRect(TSurface& surface, const TRect& rect, uint16_t color) {
  const int32_t l = std::max(rect.Left, 0), t = std::max(rect.Top, 0);
  const int32_t r = std::min(rect.Right, TSurface::Width), b = std::min(rect.Bottom, TSurface::Height);
  for (int32_t y = t; y < b; ++y) std::fill_n(surface.Pixels() + static_cast<size_t>(y) * TSurface::Width + l, std::max(r - l, 0), color);
}

void DrawWindowArt(TSurface& surface, const TImageItem& art, int32_t x, int32_t y, int32_t width, int32_t height) {
  const int32_t w = std::min(art.Width, width), h = std::min(art.Height, height);
  if (w < width || h < height) FillRect(surface, {x, y, x + width, y + height}, kFormFace);
  const int32_t l = std::max(x, 0), t = std::max(y, 0);
  const int32_t r = std::min(x + w, TSurface::Width), b = std::min(y + h, TSurface::Height);
  for (int32_t py = t; py < b; ++py)
    std::copy_n(art.Pixels.data() + static_cast<size_t>(py - y) * static_cast<size_t>(art.Width) + static_cast<size_t>(l - x),
                std::max(r - l, 0), surface.Pixels() + static_cast<size_t>(py) * TSurface::Width + l);
}

void TLabel::SetCaption(const std::string& caption) {
  // If rendering throws, Caption already holds the new text while Mask still shows the old one.
  Caption = caption;
  Mask = RenderText(Room > 0 ? FitWithEllipsis(Caption, Room, PixelHeight, Style) : Caption, PixelHeight, Style);
}

void TLabel::Draw(TSurface& surface, int32_t windowLeft, int32_t windowTop, uint16_t color) const {
  // Room can widen the clip box but not narrow it: with Left 16, Right 196 and Room 204 the text
  // may run to 220.
  const int32_t right = std::max(Bounds.Right, Room > 0 ? Bounds.Left + Room : Bounds.Right);
  const TRect box{windowLeft + Bounds.Left, windowTop + Bounds.Top, windowLeft + right, windowTop + Bounds.Bottom};
  const int32_t x = RightAligned ? box.Right - Mask.Advance : box.Left;
  DrawTextMask(surface, Mask, x, box.Top, color, box);
}

std::string FitWithEllipsis(const std::string& cp1252, int32_t room, int32_t pixelHeight, TFontStyle style) {
  if (TextWidth(cp1252, pixelHeight, style) <= room) return cp1252;
  // The carets give the width of every start at once: one rendering, not one per cut.
  const TTextMask whole = RenderText(cp1252, pixelHeight, style);
  const int32_t ellipsis = TextWidth("\x85", pixelHeight, style);
  // Carets[keep] is the width of keep + 1 characters. With carets 10, 20, 32, an ellipsis of 8 and
  // room 30, 20 + 8 fits and 32 + 8 does not, so two characters stay. If none fits, the ellipsis
  // stands alone.
  size_t keep = 0;
  while (keep < whole.Carets.size() && whole.Carets[keep] + ellipsis <= room) ++keep;
  // Spaces before the ellipsis would only push it away from the name.
  while (keep > 0 && cp1252[keep - 1] == ' ') --keep;
  return cp1252.substr(0, keep) + "\x85";
}

}  // namespace zv
