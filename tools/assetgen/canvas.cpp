#include "canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/jpeg.h"

namespace ag {

namespace {
// The canvas a cairo surface belongs to, for the text functions, which only see the context.
const cairo_user_data_key_t kCanvasKey{};
}  // namespace

TCanvas::TCanvas(int width, int height) : W(width), H(height) {
  Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  Ctx = cairo_create(Surface);
  if (cairo_status(Ctx) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo: cannot create a canvas");
  cairo_surface_set_user_data(Surface, &kCanvasKey, this, nullptr);
  cairo_set_line_join(Ctx, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(Ctx, CAIRO_LINE_CAP_ROUND);
}

TCanvas::~TCanvas() {
  cairo_destroy(Ctx);
  cairo_surface_destroy(Surface);
}

uint32_t TCanvas::Argb(int x, int y) const {
  const unsigned char* data = cairo_image_surface_get_data(Surface);
  const int stride = cairo_image_surface_get_stride(Surface);
  return *reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4);
}

static double Ch(uint32_t rgb, int shift) { return ((rgb >> shift) & 0xFF) / 255.0; }

void SetColour(cairo_t* cr, uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, Ch(rgb, 16), Ch(rgb, 8), Ch(rgb, 0), alpha);
}
void AddStop(cairo_pattern_t* p, double at, uint32_t rgb, double alpha) {
  cairo_pattern_add_color_stop_rgba(p, at, Ch(rgb, 16), Ch(rgb, 8), Ch(rgb, 0), alpha);
}
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int s = 0; s <= 16; s += 8) {
    const double v = ((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t;
    out |= static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << s;
  }
  return out;
}
uint32_t Lighter(uint32_t c, double t) { return Mix(c, 0xFFFFFF, t); }
uint32_t Darker(uint32_t c, double t) { return Mix(c, 0x000000, t); }

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
}

void CirclePath(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_close_path(cr);
}

namespace {

// Strokes the path `line` wide in the outline colour; with no line, ends the path.
void Outline(cairo_t* cr, double line) {
  if (line > 0) Stroke(cr, line, kOutline);
  else cairo_new_path(cr);
}

}  // namespace

void FillShaded(cairo_t* cr, uint32_t base, double cx, double cy, double r, double line) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.1, cx, cy, r * 1.15);
  AddStop(p, 0, Lighter(base, 0.35));
  AddStop(p, 0.55, base);
  AddStop(p, 1, Darker(base, 0.45));
  FillWith(cr, p, true);
  Outline(cr, line);
}

void FillFlat(cairo_t* cr, uint32_t base, double line) {
  SetColour(cr, base);
  cairo_fill_preserve(cr);
  Outline(cr, line);
}

