// Full-size screens: menu background and menu packs, help pages, summaries, intro,
// victory; the status panel and its digits; the art of the two small windows.
#include <cmath>
#include <functional>

#include "art.h"
#include "platform/bindings.h"

namespace ag {

namespace {

constexpr uint32_t kCream = 0xF4E6C0;
constexpr uint32_t kGoldTop = 0xFFE9A0;
constexpr uint32_t kGoldBottom = 0xD88A1C;
constexpr uint32_t kStoneTop = 0xE4E8F0;
constexpr uint32_t kStoneBottom = 0x8C96AC;

// ---- the maze seen from above ----

// A perfect maze on a grid of cells (odd coordinates), deterministic.
std::vector<std::vector<int>> MakeMaze(int cols, int rows, uint32_t seed) {
  std::vector<std::vector<int>> wall(rows, std::vector<int>(cols, 1));
  TRand rnd(seed);
  std::vector<std::pair<int, int>> stack{{1, 1}};
  wall[1][1] = 0;
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    int dirs[4] = {0, 1, 2, 3};
    for (int i = 3; i > 0; --i) std::swap(dirs[i], dirs[rnd.Next() % (i + 1)]);
    bool moved = false;
    for (int d : dirs) {
      const int dx = d == 0 ? 2 : d == 1 ? -2 : 0, dy = d == 2 ? 2 : d == 3 ? -2 : 0;
      const int nx = x + dx, ny = y + dy;
      if (nx <= 0 || ny <= 0 || nx >= cols - 1 || ny >= rows - 1 || !wall[ny][nx]) continue;
      wall[y + dy / 2][x + dx / 2] = 0;
      wall[ny][nx] = 0;
      stack.push_back({nx, ny});
      moved = true;
      break;
    }
    if (!moved) stack.pop_back();
  }
  // A few loops so it reads as a game maze, not a puzzle.
  for (int k = 0; k < cols * rows / 14; ++k) {
    const int x = 1 + static_cast<int>(rnd.Next() % (cols - 2)), y = 1 + static_cast<int>(rnd.Next() % (rows - 2));
    if ((x + y) % 2 == 1) wall[y][x] = 0;
  }
  return wall;
}

// Paints the maze with the real tiles of a theme at `cell` pixels per cell.
void PaintMaze(cairo_t* cr, const TItems& theme, const TItems& ilS, int cols, int rows, double cell, uint32_t seed,
               double ox, double oy) {
  const auto maze = MakeMaze(cols, rows, seed);
  TRand rnd(seed + 99);
  const double s = cell / 48.0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      const double px = ox + x * cell, py = oy + y * cell;
      if (maze[y][x]) {
        PaintPattern(cr, theme[1], static_cast<int>(rnd.Next() % 3), px, py, s);
      } else {
        PaintPattern(cr, theme[0], 0, px, py, s);
        const uint32_t r = rnd.Next() % 100;
        if (r < 40) PaintPattern(cr, ilS[3], 0, px + 12 * s, py + 12 * s, s);
        else if (r < 44) PaintPattern(cr, ilS[0], static_cast<int>(rnd.Next() % 16), px, py, s);
        else if (r < 46) PaintPattern(cr, ilS[4], 0, px + 12 * s, py + 12 * s, s);
      }
    }
}

void FillBlack(cairo_t* cr, int w, int h) {
  FillRect(cr, 0, 0, w, h, 0x000000);
}

void Dim(cairo_t* cr, int w, int h, double alpha) {
  FillRect(cr, 0, 0, w, h, 0x06040C, alpha);
  cairo_pattern_t* v = cairo_pattern_create_radial(w / 2.0, h / 2.0, h * 0.3, w / 2.0, h / 2.0, w * 0.65);
  AddStop(v, 0, 0x000000, 0);
  AddStop(v, 1, 0x000000, 0.65);
  cairo_set_source(cr, v);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(v);
}

// A picture item cut from a background: each pattern k shows the background at
// `at(k)` with `draw(cr, k)` painted over it. Opaque, so glows and soft edges survive.
zv::TImageItem OverBackground(const TCanvas& bg, const std::string& name, int w, int h, int n,
                              const std::function<std::pair<int, int>(int)>& at,
                              const std::function<void(cairo_t*, int)>& draw, int perRow = 1) {
  const int cols = std::min(n, perRow), rows = (n + perRow - 1) / perRow;
  TCanvas c(w * cols, h * rows);
  for (int k = 0; k < n; ++k) {
    const int cx = (k % perRow) * w, cy = (k / perRow) * h;
    const auto [x, y] = at(k);
    PaintCanvas(c.Cr(), bg, x, y, w, h, cx, cy);
    cairo_save(c.Cr());
    cairo_rectangle(c.Cr(), cx, cy, w, h);
    cairo_clip(c.Cr());
    cairo_translate(c.Cr(), cx, cy);
    draw(c.Cr(), k);
    cairo_restore(c.Cr());
  }
  return ToItem(c, name, n > 1 ? w : 0, n > 1 ? h : 0, std::nullopt);
}

zv::TImageItem Whole(const TCanvas& c, const std::string& name) { return ToItem(c, name, 0, 0, std::nullopt); }

// The largest size up to `size` at which `text` fits in `maxW` pixels.
double FitSize(cairo_t* cr, TFont font, const std::string& text, double maxW, double size) {
  for (; size > 8; size -= 1) {
    UseFont(cr, font, size);
    if (TextWidth(cr, text) <= maxW) break;
  }
  return size;
}

void Entry(cairo_t* cr, const std::string& text, double w, double h, bool lit) {
  if (lit) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w * 0.55, h * 0.62);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    AddStop(g, 0, 0xFFB040, 0.55);
    AddStop(g, 0.6, 0xE06A10, 0.25);
    AddStop(g, 1, 0xE06A10, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
  }
  const double size = FitSize(cr, fnSerifBold, text, w - 14, 29);
  CarvedText(cr, w / 2, h / 2 + size / 3, text, 1, lit ? 0xFFF4C0 : kStoneTop, lit ? 0xF0A020 : kStoneBottom, size);
}

