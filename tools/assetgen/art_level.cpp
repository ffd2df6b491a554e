// ilS (ground decorations, entrance, exit, dot, key, power-ups, extra life, sparkles)
// and the five background themes B00-B04.
#include <cmath>
#include <functional>

#include "art.h"

namespace ag {

namespace {

constexpr zv::TRgb kKeyDark{4, 2, 4};
constexpr zv::TRgb kKeyBlack{0, 0, 0};

zv::TImageItem Strip(const std::string& name, int n, int size, std::optional<zv::TRgb> key,
                     const std::function<void(cairo_t*, int)>& draw) {
  TCanvas c(size * n, size);
  for (int p = 0; p < n; ++p) {
    cairo_save(c.Cr());
    cairo_rectangle(c.Cr(), size * p, 0, size, size);
    cairo_clip(c.Cr());
    cairo_translate(c.Cr(), size * p, 0);
    draw(c.Cr(), p);
    cairo_restore(c.Cr());
  }
  return ToItem(c, name, size, size, key);
}

// ---- ground decorations: moss, pebbles, cracks, lamp; lit from variant 4 on ----

// Moss tufts; lit: blooming with flowers.
void DecorationMoss(cairo_t* cr, bool lit, int frame) {
  TRand rnd(3);
  for (int k = 0; k < 5; ++k) {
    const double x = rnd.Range(10, 38), y = rnd.Range(14, 40);
    const double sway = (frame ? 1.2 : -1.2) * (k % 2 ? 1 : -1);
    for (int b = -2; b <= 2; ++b) {
      cairo_move_to(cr, x + b * 1.6, y + 4);
      cairo_curve_to(cr, x + b * 1.8, y, x + b * 2.6 + sway, y - 3, x + b * 3 + sway, y - 6 - std::abs(b));
    }
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 3.2);
    cairo_stroke_preserve(cr);
    Stroke(cr, 1.6, lit ? 0x6ED04A : 0x3E6A34);
    if (lit && k % 2 == 0) {
      const double fx = x + sway, fy = y - 8;
      StarPath(cr, fx, fy, 3.4, 1.5, 5, frame * 0.3);
      FillFlat(cr, k == 2 ? 0xFF90C0 : 0xFFE060, 1);
      CirclePath(cr, fx, fy, 1);
      FillFlat(cr, 0xFFFFFF, 0);
    }
  }
}

// Pebbles; lit: glowing crystals among them.
void DecorationPebbles(cairo_t* cr, bool lit, int frame) {
  TRand rnd(10);
  for (int k = 0; k < 6; ++k) {
    const double x = rnd.Range(9, 39), y = rnd.Range(10, 39), r = rnd.Range(2.5, 4.5);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1.3, 1);
    CirclePath(cr, 0, 0, r);
    cairo_restore(cr);
    const bool glow = lit && k % 2 == 0;
    if (glow) Glow(cr, x, y, r * 3, 0x70E0FF, frame ? 0.9 : 0.6);
    FillShaded(cr, glow ? 0x7CE8FF : 0x7A7468, x, y, r, 1.4);
    if (k % 3 == frame) Highlight(cr, x - r * 0.4, y - r * 0.4, r * 0.5, r * 0.35, 0.9);
  }
}

// Cracks; lit: light shining through them.
void DecorationCracks(cairo_t* cr, bool lit, int frame) {
  const uint32_t col = lit ? (frame ? 0xFFC040 : 0xFF9A30) : 0x2A2530;
  if (lit) Glow(cr, 24, 24, 18, 0xFF9A30, frame ? 0.55 : 0.4);
  cairo_move_to(cr, 8, 14);
  cairo_line_to(cr, 17, 20);
  cairo_line_to(cr, 22, 17);
  cairo_line_to(cr, 30, 27);
  cairo_line_to(cr, 40, 30);
  cairo_move_to(cr, 22, 17);
  cairo_line_to(cr, 24, 9);
  cairo_move_to(cr, 30, 27);
  cairo_line_to(cr, 27, 38);
  cairo_line_to(cr, 31, 42);
  if (lit) {
    SetColour(cr, 0x5A2A10);
    cairo_set_line_width(cr, 4);
    cairo_stroke_preserve(cr);
  }
  Stroke(cr, lit ? 2 : 2.4, col);
  // A grain of dust trickling into the crack.
  CirclePath(cr, frame ? 29 : 27, frame ? 31 : 25, 1.6);
  FillFlat(cr, lit ? 0xFFE890 : 0x8A8070, 0.8);
}