void Highlight(cairo_t* cr, double x, double y, double rx, double ry, double alpha) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  AddStop(p, 0, 0xFFFFFF, alpha);
  AddStop(p, 1, 0xFFFFFF, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double rOut, double rIn, int n, double rot) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 2 * n; ++i) {
    const double a = rot + i * M_PI / n - M_PI / 2;
    const double r = (i % 2) ? rIn : rOut;
    if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

void Glow(cairo_t* cr, double cx, double cy, double r, uint32_t rgb, double a0) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  AddStop(p, 0, rgb, a0);
  AddStop(p, 0.5, rgb, a0 * 0.4);
  AddStop(p, 1, rgb, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void Stroke(cairo_t* cr, double width, uint32_t rgb, double alpha) {
  SetColour(cr, rgb, alpha);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void FillWith(cairo_t* cr, cairo_pattern_t* pattern, bool keepPath) {
  cairo_set_source(cr, pattern);
  if (keepPath) cairo_fill_preserve(cr);
  else cairo_fill(cr);
  cairo_pattern_destroy(pattern);
}

void FillRect(cairo_t* cr, double x, double y, double w, double h, uint32_t rgb, double alpha) {
  cairo_rectangle(cr, x, y, w, h);
  SetColour(cr, rgb, alpha);
  cairo_fill(cr);
}

// ---- fonts ----

namespace {
const char* const kFontFiles[fnCount] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
};
FT_Library gFt = nullptr;
FT_Face gFaces[fnCount] = {};
cairo_font_face_t* gCairoFaces[fnCount] = {};
}  // namespace

void InitFonts() {
  if (FT_Init_FreeType(&gFt) != 0) throw std::runtime_error("FreeType: cannot start");
  for (int i = 0; i < fnCount; ++i) {
    if (FT_New_Face(gFt, kFontFiles[i], 0, &gFaces[i]) != 0)
      throw std::runtime_error(std::string("font missing: ") + kFontFiles[i] +
                               " (install fonts-dejavu-core and fonts-liberation2)");
    gCairoFaces[i] = cairo_ft_font_face_create_for_ft_face(gFaces[i], 0);
  }
}

void DoneFonts() {
  for (int i = 0; i < fnCount; ++i) {
    if (gCairoFaces[i]) cairo_font_face_destroy(gCairoFaces[i]);
    gCairoFaces[i] = nullptr;
  }
  // cairo may keep the faces in its caches; FreeType is released at exit.
}

void UseFont(cairo_t* cr, TFont font, double size) {
  cairo_set_font_face(cr, gCairoFaces[font]);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

double TextWidth(cairo_t* cr, const std::string& s) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  return e.x_advance;
}

void TCanvas::NoteText(const TTextBox& box) {
  TTextBox b = box;
  b.Left = std::max(b.Left, 0), b.Top = std::max(b.Top, 0);
  b.Right = std::min(b.Right, W), b.Bottom = std::min(b.Bottom, H);
  if (b.Right <= b.Left || b.Bottom <= b.Top) return;
  // The passes of one outlined or carved line (shadow, outline, face) make one box.
  if (!TextBoxes.empty()) {
    TTextBox& last = TextBoxes.back();
    if (last.Text == b.Text && b.Left <= last.Right && last.Left <= b.Right && b.Top <= last.Bottom &&
        last.Top <= b.Bottom) {
      last.Left = std::min(last.Left, b.Left), last.Top = std::min(last.Top, b.Top);
      last.Right = std::max(last.Right, b.Right), last.Bottom = std::max(last.Bottom, b.Bottom);
      return;
    }
  }
  TextBoxes.push_back(std::move(b));
}

namespace {
// Records the ink of `s` about to be drawn at the current point on the canvas behind
// `cr`, grown by `pad` user units: one pixel of smoothing for filled text, the
// outline and cut shadow a path may be stroked with afterwards.
void NoteTextAt(cairo_t* cr, const std::string& s, bool path) {
  auto* canvas = static_cast<TCanvas*>(cairo_surface_get_user_data(cairo_get_target(cr), &kCanvasKey));
  if (!canvas || s.empty()) return;
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  if (e.width <= 0 || e.height <= 0) return;
  cairo_matrix_t font;
  cairo_get_font_matrix(cr, &font);
  const double pad = path ? 1 + 0.1 * std::hypot(font.xx, font.yx) : 1;
  double x0, y0;
  cairo_get_current_point(cr, &x0, &y0);
  const double xs[2] = {x0 + e.x_bearing - pad, x0 + e.x_bearing + e.width + pad};
  const double ys[2] = {y0 + e.y_bearing - pad, y0 + e.y_bearing + e.height + pad};
  double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
  for (double x : xs)
    for (double y : ys) {
      double dx = x, dy = y;
      cairo_user_to_device(cr, &dx, &dy);
      l = std::min(l, dx), t = std::min(t, dy), r = std::max(r, dx), b = std::max(b, dy);
    }
  canvas->NoteText({static_cast<int>(std::floor(l)), static_cast<int>(std::floor(t)), static_cast<int>(std::ceil(r)),
                    static_cast<int>(std::ceil(b)), s});
}
}  // namespace

static double AlignX(cairo_t* cr, double x, const std::string& s, int align) {
  if (align == 0) return x;
  const double w = TextWidth(cr, s);
  return align == 1 ? x - w / 2 : x - w;
}

void Text(cairo_t* cr, double x, double y, const std::string& s, int align) {
  cairo_move_to(cr, AlignX(cr, x, s, align), y);
  NoteTextAt(cr, s, false);
  cairo_show_text(cr, s.c_str());
}

void TextPath(cairo_t* cr, double x, double y, const std::string& s, int align) {
  cairo_move_to(cr, AlignX(cr, x, s, align), y);
  NoteTextAt(cr, s, true);
  cairo_text_path(cr, s.c_str());
}

void CarvedText(cairo_t* cr, double x, double y, const std::string& s, int align, uint32_t top, uint32_t bottom,
                double size) {
  cairo_save(cr);
  // Cut shadow below right.
  cairo_new_path(cr);
  TextPath(cr, x + size * 0.05, y + size * 0.07, s, align);
  SetColour(cr, 0x0A0810, 0.85);
  cairo_set_line_width(cr, size * 0.12);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  // Face.
  TextPath(cr, x, y, s, align);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y - size * 0.75, 0, y + size * 0.05);
  AddStop(p, 0, top);
  AddStop(p, 1, bottom);
  SetColour(cr, kOutline);
  cairo_set_line_width(cr, std::max(2.0, size * 0.08));
  cairo_stroke_preserve(cr);
  FillWith(cr, p, true);
  // Bevel: a light edge on the upper left.
  cairo_clip(cr);
  cairo_new_path(cr);
  TextPath(cr, x + size * 0.03, y + size * 0.04, s, align);
  SetColour(cr, Darker(bottom, 0.35), 0.8);
  cairo_set_line_width(cr, size * 0.05);
  cairo_stroke(cr);
  TextPath(cr, x - size * 0.02, y - size * 0.025, s, align);
  SetColour(cr, 0xFFFFFF, 0.45);
  cairo_set_line_width(cr, size * 0.03);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// ---- conversion ----

namespace {
void Unpremultiply(uint32_t argb, int& a, int& r, int& g, int& b) {
  a = (argb >> 24) & 0xFF;
  r = (argb >> 16) & 0xFF;
  g = (argb >> 8) & 0xFF;
  b = argb & 0xFF;
  if (a > 0 && a < 255) {
    r = std::min(255, (r * 255 + a / 2) / a);
    g = std::min(255, (g * 255 + a / 2) / a);
    b = std::min(255, (b * 255 + a / 2) / a);
  }
}
}  // namespace

namespace {
// The text of every item made so far, known by its name and pixels: the screens are
// drawn in many places, and their items travel in plain picture lists.
std::map<std::pair<std::string, std::string>, std::vector<TTextBox>>& ItemTexts() {
  static std::map<std::pair<std::string, std::string>, std::vector<TTextBox>> texts;
  return texts;
}
std::pair<std::string, std::string> ItemKey(const zv::TImageItem& it) {
  const auto* bytes = reinterpret_cast<const char*>(it.Pixels.data());
  return {it.Name, std::string(bytes, it.Pixels.size() * sizeof(uint16_t))};
}
}  // namespace

std::vector<TTextBox> TextsOf(const zv::TImageItem& item) {
  const auto found = ItemTexts().find(ItemKey(item));
  return found == ItemTexts().end() ? std::vector<TTextBox>{} : found->second;
}

zv::TImageItem ToItem(const TCanvas& c, const std::string& name, int pw, int ph, std::optional<zv::TRgb> key) {
  c.Flush();
  zv::TImageItem it;
  it.Name = name;
  it.Width = c.Width();
  it.Height = c.Height();
  it.PatternWidth = pw;
  it.PatternHeight = ph;
  it.Transparent = key.has_value();
  if (key) it.TransparentColor = *key;
  const uint16_t k565 = key ? zv::Rgb565(*key) : 0;
  it.Pixels.resize(static_cast<size_t>(it.Width) * it.Height);
  for (int y = 0; y < it.Height; ++y)
    for (int x = 0; x < it.Width; ++x) {
      const uint32_t px = c.Argb(x, y);
      uint16_t out;
      if (key) {
        int a, r, g, b;
        Unpremultiply(px, a, r, g, b);
        if (a < 128) {
          out = k565;
        } else {
          out = zv::DitherRgb565(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), x, y);
          if (out == k565) out ^= 0x0001;  // one blue step off the key: never a hole
        }
      } else {
        // Premultiplied over black is the plain channel value.
        out = zv::DitherRgb565((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF, x, y);
      }
      it.Pixels[static_cast<size_t>(y) * it.Width + x] = out;
    }
  if (key) {
    // A lone background pixel inside a sprite is a pin-hole, not background: fill it
    // from its left neighbour so the sprite shows no specks of what lies behind.
    const int cw = pw > 0 ? pw : it.Width, ch = ph > 0 ? ph : it.Height;
    auto at = [&](int x, int y) -> uint16_t& { return it.Pixels[static_cast<size_t>(y) * it.Width + x]; };
    for (int y = 0; y < it.Height; ++y)
      for (int x = 0; x < it.Width; ++x) {
        if (at(x, y) != k565 || x % cw == 0 || y % ch == 0 || x % cw == cw - 1 || y % ch == ch - 1) continue;
        if (at(x - 1, y) != k565 && at(x + 1, y) != k565 && at(x, y - 1) != k565 && at(x, y + 1) != k565)
          at(x, y) = at(x - 1, y);
      }
  }
  if (!c.Texts().empty()) ItemTexts()[ItemKey(it)] = c.Texts();
  return it;
}

namespace {

// Every pixel of the canvas after flushing, row by row, as `channels` bytes each that
// `put` writes from the premultiplied ARGB.
template <class F>
std::vector<uint8_t> PixelBytes(const TCanvas& c, size_t channels, F&& put) {
  c.Flush();
  std::vector<uint8_t> out(static_cast<size_t>(c.Width()) * c.Height() * channels);
  uint8_t* at = out.data();
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x, at += channels) put(c.Argb(x, y), at);
  return out;
}

}  // namespace

std::vector<uint8_t> ToRgb(const TCanvas& c) {
  return PixelBytes(c, 3, [](uint32_t px, uint8_t* out) {
    out[0] = (px >> 16) & 0xFF;
    out[1] = (px >> 8) & 0xFF;
    out[2] = px & 0xFF;
  });
}

std::vector<uint8_t> ToRgba(const TCanvas& c) {
  return PixelBytes(c, 4, [](uint32_t px, uint8_t* out) {
    int a, r, g, b;
    Unpremultiply(px, a, r, g, b);
    out[0] = static_cast<uint8_t>(a ? r : 0);
    out[1] = static_cast<uint8_t>(a ? g : 0);
    out[2] = static_cast<uint8_t>(a ? b : 0);
    out[3] = static_cast<uint8_t>(a);
  });
}

void PaintPattern(cairo_t* cr, const zv::TImageItem& item, int pattern, double x, double y, double scale) {
  const int cw = item.CellWidth(), ch = item.CellHeight();
  const int perRow = item.Width / cw;
  if (pattern < 0 || pattern >= item.PatternCount()) return;
  const int sx = (pattern % perRow) * cw, sy = (pattern / perRow) * ch;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cw, ch);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const uint16_t key = zv::Rgb565(item.TransparentColor);
  for (int j = 0; j < ch; ++j)
    for (int i = 0; i < cw; ++i) {
      const uint16_t p = item.Pixels[static_cast<size_t>(sy + j) * item.Width + sx + i];
      uint32_t argb = 0;
      if (!item.Transparent || p != key) {
        const uint32_t r = ((p >> 11) & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
        argb = 0xFF000000u | (r << 16) | (g << 8) | b;
      }
      *reinterpret_cast<uint32_t*>(data + static_cast<size_t>(j) * stride + static_cast<size_t>(i) * 4) = argb;
    }
  cairo_surface_mark_dirty(s);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, cw, ch);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(s);
}

void PaintCanvas(cairo_t* cr, const TCanvas& src, double sx, double sy, double w, double h, double x, double y) {
  src.Flush();
  cairo_save(cr);
  cairo_set_source_surface(cr, src.Raw(), x - sx, y - sy);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace ag