void Hint(cairo_t* cr, double x, double y, const std::string& text, double size = 19) {
  UseFont(cr, fnLibSansBold, size);
  cairo_new_path(cr);
  TextPath(cr, x, y, text);
  Stroke(cr, 3.5, 0x000000, 0.8);
  SetColour(cr, kCream);
  Text(cr, x, y, text);
}

void Title(cairo_t* cr, double x, double y, const std::string& text, double size, int align = 1, double maxW = 600) {
  size = FitSize(cr, fnSerifBold, text, maxW, size);
  CarvedText(cr, x, y, text, align, kGoldTop, kGoldBottom, size);
}

// A dark framed panel for help pages and captions.
void Panel(cairo_t* cr, double x, double y, double w, double h, double alpha = 0.82) {
  RoundRect(cr, x, y, w, h, 12);
  SetColour(cr, 0x121022, alpha);
  cairo_fill_preserve(cr);
  Stroke(cr, 2.5, 0xB08A40);
  RoundRect(cr, x + 4, y + 4, w - 8, h - 8, 9);
  Stroke(cr, 1, 0x5A4A30, 0.9);
}

void Body(cairo_t* cr, double x, double y, const std::string& text, double size = 16, uint32_t col = 0xE8E4F0,
          TFont font = fnLibSans) {
  UseFont(cr, font, size);
  SetColour(cr, col);
  Text(cr, x, y, text);
}

// ---- sky and landscape pieces for the story pictures ----

void Sky(cairo_t* cr, uint32_t top, uint32_t mid, uint32_t horizon, double horizonY) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, horizonY);
  AddStop(g, 0, top);
  AddStop(g, 0.6, mid);
  AddStop(g, 1, horizon);
  cairo_rectangle(cr, 0, 0, 640, 480);
  FillWith(cr, g);
}

void Stars(cairo_t* cr, uint32_t seed, int n, double maxY) {
  TRand rnd(seed);
  for (int k = 0; k < n; ++k) {
    const double x = rnd.Range(0, 640), y = rnd.Range(0, maxY), r = rnd.Range(0.5, 1.6);
    SetColour(cr, 0xFFFFF0, rnd.Range(0.4, 1));
    CirclePath(cr, x, y, r);
    cairo_fill(cr);
  }
}

void Hills(cairo_t* cr, double base, double amp, double freq, double phase, uint32_t col) {
  cairo_move_to(cr, 0, 480);
  for (double x = 0; x <= 640; x += 8)
    cairo_line_to(cr, x, base - amp * (0.6 * std::sin(x * freq + phase) + 0.4 * std::sin(x * freq * 2.3 + phase * 1.7)));
  cairo_line_to(cr, 640, 480);
  cairo_close_path(cr);
  SetColour(cr, col);
  cairo_fill(cr);
}

void House(cairo_t* cr, double x, double base, double w, double h, uint32_t wall, bool lit) {
  cairo_rectangle(cr, x, base - h, w, h);
  FillFlat(cr, wall, 2);
  cairo_move_to(cr, x - 5, base - h);
  cairo_line_to(cr, x + w / 2, base - h - w * 0.55);
  cairo_line_to(cr, x + w + 5, base - h);
  cairo_close_path(cr);
  FillFlat(cr, Darker(wall, 0.35), 2);
  const double ww = w * 0.22;
  for (int k = 0; k < 2; ++k) {
    const double wx = x + w * (k ? 0.62 : 0.16), wy = base - h * 0.68;
    if (lit) Glow(cr, wx + ww / 2, wy + ww / 2, ww * 2.2, 0xFFC040, 0.6);
    cairo_rectangle(cr, wx, wy, ww, ww);
    FillFlat(cr, lit ? 0xFFD868 : 0x2A2430, 1.2);
  }
  cairo_rectangle(cr, x + w * 0.4, base - h * 0.45, w * 0.2, h * 0.45);
  FillFlat(cr, 0x4A3020, 1.2);
}

void Village(cairo_t* cr, double base, bool lit) {
  const double xs[7] = {30, 110, 175, 410, 470, 545, 590};
  const double ws[7] = {60, 50, 66, 56, 52, 44, 40};
  const double hs[7] = {46, 60, 40, 52, 44, 58, 36};
  const uint32_t cols[7] = {0x6A4A5A, 0x5A5070, 0x7A5A4A, 0x5A4A6A, 0x6A5A4A, 0x4A4A6A, 0x6A4A4A};
  for (int k = 0; k < 7; ++k) House(cr, xs[k], base + (k % 3) * 4, ws[k], hs[k], lit ? Lighter(cols[k], 0.15) : cols[k], lit);
}

// The key-shaped gate: an arch whose keystone is a great key.
void KeyGate(cairo_t* cr, double cx, double base, double scale, bool glowing) {
  if (glowing) Glow(cr, cx, base - 120 * scale, 150 * scale, 0xFFD060, 0.55);
  cairo_save(cr);
  cairo_translate(cr, cx, base);
  cairo_scale(cr, scale, scale);
  // Pillars and arch.
  cairo_new_path(cr);
  cairo_move_to(cr, -70, 0);
  cairo_line_to(cr, -70, -90);
  cairo_arc(cr, 0, -90, 70, M_PI, 2 * M_PI);
  cairo_line_to(cr, 70, 0);
  cairo_line_to(cr, 48, 0);
  cairo_line_to(cr, 48, -90);
  cairo_arc_negative(cr, 0, -90, 48, 2 * M_PI, M_PI);
  cairo_line_to(cr, -48, 0);
  cairo_close_path(cr);
  FillShaded(cr, 0x8A7A8A, -20, -120, 90, 3);
  // The key above the arch.
  cairo_new_path(cr);
  cairo_arc(cr, 0, -190, 24, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, 0, -190, 11, 2 * M_PI, 0);
  cairo_rectangle(cr, -6, -168, 12, 60);
  cairo_rectangle(cr, 6, -130, 16, 8);
  cairo_rectangle(cr, 6, -116, 11, 8);
  FillShaded(cr, glowing ? 0xFFD040 : 0x6A5A3A, -5, -170, 60, 3);
  cairo_restore(cr);
}