// A small lamp on a post; lit: burning.
void DecorationLamp(cairo_t* cr, bool lit, int frame) {
  if (lit) Glow(cr, 24, 17, 17, 0xFFE080, frame ? 0.95 : 0.75);
  cairo_save(cr);
  cairo_translate(cr, 24, 40);
  cairo_scale(cr, 8, 3);
  CirclePath(cr, 0, 0, 1);
  cairo_restore(cr);
  FillFlat(cr, 0x3A3440, 1.2);
  RoundRect(cr, 22, 22, 4, 18, 1.5);
  FillShaded(cr, 0x6A6070, 24, 30, 5, 1.4);
  RoundRect(cr, 18, 10, 12, 13, 3);
  FillShaded(cr, lit ? 0xFFE890 : 0x5A5466, 24, 16, 8, 1.6);
  cairo_move_to(cr, 18, 16.5);
  cairo_line_to(cr, 30, 16.5);
  cairo_move_to(cr, 24, 10);
  cairo_line_to(cr, 24, 23);
  Stroke(cr, 1.2, kOutline);
  if (lit) {
    CirclePath(cr, 24, 16.5, frame ? 3 : 2.3);
    FillFlat(cr, 0xFFFFF0, 0);
  } else {
    // A last ember in the cold lamp, flickering.
    CirclePath(cr, 24, 19, frame ? 1.6 : 1.1);
    FillFlat(cr, frame ? 0xC05020 : 0x803018, 0);
  }
}

void DrawDecoration(cairo_t* cr, int kind, bool lit, int frame) {
  switch (kind) {
    case 0: DecorationMoss(cr, lit, frame); break;
    case 1: DecorationPebbles(cr, lit, frame); break;
    case 2: DecorationCracks(cr, lit, frame); break;
    default: DecorationLamp(cr, lit, frame); break;
  }
}

// ---- entrance portal and exit door ----

void DrawPortal(cairo_t* cr, int p) {
  const double cx = 24, cy = 24;
  Glow(cr, cx, cy, 24, 0x4080FF, p == 4 ? 0.5 : 0.9);
  CirclePath(cr, cx, cy, 19);
  FillShaded(cr, 0x1E3A8A, cx, cy, 19, 2);
  // Swirl arms turn a quarter of their spacing per pattern.
  const double rot = p < 4 ? p * (2 * M_PI / 3) / 4 : 0;
  for (int k = 0; k < 3; ++k) {
    const double a0 = rot + k * 2 * M_PI / 3;
    cairo_new_path(cr);
    for (int i = 0; i <= 20; ++i) {
      const double t = i / 20.0;
      const double a = a0 + t * 2.6;
      const double r = 3 + 14 * t;
      const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
      if (i == 0) cairo_move_to(cr, x, y);
      else cairo_line_to(cr, x, y);
    }
    Stroke(cr, 3, p == 4 ? 0x5A78C0 : 0x8CD8FF);
  }
  CirclePath(cr, cx, cy, 4.5);
  FillFlat(cr, p == 4 ? 0x8AA0D0 : 0xEAF8FF, 0);
  CirclePath(cr, cx, cy, 19);
  Stroke(cr, 1.4, 0xA8C8FF);
  CirclePath(cr, cx, cy, 21);
  Stroke(cr, 2, kOutline);
}

