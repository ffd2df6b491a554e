#pragma once
// Parts shared by the two small windows: the stored artwork and fixed-size text labels.
#include <cstdint>
#include <string>

#include "platform/geometry.h"
#include "platform/image_list.h"
#include "platform/text.h"

namespace zv {

class TSurface;
struct TEmbeddedBlob;

constexpr uint16_t kNavy = Rgb565(0, 0, 128);
// The form colour shown if the stored artwork could not be decoded.
constexpr uint16_t kFormFace = Rgb565(240, 240, 240);

// Decodes a window's stored JPEG. On failure the item stays empty and `error` gets the
// message: the window still works over a plain face, and the player is told.
TImageItem LoadWindowArt(const TEmbeddedBlob& blob, const std::string& name, std::string& error);
// Draws the artwork at (x, y), filling what it does not cover of width x height with
// the form face, clipped to the surface.
void DrawWindowArt(TSurface& surface, const TImageItem& art, int32_t x, int32_t y, int32_t width, int32_t height);
void FillRect(TSurface& surface, const TRect& rect, uint16_t color);

// A fixed-size, transparent label: no auto-size, text clipped to its bounds.
struct TLabel {
  std::string Name;    // component name, "Label1" ...
  TRect Bounds;        // relative to the window
  bool RightAligned = false;
  TFontStyle Style = fsRegular;
  int32_t PixelHeight = 19;
  std::string Caption; // Windows-1252
  // When above 0: the width the caption may take from the label's left edge, past its
  // bounds over the transparent window; a caption wider than that is cut and ends in an
  // ellipsis, so a long name never just breaks off.
  int32_t Room = 0;
  TTextMask Mask;      // Caption rendered (as fitted to Room), redone when the caption changes

  // Renders the caption; throws TDataError when no font can be opened.
  void SetCaption(const std::string& caption);
  void Draw(TSurface& surface, int32_t windowLeft, int32_t windowTop, uint16_t color) const;
};

// The longest start of `cp1252` that, followed by an ellipsis, is at most `room` pixels
// wide; the text itself when it fits whole.
std::string FitWithEllipsis(const std::string& cp1252, int32_t room, int32_t pixelHeight, TFontStyle style);

}  // namespace zv