void Caption(cairo_t* cr, const std::string& a, const std::string& b) {
  cairo_rectangle(cr, 0, 418, 640, 62);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 418, 0, 480);
  AddStop(g, 0, 0x000000, 0.0);
  AddStop(g, 0.3, 0x000000, 0.7);
  AddStop(g, 1, 0x000000, 0.85);
  FillWith(cr, g);
  UseFont(cr, fnSerifBold, 18);
  SetColour(cr, kCream);
  Text(cr, 320, 446, a, 1);
  UseFont(cr, fnLibSans, 16);
  SetColour(cr, 0xC8C0D8);
  Text(cr, 320, 468, b, 1);
}

void Actor(cairo_t* cr, double x, double y, double scale, const std::function<void(cairo_t*)>& draw) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  draw(cr);
  cairo_restore(cr);
}

// The outline of a small key at (x, y), turned by `angle`, as the current path.
void SmallKeyPath(cairo_t* cr, double x, double y, double s, double angle) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_scale(cr, s, s);
  cairo_new_path(cr);
  cairo_arc(cr, -6, 0, 5, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, -6, 0, 2.2, 2 * M_PI, 0);
  cairo_rectangle(cr, -1.5, -1.7, 12, 3.4);
  cairo_rectangle(cr, 6.5, 1, 2.2, 3.5);
  cairo_rectangle(cr, 9.5, 1, 2, 2.5);
  cairo_restore(cr);
}

// The glow is filled together with the key's outline, so the key carries it too.
void SmallKey(cairo_t* cr, double x, double y, double s, double angle) {
  SmallKeyPath(cr, x, y, s, angle);
  Glow(cr, x, y, 14 * s, 0xFFD040, 0.5);
  SmallKeyPath(cr, x, y, s, angle);
  FillShaded(cr, 0xF8C830, x, y, 10 * s, 1.5);
}

void ExitDoor(cairo_t* cr, double cx, double cy, double r, double open) {
  // Stone ring with a round door of two leaves and five keyholes.
  Glow(cr, cx, cy, r * 1.6, open > 0 ? 0xFFD060 : 0x4060A0, open > 0 ? 0.8 : 0.35);
  CirclePath(cr, cx, cy, r + 22);
  FillShaded(cr, 0x7A7488, cx, cy, r + 22, 3);
  for (int k = 0; k < 16; ++k) {
    const double a = k * M_PI / 8;
    cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    cairo_line_to(cr, cx + (r + 22) * std::cos(a), cy + (r + 22) * std::sin(a));
  }
  Stroke(cr, 2, 0x3A3444);
  CirclePath(cr, cx, cy, r);
  if (open > 0) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    AddStop(g, 0, 0xFFFFF4);
    AddStop(g, 0.6, 0xFFE080);
    AddStop(g, 1, 0xE89028);
    FillWith(cr, g);
  } else {
    FillFlat(cr, 0x0C0A12, 0);
  }
  const double gap = open * r * 0.8;
  for (int side = -1; side <= 1; side += 2) {
    cairo_save(cr);
    CirclePath(cr, cx, cy, r);
    cairo_clip(cr);
    const double x0 = side < 0 ? cx - r - gap : cx + gap;
    cairo_rectangle(cr, x0, cy - r, r, 2 * r);
    FillShaded(cr, 0x6A4A30, x0 + r / 2, cy - r / 3, r, 3);
    for (int b = 0; b < 4; ++b) {
      cairo_move_to(cr, x0 + 6, cy - r + (b + 1) * r * 0.4);
      cairo_line_to(cr, x0 + r - 6, cy - r + (b + 1) * r * 0.4);
    }
    Stroke(cr, 3, 0x3A2818);
    cairo_restore(cr);
  }
  if (open == 0) {
    for (int k = 0; k < 5; ++k) {
      const double a = -M_PI / 2 + (k - 2) * 0.55;
      const double kx = cx + r * 0.55 * std::cos(a), ky = cy + r * 0.55 * std::sin(a) + r * 0.25;
      CirclePath(cr, kx, ky - 5, 6);
      cairo_move_to(cr, kx - 3.5, ky - 2);
      cairo_line_to(cr, kx + 3.5, ky - 2);
      cairo_line_to(cr, kx + 5, ky + 12);
      cairo_line_to(cr, kx - 5, ky + 12);
      cairo_close_path(cr);
      FillFlat(cr, 0x0A0810, 1.5);
    }
  }
  CirclePath(cr, cx, cy, r);
  Stroke(cr, 3, kOutline);
}

void StoneWall(cairo_t* cr, const TItems& theme, double y0, double y1) {
  for (double y = y0; y < y1; y += 48)
    for (double x = 0; x < 640; x += 48) PaintPattern(cr, theme[1], static_cast<int>(x / 48 + y / 48) % 3, x, y);
}

void Torch(cairo_t* cr, double x, double y) {
  Glow(cr, x, y - 14, 70, 0xFFA040, 0.55);
  cairo_rectangle(cr, x - 4, y - 6, 8, 34);
  FillFlat(cr, 0x5A3A20, 2);
  cairo_move_to(cr, x, y - 34);
  cairo_curve_to(cr, x + 12, y - 18, x + 8, y - 6, x, y - 4);
  cairo_curve_to(cr, x - 8, y - 6, x - 12, y - 18, x, y - 34);
  FillShaded(cr, 0xFF9A20, x, y - 16, 12, 2);
  CirclePath(cr, x, y - 12, 4);
  FillFlat(cr, 0xFFF0A0, 0);
}

void Emblem(cairo_t* cr, double ox, double oy) {
  Glow(cr, ox + 28, oy + 30, 30, 0xFFD060, 0.35);
  DrawHeroFace(cr, ox + 28, oy + 32, 24, true);
}

void Wordmark(cairo_t* cr, double x, double y) { Title(cr, x, y, "ZELVORN", 46, 0, 188); }

// The menu's background: a dimmed maze of the second theme.
void PaintMenuBackground(const TCanvas& clean, const TItems& ilS, const std::vector<TItems>& themes) {
  cairo_t* cr = clean.Cr();
  FillBlack(cr, 640, 480);
  PaintMaze(cr, themes[1], ilS, 21, 15, 32, 7, -16, 0);
  Dim(cr, 640, 480, 0.5);
}