// Pattern 4 closed and dark; the open exit's cycle runs 4, 3, 2, 1, so 3, 2 and 1 (and
// the spare 0) are the door opening from it: the leaves parted on a slit of light, then
// wider, then wide, the light swelling with them. Each shows light between the leaves
// at a glance, and the cycle reads as a door that opens again and again.
void DrawExit(cairo_t* cr, int p) {
  const double cx = 24, cy = 24;
  const double open = p == 4 ? 0 : std::min(1.0, 0.45 + 0.25 * (3 - p));  // 0 closed .. 1 fully open
  // Stone frame.
  CirclePath(cr, cx, cy, 21.5);
  FillShaded(cr, 0x8A8294, cx, cy, 21.5, 2);
  for (int k = 0; k < 8; ++k) {
    const double a = k * M_PI / 4;
    cairo_move_to(cr, cx + 17 * std::cos(a), cy + 17 * std::sin(a));
    cairo_line_to(cr, cx + 21 * std::cos(a), cy + 21 * std::sin(a));
  }
  Stroke(cr, 1.2, 0x4A4450);
  // Opening: golden light behind the door.
  CirclePath(cr, cx, cy, 16.5);
  if (open > 0) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 1, cx, cy, 17);
    AddStop(g, 0, 0xFFFFF0);
    AddStop(g, 0.5 + 0.3 * (1 - open), Mix(0xFFC040, 0xFFF0A0, open));
    AddStop(g, 1, 0xE08A20);
    FillWith(cr, g);
  } else {
    FillFlat(cr, 0x181422, 0);
  }
  // Two door leaves sliding apart.
  const double gap = open * 13;
  for (int side = -1; side <= 1; side += 2) {
    cairo_save(cr);
    CirclePath(cr, cx, cy, 16.5);
    cairo_clip(cr);
    const double x0 = side < 0 ? cx - 17 - gap : cx + gap;
    cairo_rectangle(cr, x0, cy - 17, 17, 34);
    FillShaded(cr, open > 0 ? 0x6A4A2C : 0x4A3424, x0 + 8, cy, 16, 1.6);
    // Keyholes on the leaves: dark while closed, lit once open.
    const double kx = side < 0 ? cx - 5 - gap : cx + 5 + gap;
    CirclePath(cr, kx, cy - 2, 2.2);
    cairo_move_to(cr, kx - 1.3, cy - 1);
    cairo_line_to(cr, kx + 1.3, cy - 1);
    cairo_line_to(cr, kx + 1.8, cy + 4);
    cairo_line_to(cr, kx - 1.8, cy + 4);
    cairo_close_path(cr);
    FillFlat(cr, open > 0 ? 0xFFE070 : 0x0E0A14, 0);
    cairo_restore(cr);
  }
  CirclePath(cr, cx, cy, 16.5);
  Stroke(cr, 1.8, kOutline);
  if (open > 0.6) Highlight(cr, cx, cy, 4 * open, 10 * open, 0.8);
}

// ---- 24-pixel items ----

void DrawDot(cairo_t* cr) {
  Glow(cr, 12, 12, 11, 0xFFF0A0, 0.85);
  CirclePath(cr, 12, 12, 5);
  FillShaded(cr, 0xFFF2C0, 12, 12, 5, 1.5);
  Highlight(cr, 10.5, 10.5, 1.8, 1.3, 1);
}

