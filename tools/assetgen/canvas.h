#pragma once
// Drawing helpers over cairo for the asset generator: a canvas, shapes, fonts, and the
// conversion of a drawing into the game's RGB565 pictures.
#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/image_list.h"

namespace ag {

// Dark outline colour of every sprite: far from every colour key in RGB565.
constexpr uint32_t kOutline = 0x1C1824;

// Where a line of text was drawn on a canvas, in its pixels: the ink with its outline
// and shadow, rounded outwards and cut to the canvas.
struct TTextBox {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  std::string Text;
};

class TCanvas {
 public:
  TCanvas(int width, int height);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  cairo_t* Cr() const { return Ctx; }
  int Width() const { return W; }
  int Height() const { return H; }
  // Premultiplied ARGB of pixel (x, y) after flushing.
  uint32_t Argb(int x, int y) const;
  void Flush() const { cairo_surface_flush(Surface); }
  cairo_surface_t* Raw() const { return Surface; }
  // Every line of text drawn on the canvas so far (by Text, TextPath and CarvedText),
  // in drawing order.
  const std::vector<TTextBox>& Texts() const { return TextBoxes; }
  void NoteText(const TTextBox& box);

 private:
  int W, H;
  std::vector<TTextBox> TextBoxes;
  cairo_surface_t* Surface;
  cairo_t* Ctx;
};

// Colours as 0xRRGGBB.
void SetColour(cairo_t* cr, uint32_t rgb, double alpha = 1.0);
void AddStop(cairo_pattern_t* p, double at, uint32_t rgb, double alpha = 1.0);
uint32_t Mix(uint32_t a, uint32_t b, double t);
uint32_t Lighter(uint32_t c, double t);  // towards white
uint32_t Darker(uint32_t c, double t);   // towards black

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void CirclePath(cairo_t* cr, double x, double y, double r);
// Fills the current path with a top-left lit radial shading of `base`, then strokes it
// with the outline colour.
void FillShaded(cairo_t* cr, uint32_t base, double cx, double cy, double r, double line = 2.0);
void FillFlat(cairo_t* cr, uint32_t base, double line = 2.0);
void Highlight(cairo_t* cr, double x, double y, double rx, double ry, double alpha = 0.7);
// A star with n points.
void StarPath(cairo_t* cr, double cx, double cy, double rOut, double rIn, int n, double rot);
// Glow: radial fade of `rgb` from alpha a0 at the centre to 0 at r.
void Glow(cairo_t* cr, double cx, double cy, double r, uint32_t rgb, double a0);
// Strokes the current path `width` wide in `rgb`.
void Stroke(cairo_t* cr, double width, uint32_t rgb, double alpha = 1.0);
// Fills the current path with `pattern` and releases the pattern; with keepPath the
// path stays for a stroke.
void FillWith(cairo_t* cr, cairo_pattern_t* pattern, bool keepPath = false);
// Adds a rectangle to the current path and fills the path with `rgb`.
void FillRect(cairo_t* cr, double x, double y, double w, double h, uint32_t rgb, double alpha = 1.0);

// Fonts from the Debian font packages (fonts-dejavu-core, fonts-liberation2).
enum TFont { fnSans, fnSansBold, fnSerifBold, fnCondBold, fnLibSans, fnLibSansBold, fnLibSerifBold, fnMono, fnCount };
void InitFonts();
void DoneFonts();
void UseFont(cairo_t* cr, TFont font, double size);
double TextWidth(cairo_t* cr, const std::string& s);
// Draws text with its baseline at y; align 0 left, 1 centre, 2 right of x.
void Text(cairo_t* cr, double x, double y, const std::string& s, int align = 0);
// Text path only (for outlines and carved effects).
void TextPath(cairo_t* cr, double x, double y, const std::string& s, int align = 0);
// Carved title text: dark cut shadow, warm face with a vertical gradient, outline.
void CarvedText(cairo_t* cr, double x, double y, const std::string& s, int align, uint32_t top, uint32_t bottom,
                double size);

// Deterministic pseudo-random numbers for textures.
class TRand {
 public:
  explicit TRand(uint32_t seed) : S(seed * 2654435761u + 12345u) {}
  uint32_t Next() { S ^= S << 13; S ^= S >> 17; S ^= S << 5; return S; }
  double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }
  double Range(double a, double b) { return a + (b - a) * Unit(); }
 private:
  uint32_t S;
};

// Converts a canvas into a picture item. With a key, pixels of less than half coverage
// become the key and every drawn pixel is kept off the key's RGB565 value; without
// one, the drawing is laid over black. Colours are dithered to RGB565.
zv::TImageItem ToItem(const TCanvas& c, const std::string& name, int pw, int ph, std::optional<zv::TRgb> key);
// The text of the canvas an item was made from by ToItem (the item is known by its
// name and pixels): what the tests check notes against. Empty for an item without text.
std::vector<TTextBox> TextsOf(const zv::TImageItem& item);
// 8-bit RGB over black (for JPEG and PNG).
std::vector<uint8_t> ToRgb(const TCanvas& c);
// 8-bit RGBA, straight alpha (for PNG icons).
std::vector<uint8_t> ToRgba(const TCanvas& c);
// Paints pattern `pattern` of an item at (x, y) on a cairo context, scaled, keyed
// pixels left out: how the game will show it.
void PaintPattern(cairo_t* cr, const zv::TImageItem& item, int pattern, double x, double y, double scale = 1.0);
// Copies a rectangle of another canvas onto this context at (x, y).
void PaintCanvas(cairo_t* cr, const TCanvas& src, double sx, double sy, double w, double h, double x, double y);

}  // namespace ag