// m00-m02: the menu background with the emblem, the main menu and the help menu.
void AddMenus(TScreenSet& out, const TCanvas& clean) {
  TCanvas m00(640, 480);
  PaintCanvas(m00.Cr(), clean, 0, 0, 640, 480, 0, 0);
  Emblem(m00.Cr(), 188, 32);
  Wordmark(m00.Cr(), 258, 80);
  out.Packs.push_back({"m00", {Whole(m00, "m00")}});

  // m01: main menu
  {
    TItems p;
    p.push_back(OverBackground(clean, "title", 200, 64, 1, [](int) { return std::pair{254, 28}; },
                               [&](cairo_t* cr, int) { Wordmark(cr, 4, 52); }));
    p.push_back(OverBackground(clean, "emblem", 60, 64, 1, [](int) { return std::pair{188, 32}; },
                               [&](cairo_t* cr, int) { Emblem(cr, 0, 0); }));
    const char* entries[5] = {"New game", "Continue", "Top ten", "Help", "Quit"};
    for (int lit = 0; lit < 2; ++lit)
      p.push_back(OverBackground(clean, lit ? "entries_lit" : "entries", 232, 44, 5,
                                 [](int k) { return std::pair{204, 124 + 48 * k}; },
                                 [&, lit](cairo_t* cr, int k) { Entry(cr, entries[k], 232, 44, lit); }));
    p.push_back(OverBackground(clean, "resume", 570, 36, 1, [](int) { return std::pair{35, 434}; },
                               [](cairo_t* cr, int) { Hint(cr, 0, 26, "Esc - back to the game"); }));
    out.Packs.push_back({"m01", std::move(p)});
  }

  // m02: help menu
  {
    TItems p;
    const char* entries[6] = {"Controls", "Items and scoring", "Monsters", "Replay the intro", "Games page", "Back"};
    for (int lit = 0; lit < 2; ++lit)
      p.push_back(OverBackground(clean, lit ? "entries_lit" : "entries", 264, 44, 6,
                                 [](int k) { return std::pair{188, 100 + 48 * k}; },
                                 [&, lit](cairo_t* cr, int k) { Entry(cr, entries[k], 264, 44, lit); }));
    p.push_back(OverBackground(clean, "title", 386, 64, 1, [](int) { return std::pair{254, 28}; },
                               [](cairo_t* cr, int) { Title(cr, 4, 52, "HELP", 46, 0); }));
    out.Packs.push_back({"m02", std::move(p)});
  }
}

zv::TImageItem HelpPage(const TCanvas& clean, const std::string& title, const std::function<void(cairo_t*)>& body) {
  TCanvas c(640, 480);
  cairo_t* cr = c.Cr();
  PaintCanvas(cr, clean, 0, 0, 640, 480, 0, 0);
  Panel(cr, 16, 12, 608, 456);
  Title(cr, 320, 56, title, 34);
  body(cr);
  UseFont(cr, fnLibSans, 14);
  SetColour(cr, 0xA8A0B8);
  Text(cr, 320, 446, "Enter or Esc - back to the help menu", 1);
  return Whole(c, "page");
}

double KeyCap(cairo_t* cr, double x, double y, const std::string& k) {
  UseFont(cr, fnLibSansBold, 14);
  const double w = std::max(24.0, TextWidth(cr, k) + 14);
  RoundRect(cr, x, y - 16, w, 22, 4);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y - 16, 0, y + 6);
  AddStop(g, 0, 0xF0ECF8);
  AddStop(g, 1, 0xA8A4B8);
  FillWith(cr, g, true);
  Stroke(cr, 1.5, kOutline);
  SetColour(cr, 0x1C1830);
  Text(cr, x + w / 2, y, k, 1);
  return w;
}

// ---- m03-m05: the help pages ----

// A row of a key table: its key caps, then what they do.
struct TKeyRow {
  std::vector<std::string> Keys;
  std::string What;
};

// The descriptions are the ones the game lists when the player has keys of his own.
std::string ActionText(zv::TAction a) { return std::string(zv::ActionInfo(a).Label); }

// The keys are the default bindings' (platform/bindings.cpp), as the README's table.
std::vector<std::string> DefaultCaps(std::initializer_list<zv::TAction> moves, size_t which) {
  std::vector<std::string> caps;
  for (zv::TAction a : moves) caps.push_back(zv::DefaultKeyCap(a, which));
  return caps;
}

std::vector<std::string> Cap(zv::TAction a) { return std::vector<std::string>{zv::DefaultKeyCap(a)}; }

// An arrow key's cap is its arrow.
std::vector<std::string> ArrowCaps(std::initializer_list<zv::TAction> moves) {
  std::vector<std::string> caps = DefaultCaps(moves, 0);
  for (std::string& c : caps)
    c = c == "Left" ? "\xE2\x86\x90" : c == "Up" ? "\xE2\x86\x91" : c == "Right" ? "\xE2\x86\x92" : "\xE2\x86\x93";
  return caps;
}

std::vector<TKeyRow> KeyboardRows() {
  using enum zv::TAction;
  return {
      {ArrowCaps({acLeft, acUp, acRight, acDown}), "move"},
      {DefaultCaps({acLeft, acUp, acRight, acDown}, 2), "the same on the numeric pad"},
      {DefaultCaps({acLeft, acDown, acUp, acRight}, 1), "move: \xE2\x86\x90 \xE2\x86\x93 \xE2\x86\x91 \xE2\x86\x92"},
      {Cap(acFire), ActionText(acFire)},
      {Cap(acBomb), ActionText(acBomb)},
      {Cap(acHold), ActionText(acHold)},
      {Cap(acMenu), "menu (" + Cap(acMenu)[0] + " again resumes)"},
      {Cap(acHelp), "this help"},
      {Cap(acSave), ActionText(acSave)},
      {Cap(acContinue), ActionText(acContinue)},
      {Cap(acSound), ActionText(acSound)},
      {Cap(acDisplay), "full screen or window"},
      {Cap(acScale), ActionText(acScale)},
      {{Cap(acMusicDown)[0], Cap(acMusicUp)[0]}, "music quieter, louder"},
      {{Cap(acSoundDown)[0], Cap(acSoundUp)[0]}, "sounds quieter, louder"},
  };
}