void DrawKey(cairo_t* cr, int p) {
  const double t = p * 2 * M_PI / 12;
  double sx = std::cos(t);
  if (std::fabs(sx) < 0.18) sx = sx < 0 ? -0.18 : 0.18;
  cairo_save(cr);
  cairo_translate(cr, 12, 12);
  cairo_scale(cr, sx, 1);
  cairo_rotate(cr, -M_PI / 4);
  // Bow (ring), shaft, teeth.
  cairo_new_path(cr);
  cairo_arc(cr, -5.5, 0, 4.6, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, -5.5, 0, 2, 2 * M_PI, 0);
  cairo_rectangle(cr, -1.5, -1.6, 11, 3.2);
  cairo_rectangle(cr, 5.5, 1, 2, 3.4);
  cairo_rectangle(cr, 8.5, 1, 1.8, 2.4);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_restore(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(4, 4, 20, 20);
  const uint32_t gold = std::fabs(sx) > 0.5 ? 0xF8C830 : 0xD89A20;
  AddStop(g, 0, Lighter(gold, 0.5));
  AddStop(g, 0.5, gold);
  AddStop(g, 1, Darker(gold, 0.35));
  FillWith(cr, g, true);
  Stroke(cr, 1.3, kOutline);
  if (p % 4 == 0) {
    StarPath(cr, 17, 6, 3.2, 1, 4, 0);
    FillFlat(cr, 0xFFFFF0, 0);
  }
}

// A coin turning about its vertical axis, carrying an icon.
void Coin(cairo_t* cr, int p, uint32_t col, const std::function<void(cairo_t*)>& icon) {
  const double t = p * 2 * M_PI / 12;
  double sx = std::fabs(std::cos(t));
  const double minSx = 0.22;
  if (sx < minSx) sx = minSx;
  cairo_save(cr);
  cairo_translate(cr, 12, 12);
  // Edge thickness visible when turned.
  if (sx < 0.98) {
    cairo_save(cr);
    cairo_translate(cr, std::sin(t) > 0 ? 1.4 : -1.4, 0);
    cairo_scale(cr, sx, 1);
    CirclePath(cr, 0, 0, 10.5);
    cairo_restore(cr);
    FillFlat(cr, Darker(col, 0.45), 1.2);
  }
  cairo_save(cr);
  cairo_scale(cr, sx, 1);
  CirclePath(cr, 0, 0, 10.5);
  cairo_restore(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(-8, -10, 8, 10);
  AddStop(g, 0, Lighter(col, 0.45));
  AddStop(g, 0.55, col);
  AddStop(g, 1, Darker(col, 0.35));
  FillWith(cr, g, true);
  Stroke(cr, 1.4, kOutline);
  cairo_scale(cr, sx, 1);
  CirclePath(cr, 0, 0, 8.3);
  Stroke(cr, 0.9, Lighter(col, 0.55), 0.8);
  icon(cr);
  cairo_restore(cr);
}

void IconPath(cairo_t* cr, uint32_t col) {
  SetColour(cr, kOutline);
  cairo_set_line_width(cr, 2.6);
  cairo_stroke_preserve(cr);
  SetColour(cr, col);
  cairo_fill(cr);
}

void Bolt(cairo_t* cr, double dx, double scale) {
  cairo_save(cr);
  cairo_translate(cr, dx, 0);
  cairo_scale(cr, scale, scale);
  cairo_move_to(cr, 1.5, -7);
  cairo_line_to(cr, -3.5, 1);
  cairo_line_to(cr, -0.2, 1);
  cairo_line_to(cr, -1.5, 7);
  cairo_line_to(cr, 3.5, -1);
  cairo_line_to(cr, 0.2, -1);
  cairo_close_path(cr);
  cairo_restore(cr);
  IconPath(cr, 0xFFF6A0);
}

void Arrow(cairo_t* cr, double angle, double len) {
  cairo_save(cr);
  cairo_rotate(cr, angle);
  cairo_move_to(cr, len, 0);
  cairo_line_to(cr, len - 4, -3.5);
  cairo_line_to(cr, len - 4, -1.3);
  cairo_line_to(cr, 0.5, -1.3);
  cairo_line_to(cr, 0.5, 1.3);
  cairo_line_to(cr, len - 4, 1.3);
  cairo_line_to(cr, len - 4, 3.5);
  cairo_close_path(cr);
  cairo_restore(cr);
  IconPath(cr, 0xFFFFFF);
}

void PowerIcon(cairo_t* cr, int item) {
  switch (item) {
    case 5: {  // bomb with "+"
      CirclePath(cr, -1.5, 1.5, 4.2);
      FillFlat(cr, 0x2A3A66, 1.2);
      cairo_move_to(cr, 1, -2);
      cairo_line_to(cr, 3, -4.5);
      Stroke(cr, 1.2, 0xFFB030);
      cairo_rectangle(cr, 3.2, -6.5, 5, 1.8);
      cairo_rectangle(cr, 4.8, -8.1, 1.8, 5);
      IconPath(cr, 0xFFFFFF);
      break;
    }
    case 6: {  // shield bubble
      CirclePath(cr, 0, 0, 6.5);
      SetColour(cr, 0xC8F8FF, 0.95);
      cairo_fill_preserve(cr);
      Stroke(cr, 1.2, kOutline);
      CirclePath(cr, -2.2, -2.4, 1.8);
      FillFlat(cr, 0xFFFFFF, 0);
      StarPath(cr, 3, 3, 2.4, 0.8, 4, 0);
      FillFlat(cr, 0x40C0F0, 0);
      break;
    }
    case 7:
    case 8:
    case 9: {  // bolt with 2, 3 or 4 pips
      Bolt(cr, -2.5, 0.85);
      const int pips = item - 5;
      for (int k = 0; k < pips; ++k) {
        CirclePath(cr, 5, -5.2 + k * 3.4 + (4 - pips) * 1.7, 1.3);
        FillFlat(cr, 0xFFFFFF, 0.8);
      }
      break;
    }
    case 10: {  // bolt with a long tail: range
      cairo_move_to(cr, -8, 3.5);
      cairo_line_to(cr, -1, 0.5);
      SetColour(cr, kOutline);
      cairo_set_line_width(cr, 3.4);
      cairo_stroke_preserve(cr);
      Stroke(cr, 1.4, 0xFFF6A0);
      Bolt(cr, 2.5, 0.85);
      break;
    }
    case 11: Arrow(cr, -M_PI / 2, 8); break;
    case 12:
      Arrow(cr, -M_PI / 2, 8);
      Arrow(cr, M_PI / 2, 8);
      break;
    default:
      for (int k = 0; k < 4; ++k) Arrow(cr, k * M_PI / 2, 8);
      break;
  }
}

uint32_t CoinColour(int item) {
  switch (item) {
    case 5: return 0xF08A30;
    case 6: return 0x38A8D8;
    case 7:
    case 8:
    case 9: return 0xE8B828;
    case 10: return 0x58B848;
    default: return 0x5870D8;
  }
}

void DrawLife(cairo_t* cr, int p) {
  DrawHeroFace(cr, 11, 12.5, 9.5, true);
  const double beat = 1.0 + 0.18 * std::sin(p * 2 * M_PI / 12);
  cairo_save(cr);
  cairo_translate(cr, 17.5, 17.5);
  cairo_scale(cr, beat, beat);
  cairo_move_to(cr, 0, 5);
  cairo_curve_to(cr, -6, 0.5, -4.5, -5, 0, -2);
  cairo_curve_to(cr, 4.5, -5, 6, 0.5, 0, 5);
  cairo_close_path(cr);
  cairo_restore(cr);
  FillShaded(cr, 0xF0344A, 17.5, 17.5, 5, 1.3);
  Highlight(cr, 15.8, 15.8, 1.4, 1, 0.9);
}

void DrawSparkle(cairo_t* cr, int p) {
  const double r[3] = {5, 7.5, 10};
  Glow(cr, 10.5, 10.5, r[p] + 1, 0x80F0FF, 0.9);
  StarPath(cr, 10.5, 10.5, r[p], r[p] * 0.28, 4, p * 0.2);
  FillFlat(cr, 0xD8FCFF, 0);
  CirclePath(cr, 10.5, 10.5, r[p] * 0.22 + 0.5);
  FillFlat(cr, 0xFFFFFF, 0);
}

}  // namespace

TItems MakeLevelPictures() {
  TItems out;
  out.push_back(Strip("L0_02", 16, 48, kKeyDark, [](cairo_t* cr, int p) { DrawDecoration(cr, (p / 2) % 4, p >= 8, p % 2); }));
  out.push_back(Strip("L1_01", 5, 48, kKeyDark, DrawPortal));
  out.push_back(Strip("L1_01(out)", 5, 48, kKeyDark, DrawExit));
  out.push_back(Strip("L1_02", 1, 24, kKeyDark, [](cairo_t* cr, int) { DrawDot(cr); }));
  out.push_back(Strip("L1_04", 12, 24, kKeyBlack, DrawKey));
  for (int item = 5; item <= 13; ++item) {
    char name[8];
    std::snprintf(name, sizeof name, "L1_%02d", item);
    out.push_back(Strip(name, 12, 24, kKeyBlack, [item](cairo_t* cr, int p) {
      Coin(cr, p, CoinColour(item), [item](cairo_t* c) { PowerIcon(c, item); });
    }));
  }
  out.push_back(Strip("L1_14", 12, 24, kKeyDark, DrawLife));
  {
    TCanvas c(63, 21);
    for (int p = 0; p < 3; ++p) {
      cairo_save(c.Cr());
      cairo_translate(c.Cr(), 21 * p, 0);
      DrawSparkle(c.Cr(), p);
      cairo_restore(c.Cr());
    }
    out.push_back(ToItem(c, "splash", 21, 21, kKeyBlack));
  }
  return out;
}

// ---- background themes ----

namespace {

struct TTheme {
  uint32_t Floor, FloorLine, Wall, WallDark, Brick, Mortar, Crack;
};

const TTheme kThemes[5] = {
    {0x4A4A52, 0x34343C, 0x8A8A96, 0x4A4A56, 0x8C6A5A, 0x4A4248, 0x1E1C24},  // grey dungeon stone
    {0x6A6450, 0x4A4436, 0x3E7A34, 0x24481E, 0x8A7A5A, 0x50563A, 0x1E2A14},  // garden hedge, flagstones
    {0x6A8CAC, 0x4A6C8C, 0xB0D8F0, 0x6A9AC0, 0x90B8D8, 0x5A80A8, 0x2A4A6A},  // ice cave
    {0x94683E, 0x74502C, 0xE8B870, 0x8A5A30, 0xD0905A, 0x7A5432, 0x4A2A14},  // desert sandstone
    {0x4A4844, 0x2A2826, 0xB08A3A, 0x6A4A1A, 0x7A6A5A, 0x3A3430, 0x2A1A08},  // brass machine works
};

// Speckle noise over the whole tile, wrapped so that tiles join.
void Speckle(cairo_t* cr, uint32_t seed, int n, uint32_t col, double alpha, double rmax) {
  TRand rnd(seed);
  for (int k = 0; k < n; ++k) {
    const double x = rnd.Range(0, 48), y = rnd.Range(0, 48), r = rnd.Range(0.5, rmax);
    const bool light = rnd.Next() & 1;
    SetColour(cr, light ? Lighter(col, 0.25) : Darker(col, 0.25), alpha);
    for (int ox = -48; ox <= 48; ox += 48)
      for (int oy = -48; oy <= 48; oy += 48) CirclePath(cr, x + ox, y + oy, r);
    cairo_fill(cr);
  }
}

void Bevel(cairo_t* cr, double x, double y, double w, double h, uint32_t base, double depth) {
  FillRect(cr, x, y, w, h, base);
  // Light top-left edges, dark bottom-right.
  cairo_move_to(cr, x, y + h);
  cairo_line_to(cr, x, y);
  cairo_line_to(cr, x + w, y);
  cairo_line_to(cr, x + w - depth, y + depth);
  cairo_line_to(cr, x + depth, y + depth);
  cairo_line_to(cr, x + depth, y + h - depth);
  cairo_close_path(cr);
  SetColour(cr, Lighter(base, 0.3));
  cairo_fill(cr);
  cairo_move_to(cr, x + w, y);
  cairo_line_to(cr, x + w, y + h);
  cairo_line_to(cr, x, y + h);
  cairo_line_to(cr, x + depth, y + h - depth);
  cairo_line_to(cr, x + w - depth, y + h - depth);
  cairo_line_to(cr, x + w - depth, y + depth);
  cairo_close_path(cr);
  SetColour(cr, Darker(base, 0.35));
  cairo_fill(cr);
}

void Cracks(cairo_t* cr, int stage, uint32_t col, uint32_t seed) {
  if (stage <= 0) return;
  TRand rnd(seed);
  for (int c = 0; c < stage * 2 - 1; ++c) {
    double x = rnd.Range(10, 38), y = rnd.Range(8, 20);
    cairo_move_to(cr, x, y);
    const int steps = 3 + stage;
    for (int s = 0; s < steps; ++s) {
      x += rnd.Range(-5, 5);
      y += rnd.Range(3, 6);
      cairo_line_to(cr, std::clamp(x, 5.0, 43.0), std::min(y, 43.0));
    }
  }
  SetColour(cr, Lighter(col, 0.5), 0.35);
  cairo_set_line_width(cr, 2.6);
  cairo_stroke_preserve(cr);
  Stroke(cr, 1.3, col);
}

// Four flagstones; on the second theme, grass in the joints.
void FloorFlagstones(cairo_t* cr, int theme) {
  const TTheme& t = kThemes[theme];
  for (int k = 0; k < 4; ++k) {
    const double x = (k % 2) * 24, y = (k / 2) * 24;
    RoundRect(cr, x + 1, y + 1, 22, 22, 3);
    cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x + 24, y + 24);
    const uint32_t base = Mix(t.Floor, k % 3 ? 0xFFFFFF : 0x000000, 0.05 * (k + 1));
    AddStop(g, 0, Lighter(base, 0.12));
    AddStop(g, 1, Darker(base, 0.12));
    FillWith(cr, g);
  }
  Speckle(cr, 11u + theme, 40, t.Floor, 0.35, 1.2);
  if (theme == 1) {  // grass in the joints
    TRand rnd(5);
    for (int k = 0; k < 14; ++k) {
      const bool vertical = k % 2;
      const double pos = rnd.Range(2, 46);
      const double x = vertical ? (k % 4 < 2 ? 24 : 0) : pos, y = vertical ? pos : (k % 4 < 2 ? 24 : 0);
      for (int ox = -48; ox <= 48; ox += 48) {
        cairo_move_to(cr, x + ox - 1.5, y + 1);
        cairo_line_to(cr, x + ox, y - 3);
        cairo_line_to(cr, x + ox + 1.5, y + 1);
      }
      Stroke(cr, 1.1, 0x5A9A3A);
    }
  }
}

// An ice sheet with frost streaks.
void FloorIce(cairo_t* cr, int theme) {
  const TTheme& t = kThemes[theme];
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 48, 48);
  AddStop(g, 0, Lighter(t.Floor, 0.12));
  AddStop(g, 0.5, t.Floor);
  AddStop(g, 1, Lighter(t.Floor, 0.08));
  cairo_rectangle(cr, 0, 0, 48, 48);
  FillWith(cr, g);
  TRand rnd(17);
  for (int k = 0; k < 5; ++k) {
    const double x = rnd.Range(0, 48), y = rnd.Range(0, 48), l = rnd.Range(6, 14);
    for (int ox = -48; ox <= 48; ox += 48) {
      cairo_move_to(cr, x + ox, y);
      cairo_line_to(cr, x + ox + l, y + l * 0.4);
    }
    Stroke(cr, 1, 0xE0F4FF, 0.45);
  }
  Speckle(cr, 19, 25, 0xC8E8FF, 0.3, 1.0);
}

