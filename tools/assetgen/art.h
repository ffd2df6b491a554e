#pragma once
// The pictures of the game, drawn from code. Each maker returns the items of one list
// or pack in their fixed order, with their names, pattern layouts and colour keys.
#include <cairo.h>

#include <string>
#include <vector>

#include "canvas.h"
#include "platform/image_list.h"

namespace ag {

using TItems = std::vector<zv::TImageItem>;

TItems MakeLevelPictures();  // ilS, 16 items
TItems MakeActorPictures();  // ilP, 42 items
TItems MakeBackground(int theme);  // B00-B04: floor, solid wall, breakable wall

// Zel's face on a transparent square of `size` pixels (the icons, the extra life).
void DrawHeroFace(cairo_t* cr, double cx, double cy, double r, bool smile);
// A hero, shooter or roller in a 48 x 48 box at the origin (used by screens too).
void DrawHero(cairo_t* cr, int dir);
// Shooter variant 0-2 (b1, b2, b3), direction 0 stop, 1 up, 2 right, 3 down, 4 left.
void DrawShooterVariant(cairo_t* cr, int variant, int dir);
// Roller variant 0-2 (codes 0, 3, 7), pattern 0-4 of its turn.
void DrawRollerVariant(cairo_t* cr, int variant, bool horizontal, int p);

// Full-size screens and the pictures stored with the program.
struct TScreenSet {
  std::vector<std::pair<std::string, TItems>> Packs;  // m00-m07, i00-i04
  std::vector<uint8_t> DeskRgb, DigitsRgb, Top10Rgb, NameRgb;  // 8-bit RGB
};
TScreenSet MakeScreens(const TItems& ilS, const TItems& ilP, const std::vector<TItems>& themes);

}  // namespace ag