std::vector<TKeyRow> PadRows() {
  using enum zv::TAction;
  auto button = [](zv::TAction a) { return std::vector<std::string>{zv::DefaultPadCap(a)}; };
  return {{{"D-pad"}, "or stick: move"},
          {button(acFire), "fire"},
          {button(acBomb), "bomb"},
          {button(acHold), "hold"},
          {button(acEnter), "= " + Cap(acEnter)[0]},
          {button(acMenu), "= " + Cap(acMenu)[0]},
          {button(acSave), "= " + Cap(acSave)[0] + " (save)"},
          {{button(acMusicDown)[0], button(acMusicUp)[0]}, "music - +"},
          {{button(acSoundDown)[0], button(acSoundUp)[0]}, "sounds - +"}};
}

// A key table from (left, 122) down, `step` pixels a row: the caps, then the text
// `gap` pixels after them and no further left than `textLeft`.
void KeyTable(cairo_t* cr, const std::vector<TKeyRow>& rows, double left, double gap, double textLeft,
              double step) {
  double y = 122;
  for (const TKeyRow& r : rows) {
    double x = left;
    for (const std::string& k : r.Keys) x += KeyCap(cr, x, y, k) + 4;
    Body(cr, std::max(x + gap, textLeft), y, r.What, 15);
    y += step;
  }
}

void ControlsPage(cairo_t* cr, const TItems& ilP) {
  Body(cr, 40, 96, "Keyboard", 19, kGoldTop, fnLibSansBold);
  KeyTable(cr, KeyboardRows(), 40, 6, 150, 21);
  Body(cr, 388, 96, "Gamepad", 19, kGoldTop, fnLibSansBold);
  KeyTable(cr, PadRows(), 388, 4, 0, 19);
  // Kept above y 420, so the player's own keys, listed over the page, hide all of it.
  Body(cr, 388, 296, "Name: d-pad picks letters", 14);
  // Zel in his four directions, and what he fires.
  for (int d = 0; d < 4; ++d) PaintPattern(cr, ilP[1 + d], 0, 388 + d * 54, 300);
  Body(cr, 388, 364, "Zel walks cell by cell; a held", 14);
  Body(cr, 388, 382, "direction turns at the next corner.", 14);
  PaintPattern(cr, ilP[5], 2, 388, 386);
  PaintPattern(cr, ilP[7], 3, 440, 386);
  Body(cr, 492, 412, "bomb and shot", 14);
}

void ItemsPage(cairo_t* cr, const TItems& ilS) {
  struct TLine { int List, Item, Pattern; std::string Text; };
  const std::vector<TLine> lines = {
      {0, 3, 0, "Dot: 1 point and 1 bullet"},
      {0, 4, 0, "Key: take them all to open the exit"},
      {0, 5, 0, "Bigger blasts: bombs reach 1 cell further"},
      {0, 6, 0, "Shield: 5 seconds untouchable"},
      {0, 7, 0, "Gun power 2, 3 or 4 (next volley)"},
      {0, 10, 0, "Range: shots fly further"},
      {0, 11, 0, "Fire forward (next volley)"},
      {0, 12, 0, "Fire forward and back (next volley)"},
      {0, 13, 0, "Fire in all four ways (next volley)"},
      {0, 14, 0, "Extra life"},
  };
  // Rows close enough that the scoring box fits under them, clear of the footer.
  double y = 80;
  for (const TLine& l : lines) {
    PaintPattern(cr, ilS[l.Item], l.Pattern, 44, y);
    if (l.Item == 7) {
      PaintPattern(cr, ilS[8], 0, 70, y);
      PaintPattern(cr, ilS[9], 0, 96, y);
    }
    Body(cr, 130, y + 18, l.Text, 15);
    y += 29;
  }
  PaintPattern(cr, ilS[1], 0, 420, 84);
  Body(cr, 476, 106, "entrance", 15);
  PaintPattern(cr, ilS[2], 4, 420, 136);
  Body(cr, 476, 152, "exit, closed", 15);
  PaintPattern(cr, ilS[2], 1, 420, 188);
  Body(cr, 476, 204, "exit, open", 15);
  Panel(cr, 40, 372, 560, 54, 0.6);
  Body(cr, 56, 393, "Points: 1 per dot, 20 per machine broken.", 15, kCream, fnLibSansBold);
  Body(cr, 56, 415, "A bomb costs 2 bullets; a volley costs its gun power.", 15, kCream, fnLibSansBold);
  Body(cr, 420, 268, "Bullets are the dots you hold.", 14);
  Body(cr, 420, 288, "Spend them well: what is left", 14);
  Body(cr, 420, 308, "counts for the level score.", 14);
}

void MonstersPage(cairo_t* cr, const TItems& ilP) {
  struct TLine { int Item, Pattern; std::string Name, Text; };
  const std::vector<TLine> lines = {
      {19, 0, "Rust roller", "rolls the halls; anything breaks it"},
      {21, 0, "Steel roller", "shots bounce off; bomb it"},
      {23, 0, "Gold roller", "only a touch breaks it: shield first"},
      {11, 0, "Green shooter", "fires ahead; anything breaks it"},
      {26, 0, "Violet shooter", "armoured: bombs only"},
      {35, 0, "Gold shooter", "only a touch breaks it: shield first"},
      {16, 2, "Swarm", "bursts into shots when it is hit"},
      {14, 0, "Mine", "leaves a bomb when destroyed"},
      {38, 2, "Hidden bomb layer", "drops gold bombs, cannot be hurt"},
      {40, 2, "Hidden turret", "fires four ways, cannot be hurt"},
  };
  double y = 74;
  for (size_t k = 0; k < lines.size(); ++k) {
    const TLine& l = lines[k];
    const double x = k < 5 ? 36 : 330;
    const double yy = y + (k % 5) * 62;
    PaintPattern(cr, ilP[l.Item], l.Pattern, x, yy);
    Body(cr, x + 56, yy + 20, l.Name, 16, kGoldTop, fnLibSansBold);
    Body(cr, x + 56, yy + 40, l.Text, 14);
  }
  UseFont(cr, fnLibSans, 15);
  SetColour(cr, kCream);
  Text(cr, 320, 398, "Every machine broken scores 20 points.", 1);
  Text(cr, 320, 418, "A touch without a shield costs a life, even one that breaks it.", 1);
}