// Sand with ripples.
void FloorSand(cairo_t* cr, int theme) {
  const TTheme& t = kThemes[theme];
  for (int k = 0; k < 6; ++k) {
    const double y = 4 + k * 8;
    cairo_move_to(cr, -2, y);
    for (double x = 0; x <= 50; x += 4) cairo_line_to(cr, x, y + 1.6 * std::sin(x * 2 * M_PI / 48 + k));
    Stroke(cr, 1.4, Darker(t.Floor, 0.15), 0.6);
  }
  Speckle(cr, 23, 50, t.Floor, 0.4, 0.9);
}

// A riveted metal deck plate.
void FloorDeck(cairo_t* cr, int theme) {
  const TTheme& t = kThemes[theme];
  Bevel(cr, 0, 0, 48, 48, t.Floor, 2);
  for (int k = 0; k < 6; ++k) {
    cairo_move_to(cr, 8 + k * 6.4, 8);
    cairo_line_to(cr, 8 + k * 6.4 - 3, 40);
  }
  Stroke(cr, 1.2, Darker(t.Floor, 0.3));
  for (double x : {5.0, 43.0})
    for (double y : {5.0, 43.0}) {
      CirclePath(cr, x, y, 1.8);
      FillShaded(cr, 0x9A9088, x, y, 1.8, 0.8);
    }
}

