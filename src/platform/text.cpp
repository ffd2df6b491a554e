#include "platform/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <memory>

#include "platform/charset.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/surface.h"

namespace zv {

namespace {

constexpr const char* kFontDirs[] = {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/"};
constexpr const char* kFontNames[] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf"};

std::string FindFont(TFontStyle style) {
  for (const char* dir : kFontDirs) {
    std::string path = std::string(dir) + kFontNames[style];
    if (FileExists(path)) return path;
  }
  return std::string(kFontDirs[0]) + kFontNames[style];
}

// The FreeType library and the three faces, opened on first use and kept.
class TFonts {
 public:
  TFonts() {
    if (FT_Init_FreeType(&Library) != 0) throw TDataError("FreeType", "the font engine cannot start");
  }
  ~TFonts() {
    for (FT_Face f : Faces)
      if (f) FT_Done_Face(f);
    FT_Done_FreeType(Library);
  }
  TFonts(const TFonts&) = delete;
  TFonts& operator=(const TFonts&) = delete;

  FT_Face Face(TFontStyle style) {
    FT_Face& f = Faces[style];
    if (!f) {
      const std::string path = FindFont(style);
      if (FT_New_Face(Library, path.c_str(), 0, &f) != 0) {
        f = nullptr;
        throw TDataError(path, "the font is missing or cannot be read (install fonts-liberation2)");
      }
      FT_Select_Charmap(f, FT_ENCODING_UNICODE);
    }
    return f;
  }

 private:
  FT_Library Library = nullptr;
  std::array<FT_Face, 3> Faces{};
};

TFonts& Fonts() {
  static TFonts fonts;
  return fonts;
}

FT_Face SizedFace(int32_t pixelHeight, TFontStyle style) {
  FT_Face face = Fonts().Face(style);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(pixelHeight, 1)));
  return face;
}

}  // namespace

std::string FontFile(TFontStyle style) { return FindFont(style); }

int32_t TextWidth(const std::string& cp1252, int32_t pixelHeight, TFontStyle style) {
  FT_Face face = SizedFace(pixelHeight, style);
  int32_t pen = 0;
  for (unsigned char c : cp1252)
    if (FT_Load_Char(face, Cp1252ToUnicode(c), FT_LOAD_DEFAULT) == 0) pen += static_cast<int32_t>(face->glyph->advance.x >> 6);
  return pen;
}

TTextMask RenderText(const std::string& cp1252, int32_t pixelHeight, TFontStyle style) {
  FT_Face face = SizedFace(pixelHeight, style);
  TTextMask mask;
  const int32_t ascent = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
  const int32_t descent = static_cast<int32_t>((-face->size->metrics.descender + 63) >> 6);
  mask.Baseline = ascent;
  mask.Height = ascent + descent;

  // First pass: the extent, so the mask is allocated once.
  int32_t pen = 0, right = 0;
  mask.Carets.reserve(cp1252.size());
  for (unsigned char c : cp1252) {
    if (FT_Load_Char(face, Cp1252ToUnicode(c), FT_LOAD_DEFAULT) == 0) {
      const FT_GlyphSlotRec* g = face->glyph;
      const int32_t left = pen + static_cast<int32_t>(g->metrics.horiBearingX >> 6);
      right = std::max(right, left + static_cast<int32_t>((g->metrics.width + 63) >> 6) + 1);
      pen += static_cast<int32_t>(g->advance.x >> 6);
    }
    mask.Carets.push_back(pen);
  }
  mask.Advance = pen;
  mask.Width = std::max(pen, right);
  mask.Coverage.assign(static_cast<size_t>(mask.Width) * static_cast<size_t>(mask.Height), 0);

  pen = 0;
  for (unsigned char c : cp1252) {
    if (FT_Load_Char(face, Cp1252ToUnicode(c), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlotRec* g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      const int32_t x0 = pen + g->bitmap_left;
      const int32_t y0 = mask.Baseline - g->bitmap_top;
      for (int32_t row = 0; row < static_cast<int32_t>(bm.rows); ++row) {
        const int32_t y = y0 + row;
        if (y < 0 || y >= mask.Height) continue;
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        for (int32_t col = 0; col < static_cast<int32_t>(bm.width); ++col) {
          const int32_t x = x0 + col;
          if (x < 0 || x >= mask.Width) continue;
          uint8_t& d = mask.Coverage[static_cast<size_t>(y) * static_cast<size_t>(mask.Width) + static_cast<size_t>(x)];
          d = std::max(d, src[col]);
        }
      }
    }
    pen += static_cast<int32_t>(g->advance.x >> 6);
  }
  return mask;
}

void DrawTextMask(TSurface& surface, const TTextMask& mask, int32_t x, int32_t y, uint16_t color, const TRect& clip) {
  const int32_t l = std::max({clip.Left, 0, x}), t = std::max({clip.Top, 0, y});
  const int32_t r = std::min({clip.Right, TSurface::Width, x + mask.Width});
  const int32_t b = std::min({clip.Bottom, TSurface::Height, y + mask.Height});
  const uint32_t cr = color >> 11, cg = (color >> 5) & 63, cb = color & 31;
  for (int32_t py = t; py < b; ++py) {
    const uint8_t* cov = mask.Coverage.data() + static_cast<size_t>(py - y) * static_cast<size_t>(mask.Width);
    uint16_t* dst = surface.Pixels() + static_cast<size_t>(py) * TSurface::Width;
    for (int32_t px = l; px < r; ++px) {
      const uint32_t a = cov[px - x];
      if (a == 0) continue;
      const uint16_t d = dst[px];
      const uint32_t dr = d >> 11, dg = (d >> 5) & 63, db = d & 31;
      const uint32_t nr = (cr * a + dr * (255 - a) + 127) / 255;
      const uint32_t ng = (cg * a + dg * (255 - a) + 127) / 255;
      const uint32_t nb = (cb * a + db * (255 - a) + 127) / 255;
      dst[px] = static_cast<uint16_t>((nr << 11) | (ng << 5) | nb);
    }
  }
}

}  // namespace zv