void AddHelpPages(TScreenSet& out, const TCanvas& clean, const TItems& ilS, const TItems& ilP) {
  out.Packs.push_back({"m03", {HelpPage(clean, "Controls", [&](cairo_t* cr) { ControlsPage(cr, ilP); })}});
  out.Packs.push_back({"m04", {HelpPage(clean, "Items and scoring", [&](cairo_t* cr) { ItemsPage(cr, ilS); })}});
  out.Packs.push_back({"m05", {HelpPage(clean, "Monsters", [&](cairo_t* cr) { MonstersPage(cr, ilP); })}});
}

// m06: the level summary and game over.
void AddSummaries(TScreenSet& out, const TCanvas& clean) {
  {
    TItems p;
    const uint32_t rowTop[5] = {0xFFF4A0, 0xFFC890, 0xC8E0FF, 0xC8FFB0, 0xFFE890};
    const uint32_t rowBottom[5] = {0xE8B020, 0xE06A20, 0x5A8AE0, 0x40B040, 0xE09010};
    for (int r = 0; r < 5; ++r)
      p.push_back(OverBackground(clean, "digits" + std::to_string(r), 28, 40, 66,
                                 [r](int k) { return std::pair{438 + 28 * (k / 11), 102 + 44 * r}; },
                                 [&, r](cairo_t* cr, int k) {
                                   const int d = k % 11;
                                   const std::string s = d == 10 ? "-" : std::string(1, static_cast<char>('0' + d));
                                   UseFont(cr, fnSansBold, 31);
                                   CarvedText(cr, 14, 33, s, 1, rowTop[r], rowBottom[r], 31);
                                 },
                                 11));
    const char* labels[5] = {"Dots eaten", "Dots spent", "Machines broken", "Level score", "Total score"};
    p.push_back(OverBackground(clean, "labels", 390, 40, 5, [](int r) { return std::pair{40, 100 + 44 * r}; },
                               [&](cairo_t* cr, int r) {
                                 UseFont(cr, fnSerifBold, 27);
                                 CarvedText(cr, 4, 31, labels[r], 0, kStoneTop, kStoneBottom, 27);
                                 // A dotted leader towards the number.
                                 UseFont(cr, fnSerifBold, 27);
                                 const double x0 = 14 + TextWidth(cr, labels[r]);
                                 for (double x = x0; x < 384; x += 9) {
                                   CirclePath(cr, x, 27, 1.4);
                                   FillFlat(cr, 0x8C86A0, 0);
                                 }
                               }));
    p.push_back(OverBackground(clean, "title_level", 420, 64, 1, [](int) { return std::pair{110, 30}; },
                               [](cairo_t* cr, int) { Title(cr, 210, 50, "LEVEL COMPLETE", 42, 1, 404); }));
    p.push_back(OverBackground(clean, "title_over", 276, 64, 1, [](int) { return std::pair{182, 30}; },
                               [](cairo_t* cr, int) { Title(cr, 138, 50, "GAME OVER", 42, 1, 262); }));
    const char* hints[2] = {"F2 - save and continue later", "Enter - go on"};
    p.push_back(OverBackground(clean, "hints", 572, 30, 2,
                               [](int k) { return std::pair{34, 404 + 30 * k}; },
                               [&](cairo_t* cr, int k) { Hint(cr, 0, 22, hints[k]); }));
    out.Packs.push_back({"m06", std::move(p)});
  }
}

// m07: the victory picture.
void AddVictory(TScreenSet& out) {
  {
    TCanvas c(640, 480);
    cairo_t* cr = c.Cr();
    Sky(cr, 0x1A2A6A, 0x6A5AA0, 0xFFB870, 300);
    Stars(cr, 3, 40, 160);
    Hills(cr, 330, 18, 0.012, 1, 0x3A3050);
    Village(cr, 350, true);
    KeyGate(cr, 320, 350, 0.8, true);
    FillRect(cr, 0, 350, 640, 130, 0x2A2038);
    ExitDoor(cr, 320, 410, 46, 1.0);
    Actor(cr, 296, 386, 1.0, [](cairo_t* c2) { DrawHero(c2, 0); });
    for (int k = 0; k < 5; ++k) SmallKey(cr, 150 + k * 85, 200 + (k % 2) * 16, 1.6, -0.5 + k * 0.25);
    Title(cr, 320, 92, "ALL KEYS RETURNED", 46, 1, 580);
    Hint(cr, 34, 456, "Enter - go on");
    out.Packs.push_back({"m07", {Whole(c, "victory")}});
  }
}

// ---- i00-i04: the two titles on black, then the story ----

TItems IntroTitles() {
  TCanvas t1(609, 69), t2(139, 49);
  FillBlack(t1.Cr(), 609, 69);
  Glow(t1.Cr(), 304, 36, 200, 0xFFA030, 0.18);
  UseFont(t1.Cr(), fnSerifBold, 60);
  Title(t1.Cr(), 304, 58, "ZELVORN", 60);
  FillBlack(t2.Cr(), 139, 49);
  UseFont(t2.Cr(), fnLibSerifBold, 19);
  SetColour(t2.Cr(), 0xD8D0E8);
  Text(t2.Cr(), 69.5, 31, "the maze of keys", 1);
  return {Whole(t1, "title"), Whole(t2, "subtitle")};
}

// i01: the village under its gate at dusk.
zv::TImageItem StoryVillage() {
  TCanvas c(640, 480);
  cairo_t* cr = c.Cr();
  Sky(cr, 0x141C48, 0x5A3A7A, 0xF08A50, 330);
  Stars(cr, 1, 70, 180);
  CirclePath(cr, 520, 90, 26);
  FillFlat(cr, 0xFFF0D0, 0);
  Hills(cr, 330, 26, 0.01, 0, 0x3A2A4A);
  KeyGate(cr, 320, 372, 1.0, true);
  Village(cr, 380, true);
  FillRect(cr, 0, 380, 640, 100, 0x241A30);
  Caption(cr, "Above the village of Zelvorn hung the keys of its gate.", "They glowed every night at dusk.");
  return Whole(c, "village");
}