void DrawFloor(cairo_t* cr, int theme) {
  const TTheme& t = kThemes[theme];
  FillRect(cr, 0, 0, 48, 48, t.Floor);
  switch (theme) {
    case 0:
    case 1: FloorFlagstones(cr, theme); break;
    case 2: FloorIce(cr, theme); break;
    case 3: FloorSand(cr, theme); break;
    default: FloorDeck(cr, theme); break;
  }
  // Joint lines around the cell so the grid reads.
  cairo_rectangle(cr, 0.5, 0.5, 47, 47);
  Stroke(cr, 1, t.FloorLine, 0.5);
}

// A bevelled cell whose face, `inset` pixels in, shades from lighter to darker along
// the gradient `g` (released).
void ShadedPlate(cairo_t* cr, uint32_t base, double inset, cairo_pattern_t* g, double lighter, double darker) {
  Bevel(cr, 0, 0, 48, 48, base, inset);
  AddStop(g, 0, Lighter(base, lighter));
  AddStop(g, 1, Darker(base, darker));
  cairo_rectangle(cr, inset, inset, 48 - 2 * inset, 48 - 2 * inset);
  FillWith(cr, g);
}

// A hedge: a leafy block, thinning with the stages.
void SolidHedge(cairo_t* cr, int theme, int stage) {
  const TTheme& t = kThemes[theme];
  FillRect(cr, 0, 0, 48, 48, t.WallDark);
  TRand rnd(31 + static_cast<uint32_t>(stage));
  for (int k = 0; k < 70 - stage * 12; ++k) {
    const double x = rnd.Range(3, 45), y = rnd.Range(3, 45), r = rnd.Range(3, 5.5);
    const double shade = (x + y) / 96.0;
    CirclePath(cr, x, y, r);
    FillShaded(cr, Mix(Lighter(t.Wall, 0.25), Darker(t.Wall, 0.25), shade), x, y, r, 0);
  }
  for (int k = 0; k < stage * 3; ++k) {  // bare twigs
    const double x = rnd.Range(8, 40), y = rnd.Range(8, 40);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + rnd.Range(-6, 6), y + rnd.Range(-6, 6));
    Stroke(cr, 1.4, 0x6A4A2A);
  }
  cairo_rectangle(cr, 1, 1, 46, 46);
  Stroke(cr, 2, t.Crack, 0.7);
}

// A brass panel with rivets and a pipe.
void SolidBrass(cairo_t* cr, int theme, int stage) {
  const TTheme& t = kThemes[theme];
  ShadedPlate(cr, t.Wall, 4, cairo_pattern_create_linear(0, 4, 0, 44), 0.25, 0.2);
  for (double x : {8.0, 40.0})
    for (double y : {8.0, 40.0}) {
      CirclePath(cr, x, y, 2.2);
      FillShaded(cr, Lighter(t.Wall, 0.3), x, y, 2.2, 1);
    }
  RoundRect(cr, 4, 20, 40, 8, 3);
  FillShaded(cr, 0x8A6A4A, 24, 22, 20, 1.2);
  Cracks(cr, stage, t.Crack, 41);
}

// A stone, ice or sandstone block.
void SolidBlock(cairo_t* cr, int theme, int stage) {
  const TTheme& t = kThemes[theme];
  ShadedPlate(cr, t.Wall, 5, cairo_pattern_create_linear(5, 5, 43, 43), 0.15, 0.12);
  if (theme == 3) {  // sandstone strata
    for (int k = 0; k < 4; ++k) {
      cairo_move_to(cr, 5, 12 + k * 9);
      cairo_curve_to(cr, 18, 10 + k * 9, 30, 15 + k * 9, 43, 12 + k * 9);
    }
    Stroke(cr, 1.5, Darker(t.Wall, 0.2), 0.6);
  }
  if (theme == 2) Highlight(cr, 14, 12, 7, 3, 0.6);
  Speckle(cr, 51u + theme, 20, t.Wall, 0.3, 1.0);
  Cracks(cr, stage, t.Crack, 61u + static_cast<uint32_t>(theme));
  cairo_rectangle(cr, 0.5, 0.5, 47, 47);
  Stroke(cr, 1, kOutline, 0.8);
}