// i02: the machines carrying the keys off to the cave.
zv::TImageItem StoryMachines() {
  TCanvas c(640, 480);
  cairo_t* cr = c.Cr();
  Sky(cr, 0x0E1230, 0x2A2A5A, 0x5A4A6A, 300);
  Stars(cr, 2, 40, 150);
  Hills(cr, 260, 40, 0.008, 2, 0x2A2438);
  // Cliff with the cave mouth on the right.
  cairo_move_to(cr, 380, 480);
  cairo_line_to(cr, 400, 200);
  cairo_curve_to(cr, 460, 120, 580, 110, 640, 140);
  cairo_line_to(cr, 640, 480);
  cairo_close_path(cr);
  FillShaded(cr, 0x4A4058, 520, 220, 160, 3);
  cairo_move_to(cr, 470, 400);
  cairo_curve_to(cr, 470, 260, 600, 250, 610, 400);
  cairo_close_path(cr);
  FillFlat(cr, 0x06040A, 3);
  FillRect(cr, 0, 390, 640, 90, 0x2A2230);
  // The machines marching in, each carrying a key.
  const double xs[5] = {40, 130, 220, 310, 400};
  for (int k = 0; k < 5; ++k) {
    const double x = xs[k], y = 300 + (k % 2) * 8;
    if (k % 2 == 0) Actor(cr, x, y, 1.8, [k](cairo_t* c2) { DrawRollerVariant(c2, k / 2 % 3, true, k); });
    else Actor(cr, x, y, 1.8, [k](cairo_t* c2) { DrawShooterVariant(c2, k == 1 ? 0 : 1, 2); });
    SmallKey(cr, x + 44, y - 14, 1.5, -0.4 + 0.2 * k);
  }
  Caption(cr, "One night the machines came up from the deep", "and carried every key into the maze below.");
  return Whole(c, "machines");
}

// i03: Zel at the maze's entrance, a corridor lit by his lamp, fading into the dark.
zv::TImageItem StoryEntrance(const TItems& ilS, const std::vector<TItems>& themes) {
  TCanvas c(640, 480);
  cairo_t* cr = c.Cr();
  FillBlack(cr, 640, 480);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 14; ++x) {
      const bool wall = y < 3 || y > 6 || (x == 9 && y == 3) || (x == 5 && y == 6);
      PaintPattern(cr, wall ? themes[0][1] : themes[0][0], wall ? (x + y) % 3 : 0, x * 48 - 16, y * 48 - 24);
    }
  for (int k = 0; k < 9; ++k) PaintPattern(cr, ilS[3], 0, 200 + k * 48 + 12, 3 * 48 - 24 + 72 + 12);
  PaintPattern(cr, ilS[1], 1, 80, 3 * 48 - 24 + 48);
  Actor(cr, 90, 180, 2.2, [](cairo_t* c2) { DrawHero(c2, 2); });
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 640, 0);
  AddStop(g, 0, 0x000000, 0.15);
  AddStop(g, 0.4, 0x000000, 0.2);
  AddStop(g, 1, 0x000000, 0.92);
  cairo_rectangle(cr, 0, 0, 640, 480);
  FillWith(cr, g);
  cairo_pattern_t* v = cairo_pattern_create_radial(150, 240, 60, 150, 240, 420);
  AddStop(v, 0, 0x000000, 0);
  AddStop(v, 1, 0x000000, 0.75);
  cairo_rectangle(cr, 0, 0, 640, 480);
  FillWith(cr, v);
  Glow(cr, 150, 190, 120, 0xFFF0B0, 0.25);
  Caption(cr, "Zel lit his helmet lamp and went in after them,", "eating the glowing dots that power his blaster and bombs.");
  return Whole(c, "entrance");
}

// i04: the great exit door, every keyhole dark.
zv::TImageItem StoryDoor(const std::vector<TItems>& themes) {
  TCanvas c(640, 480);
  cairo_t* cr = c.Cr();
  FillBlack(cr, 640, 480);
  StoneWall(cr, themes[4], 0, 480);
  Dim(cr, 640, 480, 0.45);
  Torch(cr, 130, 200);
  Torch(cr, 510, 200);
  ExitDoor(cr, 320, 210, 120, 0);
  Caption(cr, "Somewhere deep below waits the great exit door.", "Every keyhole is dark. Bring back the keys!");
  return Whole(c, "door");
}

void AddIntro(TScreenSet& out, const TItems& ilS, const std::vector<TItems>& themes) {
  out.Packs.push_back({"i00", IntroTitles()});
  out.Packs.push_back({"i01", {StoryVillage()}});
  out.Packs.push_back({"i02", {StoryMachines()}});
  out.Packs.push_back({"i03", {StoryEntrance(ilS, themes)}});
  out.Packs.push_back({"i04", {StoryDoor(themes)}});
}

// ---- the status panel and its digits (JPEG, not transparent) ----

constexpr uint32_t kSlot = 0x101418;  // exact in RGB565: the digits' background matches

// Wooden planks with their grain and joints.
void Planks(cairo_t* cr) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 32);
  AddStop(g, 0, 0xA87444);
  AddStop(g, 0.45, 0x8A5A30);
  AddStop(g, 1, 0x5A3818);
  cairo_rectangle(cr, 0, 0, 640, 32);
  FillWith(cr, g);
  TRand rnd(5);
  for (int k = 0; k < 26; ++k) {
    const double y = rnd.Range(2, 30);
    cairo_move_to(cr, rnd.Range(0, 600), y);
    cairo_rel_curve_to(cr, 20, rnd.Range(-1, 1), 40, rnd.Range(-1, 1), rnd.Range(40, 120), rnd.Range(-1, 1));
    Stroke(cr, 1, 0x4A2A10, 0.35);
  }
  for (double x : {200.0, 470.0}) {  // plank joints
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, 32);
    Stroke(cr, 1.5, 0x3A2010, 0.7);
  }
  cairo_move_to(cr, 0, 31);
  cairo_line_to(cr, 640, 31);
  Stroke(cr, 2, 0x2A1808);
}

// Digit windows, exactly where the read-outs are drawn.
void DigitWindows(cairo_t* cr) {
  const int slots[4][2] = {{87, 40}, {258, 40}, {378, 40}, {534, 100}};
  for (const auto& s : slots) {
    FillRect(cr, s[0] - 3, 0, s[1] + 6, 32, 0x2A1808);
    FillRect(cr, s[0] - 2, 0, 1, 32, 0xC89A60);
    FillRect(cr, s[0], 0, s[1], 32, kSlot);
  }
}