void DrawSolid(cairo_t* cr, int theme, int stage) {
  switch (theme) {
    case 1: SolidHedge(cr, theme, stage); break;
    case 4: SolidBrass(cr, theme, stage); break;
    default: SolidBlock(cr, theme, stage); break;
  }
}

void DrawBricks(cairo_t* cr, int theme, int stage) {
  const TTheme& t = kThemes[theme];
  FillRect(cr, 0, 0, 48, 48, t.Mortar);
  TRand rnd(71 + static_cast<uint32_t>(theme));
  for (int row = 0; row < 4; ++row) {
    const double y = row * 12;
    const double off = (row % 2) ? -12 : 0;
    for (int b = 0; b < 3; ++b) {
      const double x = off + b * 24;
      const uint32_t col = Mix(t.Brick, rnd.Next() & 1 ? 0xFFFFFF : 0x000000, rnd.Range(0, 0.12));
      const double x0 = std::max(x + 1, 1.0), x1 = std::min(x + 23, 47.0);
      Bevel(cr, x0, y + 1, x1 - x0, 10, col, 1.5);
    }
  }
  if (theme == 1) {  // moss on the bricks
    for (int k = 0; k < 10; ++k) {
      CirclePath(cr, rnd.Range(2, 46), rnd.Range(2, 46), rnd.Range(1.5, 3));
      SetColour(cr, 0x5A9A3A, 0.8);
      cairo_fill(cr);
    }
  }
  if (theme == 4) {
    for (int row = 0; row < 4; ++row)
      for (int b = 0; b < 2; ++b) {
        CirclePath(cr, 6 + b * 36 - (row % 2) * 0, row * 12 + 6, 1.2);
        FillFlat(cr, 0xB0A090, 0);
      }
  }
  if (stage >= 2) {
    // Crumbling: bricks knocked out, dark holes behind.
    const int holes[2][4] = {{1, 5, 8, -1}, {0, 2, 4, 6}};
    for (int h = 0; h < 4; ++h) {
      for (int sset = 0; sset <= stage - 2; ++sset) {
        const int b = holes[sset][h];
        if (b < 0) continue;
        const int row = b / 3, col = b % 3;
        const double x = ((row % 2) ? -12 : 0) + col * 24 + 2;
        RoundRect(cr, std::max(x, 1.0), row * 12 + 1.5, 20, 9, 2);
        SetColour(cr, Darker(t.Mortar, 0.6));
        cairo_fill(cr);
      }
    }
  }
  if (stage > 0) {
    Cracks(cr, std::min(stage + 1, 3), t.Crack, 81u + static_cast<uint32_t>(theme));
    // Chipped corners.
    for (int k = 0; k < 4; ++k) {
      const double x = rnd.Range(4, 44), y = rnd.Range(4, 44);
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + 4, y + 1);
      cairo_line_to(cr, x + 1, y + 4);
      cairo_close_path(cr);
      SetColour(cr, t.Mortar);
      cairo_fill(cr);
    }
  }
  cairo_rectangle(cr, 0.5, 0.5, 47, 47);
  Stroke(cr, 1, kOutline, 0.8);
}

}  // namespace

TItems MakeBackground(int theme) {
  TItems out;
  out.push_back(Strip("floor", 1, 48, std::nullopt, [theme](cairo_t* cr, int) { DrawFloor(cr, theme); }));
  out.push_back(Strip("wall", 3, 48, std::nullopt, [theme](cairo_t* cr, int p) { DrawSolid(cr, theme, p); }));
  out.push_back(Strip("bricks", 4, 48, std::nullopt, [theme](cairo_t* cr, int p) { DrawBricks(cr, theme, p); }));
  return out;
}

}  // namespace ag