// A label right-aligned against its window.
void PanelLabel(cairo_t* cr, double right, const std::string& s) {
  UseFont(cr, fnCondBold, 15);
  cairo_new_path(cr);
  TextPath(cr, right + 1, 22, s, 2);
  SetColour(cr, 0x2A1406, 0.9);
  cairo_fill(cr);
  SetColour(cr, 0xFFE8B0);
  Text(cr, right, 21, s, 2);
}

std::vector<uint8_t> DeskPicture() {
  TCanvas c(640, 32);
  cairo_t* cr = c.Cr();
  Planks(cr);
  DigitWindows(cr);
  PanelLabel(cr, 80, "LEVEL");
  PanelLabel(cr, 251, "KEYS LEFT");
  PanelLabel(cr, 371, "LIVES");
  PanelLabel(cr, 527, "BULLETS");
  return ToRgb(c);
}

// The read-outs' digits: a row of ten a colour, glowing on the slot's background.
std::vector<uint8_t> DigitsPicture() {
  TCanvas c(220, 352);
  cairo_t* cr = c.Cr();
  FillRect(cr, 0, 0, 220, 352, kSlot);
  const uint32_t rowCol[11] = {0x60A8FF, 0x60A8FF, 0xFFE040, 0xFFE040, 0xFF5040, 0xFF5040,
                               0x60E060, 0x60E060, 0x60E060, 0x60E060, 0x60E060};
  for (int row = 0; row < 11; ++row)
    for (int d = 0; d < 10; ++d) {
      const double x = d * 20 + 10, y = row * 32 + 26;
      cairo_save(cr);
      cairo_rectangle(cr, d * 20, row * 32, 20, 32);
      cairo_clip(cr);
      Glow(cr, x, y - 10, 14, rowCol[row], 0.35);
      UseFont(cr, fnCondBold, 26);
      cairo_pattern_t* g = cairo_pattern_create_linear(0, y - 20, 0, y);
      AddStop(g, 0, Lighter(rowCol[row], 0.55));
      AddStop(g, 1, rowCol[row]);
      cairo_set_source(cr, g);
      Text(cr, x, y, std::string(1, static_cast<char>('0' + d)), 1);
      cairo_pattern_destroy(g);
      cairo_restore(cr);
    }
  return ToRgb(c);
}

void AddPanel(TScreenSet& out) {
  out.DeskRgb = DeskPicture();
  out.DigitsRgb = DigitsPicture();
}

// ---- the top-ten and name windows: parchment under navy labels ----

void Parchment(cairo_t* cr, int w, int h) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, h);
  AddStop(g, 0, 0xF8EED4);
  AddStop(g, 1, 0xE4D0A4);
  cairo_rectangle(cr, 0, 0, w, h);
  FillWith(cr, g);
  TRand rnd(9);
  for (int k = 0; k < 300; ++k) {
    CirclePath(cr, rnd.Range(0, w), rnd.Range(0, h), rnd.Range(0.5, 2));
    SetColour(cr, 0xB09060, rnd.Range(0.05, 0.15));
    cairo_fill(cr);
  }
  // Wooden frame.
  cairo_rectangle(cr, 3, 3, w - 6, h - 6);
  Stroke(cr, 6, 0x6A4020);
  cairo_rectangle(cr, 8, 8, w - 16, h - 16);
  Stroke(cr, 1.5, 0xB08A40);
}

std::vector<uint8_t> TopTenPicture() {
  TCanvas c(300, 440);
  cairo_t* cr = c.Cr();
  Parchment(cr, 300, 440);
  Title(cr, 150, 54, "TOP TEN", 34);
  for (int k = 0; k < 10; ++k) {
    const double y = 76 + 28 * k;
    RoundRect(cr, 12, y - 1, 276, 26, 4);
    SetColour(cr, k % 2 ? 0xE8D8B0 : 0xF4E8CA, 0.9);
    cairo_fill(cr);
    cairo_move_to(cr, 16, y + 24.5);
    cairo_line_to(cr, 284, y + 24.5);
    Stroke(cr, 1, 0xC8B080, 0.8);
  }
  UseFont(cr, fnLibSans, 14);
  SetColour(cr, 0x4A3A5A);
  Text(cr, 150, 384, "Enter or Esc - close", 1);
  Text(cr, 150, 404, "F2 - send the best result", 1);
  DrawHeroFace(cr, 40, 36, 14, true);
  DrawHeroFace(cr, 260, 36, 14, true);
  return ToRgb(c);
}

std::vector<uint8_t> NamePicture() {
  TCanvas c(300, 200);
  cairo_t* cr = c.Cr();
  Parchment(cr, 300, 200);
  Title(cr, 150, 42, "A NEW HIGH SCORE!", 26, 1, 260);
  UseFont(cr, fnLibSans, 15);
  SetColour(cr, 0x2A2A5A);
  Text(cr, 16, 70, "Type your name:");
  // The edit box sits exactly at (16, 80), 273 x 28.
  cairo_rectangle(cr, 13.5, 77.5, 278, 33);
  Stroke(cr, 1.5, 0x6A5030);
  FillRect(cr, 16, 80, 273, 28, 0xFFFDF4);
  // The keys (y 116-152) are drawn by the window: they change while a gamepad picks letters.
  DrawHeroFace(cr, 150, 176, 11, true);
  return ToRgb(c);
}

void AddWindows(TScreenSet& out) {
  out.Top10Rgb = TopTenPicture();
  out.NameRgb = NamePicture();
}

}  // namespace

TScreenSet MakeScreens(const TItems& ilS, const TItems& ilP, const std::vector<TItems>& themes) {
  TScreenSet out;
  TCanvas clean(640, 480);
  PaintMenuBackground(clean, ilS, themes);
  AddMenus(out, clean);
  AddHelpPages(out, clean, ilS, ilP);
  AddSummaries(out, clean);
  AddVictory(out);
  AddIntro(out, ilS, themes);
  AddPanel(out);
  AddWindows(out);
  return out;
}

}  // namespace ag
