// ilP: the hero, the machines, bombs, flames, shots and bursts.
#include <cmath>
#include <functional>

#include "art.h"

namespace ag {

namespace {

// Draws each actor's pictures in code with cairo and returns them as a list whose order is fixed.
// Every draw function paints one pattern into a 48 x 48 box at the origin, back to front, so later
// shapes cover earlier ones. Strip moves that box along a canvas, calls the draw function once per
// pattern and converts the result to an item. AddFacings and AddArms wrap Strip for the sets that
// kinds share, and MakeActorPictures strings them together. Kinds differ through small style
// records of colours and switches, while the geometry is shared.
constexpr zv::TRgb kKeyGrey{16, 16, 16};
// The grey key goes to all the facing pictures; this dark one goes to the arms of p_ and b1_ and
// to the first roller. The other strips bring their own key.
constexpr zv::TRgb kKeyDark{4, 2, 4};

// Draws `n` patterns of 48 x 48 side by side and converts them.
zv::TImageItem Strip(const std::string& name, int n, zv::TRgb key, const std::function<void(cairo_t*, int)>& draw) {
  TCanvas c(48 * n, 48);
  for (int p = 0; p < n; ++p) {
    // The save and restore pair is needed per pattern: cairo_clip can only narrow the current clip
    // and translations add up, so without it the second pattern would be drawn into an empty clip.
    cairo_save(c.Cr());
    // The clip is set before the translation, hence the absolute x. It cuts off shapes that
    // outgrow their box, such as a flame of radius 25 around 24, which would otherwise paint into
    // the next pattern.
    cairo_rectangle(c.Cr(), 48 * p, 0, 48, 48);
    cairo_clip(c.Cr());
    cairo_translate(c.Cr(), 48 * p, 0);
    draw(c.Cr(), p);
    cairo_restore(c.Cr());
  }
  return ToItem(c, name, 48, 48, key);
}

// ---- hero ----

constexpr uint32_t kHeroBody = 0xF7C840;
constexpr uint32_t kHelmet = 0x3FA34D;

// Here px and py shift the pupil from the eye's centre and so give the direction of the gaze. The
// pupil's size follows the narrower radius: an eye of 4.6 by 5.6 gets a pupil of 2.53, which
// leaves white on all sides.
void Eye(cairo_t* cr, double x, double y, double rx, double ry, double px, double py) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  CirclePath(cr, 0, 0, 1);
  // The scale is dropped before filling but the path survives, since cairo keeps the path outside
  // the saved state. The ellipse therefore gets an outline of even width.
  cairo_restore(cr);
  FillFlat(cr, 0xFDFDF6, 1.4);
  CirclePath(cr, x + px, y + py, std::min(rx, ry) * 0.55);
  FillFlat(cr, 0x23203A, 0);
  CirclePath(cr, x + px - 0.9, y + py - 1.1, std::min(rx, ry) * 0.18);
  FillFlat(cr, 0xFFFFFF, 0);
}

void Lamp(cairo_t* cr, double x, double y, double r) {
  // The glow goes down first so that the lens and its outline stay crisp on top of it.
  Glow(cr, x, y, r * 2.2, 0xFFF6B0, 0.9);
  CirclePath(cr, x, y, r);
  FillShaded(cr, 0xFFF3A0, x, y, r, 1.4);
  Highlight(cr, x - r * 0.3, y - r * 0.3, r * 0.4, r * 0.3, 0.9);
}

}  // namespace

void DrawHeroFace(cairo_t* cr, double cx, double cy, double r, bool smile) {
  // Same shapes as the sprite, scaled: body r, helmet, lamp, eyes.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  const double s = r / 16.0;
  cairo_scale(cr, s, s);
  // (24, 28) is the body's centre in DrawHero and 16 its radius, so after these three transforms
  // the body lies centred on (cx, cy) with radius r. With r = 32 the scale is 2 and the feet, 15
  // below the centre, land 30 below cy. Changing those numbers in DrawHero means changing them
  // here.
  cairo_translate(cr, -24, -28);
  DrawHero(cr, 0);
  (void)smile;
  cairo_restore(cr);
}

// Feet, body and helmet are common to all directions; dir only shifts the feet, lowers the brim
// when seen from behind and picks the face. A value outside 0 to 4 gives a figure without lamp or
// eyes.
void DrawHero(cairo_t* cr, int dir) {
  const double cx = 24, cy = 28, r = 16;
  // Feet.
  const double footDx = (dir == 2) ? 3 : (dir == 4) ? -3 : 0;
  for (int side = -1; side <= 1; side += 2) {
    cairo_save(cr);
    cairo_translate(cr, cx + side * 8 + footDx, 43);
    cairo_scale(cr, 6, 3.5);
    CirclePath(cr, 0, 0, 1);
    cairo_restore(cr);
    FillShaded(cr, 0xE07A26, cx + side * 8, 43, 6, 1.6);
  }
  // Body.
  CirclePath(cr, cx, cy, r);
  FillShaded(cr, kHeroBody, cx, cy, r, 2);
  // Helmet: a dome over the upper half with a brim; from behind it covers more.
  const double brimY = dir == 1 ? cy + 2 : cy - 4;
  // Dome path: the circle part above the brim.
  {
    const double dy = brimY - cy;
    // Half the opening angle of the arc, measured from straight down. With the brim 4 above the
    // centre, -4 / 17.5 gives about 103 degrees, so the arc runs from 193 over the top (270) to
    // 347. From behind the brim is 2 below the centre, the angle is about 83 degrees and the dome
    // covers more than half the circle. The clamp keeps acos defined if the brim is ever moved
    // beyond the radius.
    const double half = std::acos(std::clamp(dy / (r + 1.5), -1.0, 1.0));
    cairo_arc(cr, cx, cy, r + 1.5, M_PI / 2 + half, M_PI / 2 - half + 2 * M_PI);
    cairo_close_path(cr);
    FillShaded(cr, kHelmet, cx, cy - 6, r, 2);
    RoundRect(cr, cx - r - 3, brimY - 2, 2 * r + 6, 4.5, 2);
    FillFlat(cr, 0x2C7A38, 1.5);
  }
  Highlight(cr, cx - 7, cy - 12, 5, 3, 0.75);
  switch (dir) {
    case 0:  // facing the player
      Lamp(cr, cx, cy - 13, 4);
      Eye(cr, cx - 6, cy + 3, 4.6, 5.6, 0, 1.2);
      Eye(cr, cx + 6, cy + 3, 4.6, 5.6, 0, 1.2);
      // cairo_arc joins its start to any current point with a straight line, so the path is
      // emptied first. With y running downwards, the angles 0.2 pi to 0.8 pi are the lower part of
      // the circle, which makes a smile.
      cairo_new_path(cr);
      cairo_arc(cr, cx, cy + 8, 4, 0.2 * M_PI, 0.8 * M_PI);
      Stroke(cr, 1.6, 0x7A3A1A);
      break;
    case 3:  // down: looking down, towards the way
      Lamp(cr, cx, cy - 12, 4);
      Eye(cr, cx - 6, cy + 5, 4.6, 5.2, 0, 2.6);
      Eye(cr, cx + 6, cy + 5, 4.6, 5.2, 0, 2.6);
      break;
    case 2:  // right
      Lamp(cr, cx + 9, cy - 12, 3.6);
      Eye(cr, cx + 3, cy + 3, 3.8, 5.4, 1.9, 0.5);
      // The eye nearer the edge in the direction of travel is narrower (3.4 against 3.8), which
      // turns the round body into a three-quarter view. The left case mirrors these offsets.
      Eye(cr, cx + 11, cy + 3, 3.4, 5.2, 1.7, 0.5);
      break;
    case 4:  // left
      Lamp(cr, cx - 9, cy - 12, 3.6);
      Eye(cr, cx - 3, cy + 3, 3.8, 5.4, -1.9, 0.5);
      Eye(cr, cx - 11, cy + 3, 3.4, 5.2, -1.7, 0.5);
      break;
    case 1: {  // up: seen from behind, the lamp shines ahead, a battery pack on the back
      // Centred 4 below the top of the box with radius 9, this glow reaches over the edge; in the
      // sprites Strip's clip trims it.
      Glow(cr, cx, 4, 9, 0xFFF6B0, 0.9);
      Lamp(cr, cx, cy - 17, 3.4);
      RoundRect(cr, cx - 6, cy + 4, 12, 9, 3);
      FillShaded(cr, 0x8C6A3A, cx, cy + 8, 7, 1.5);
      CirclePath(cr, cx, cy + 8.5, 1.8);
      FillFlat(cr, 0x7CF0FF, 0);
      break;
    }
  }
}

namespace {

// ---- shooters: squat walking turrets ----

struct TShooterStyle {
  // Armour colours the dome, Accent the stripe on the chassis and Eye the dot in the slit. Legs,
  // chassis and barrel have the same colours in all variants.
  uint32_t Armour, Accent, Eye;
  // Each switch adds its own line work over the dome; the outline of the machine stays the same.
  bool Plates, Crystal;
};

void DrawBarrel(cairo_t* cr, int dir, uint32_t metal) {
  cairo_save(cr);
  cairo_translate(cr, 24, 25);
  // The barrel is modelled pointing right from the pivot (24, 25) and then rotated. Positive
  // angles turn clockwise on screen, so -pi/2 is up. Entry 0 only fills the place of the standing
  // pose, for which DrawShooter paints a round muzzle instead.
  const double ang[5] = {0, -M_PI / 2, 0, M_PI / 2, M_PI};
  cairo_rotate(cr, ang[dir]);
  RoundRect(cr, 4, -4, 19, 8, 2.5);
  FillShaded(cr, metal, 12, -1, 8, 2);
  RoundRect(cr, 17, -5.5, 6, 11, 2);
  FillShaded(cr, Darker(metal, 0.2), 20, -2, 5, 1.6);
  cairo_restore(cr);
}

void DrawShooter(cairo_t* cr, const TShooterStyle& st, int dir) {
  const uint32_t steel = 0x8E9AAE;
  // Legs / treads, stepping with the direction.
  for (int side = -1; side <= 1; side += 2) {
    RoundRect(cr, 24 + side * 13 - 5, 30, 10, 14, 3);
    FillShaded(cr, 0x4A5160, 24 + side * 13, 36, 7, 1.8);
    for (int k = 0; k < 3; ++k) {
      // The three tread lines, at y 34, 37.5 and 41, are gathered into one path and stroked
      // together after the loop.
      cairo_move_to(cr, 24 + side * 13 - 4, 34 + k * 3.5);
      cairo_line_to(cr, 24 + side * 13 + 4, 34 + k * 3.5);
    }
    Stroke(cr, 1, 0x2A2E38);
  }
  // Pointing away from the viewer, the barrel must lie behind the body, so it is drawn before
  // chassis and dome. In the other directions it comes last.
  if (dir == 1) DrawBarrel(cr, dir, steel);
  // Chassis.
  RoundRect(cr, 8, 22, 32, 16, 6);
  FillShaded(cr, steel, 20, 28, 18, 2);
  // Dome of armour.
  cairo_new_path(cr);
  // From pi to 2 pi the arc passes over the top; closing it gives a flat base at y 25, which
  // overlaps the chassis starting at 22 and leaves no gap.
  cairo_arc(cr, 24, 25, 14, M_PI, 2 * M_PI);
  cairo_close_path(cr);
  FillShaded(cr, st.Armour, 24, 18, 14, 2);
  if (st.Plates) {
    // Armour plates with rivets.
    cairo_move_to(cr, 24, 11);
    cairo_line_to(cr, 24, 25);
    cairo_move_to(cr, 14, 15);
    cairo_line_to(cr, 18, 25);
    cairo_move_to(cr, 34, 15);
    cairo_line_to(cr, 30, 25);
    Stroke(cr, 1.2, Darker(st.Armour, 0.5));
    for (double x : {13.0, 19.0, 29.0, 35.0}) {
      CirclePath(cr, x, 22, 1.3);
      FillFlat(cr, Lighter(st.Armour, 0.5), 0);
    }
  }
  if (st.Crystal) {
    cairo_move_to(cr, 15, 24);
    cairo_line_to(cr, 20, 14);
    cairo_line_to(cr, 24, 24);
    cairo_move_to(cr, 24, 24);
    cairo_line_to(cr, 28, 13);
    cairo_line_to(cr, 33, 24);
    Stroke(cr, 1.2, Lighter(st.Armour, 0.6), 0.9);
  }
  Highlight(cr, 18, 16, 4, 2.5, 0.8);
  // Signal eye.
  const double ex = dir == 2 ? 31 : dir == 4 ? 17 : 24;
  // From behind no eye shows. Sideways both the slit and the dot move: facing right the slit is
  // centred on 31 and the dot on 33.
  if (dir != 1) {
    RoundRect(cr, ex - 5, 16, 10, 5, 2.5);
    FillFlat(cr, 0x1E2230, 1);
    CirclePath(cr, ex + (dir == 2 ? 2 : dir == 4 ? -2 : 0), 18.5, 2);
    FillFlat(cr, st.Eye, 0);
  }
  if (dir == 0) {
    // Muzzle facing the player.
    CirclePath(cr, 24, 30, 6);
    FillShaded(cr, steel, 24, 30, 6, 2);
    CirclePath(cr, 24, 30, 3);
    FillFlat(cr, 0x262A34, 0);
  } else if (dir != 1) {
    DrawBarrel(cr, dir, steel);
  }
  // Accent stripe on the chassis.
  RoundRect(cr, 12, 33, 24, 2.5, 1);
  FillFlat(cr, st.Accent, 0);
}

// ---- rollers: spiked wheels ----

struct TRollerStyle {
  // Rim colours the ring and hub in the side view and the axle caps in the head-on view.
  uint32_t Body, Spike, Rim;
  int Kind;  // 0 plain spikes, 1 armour plates with rivets, 2 crystal facets
};

// One spike pointing along ang from (cx, cy), between distances r0 and r1, with w as half its
// width at the base for plain spikes and plates. The shading is centred halfway along its length.
void Spike(cairo_t* cr, double cx, double cy, double ang, double r0, double r1, double w, uint32_t col, int kind) {
  const double ca = std::cos(ang), sa = std::sin(ang);
  // Unit vector at right angles to the spike, used to step out to both flanks. For ang = 0 it is
  // (0, 1), so a plain spike's base corners are at cy + w and cy - w.
  const double px = -sa, py = ca;
  cairo_new_path(cr);
  if (kind == 1) {  // blunt plate
    cairo_move_to(cr, cx + ca * r0 + px * w, cy + sa * r0 + py * w);
    cairo_line_to(cr, cx + ca * r1 + px * w * 0.7, cy + sa * r1 + py * w * 0.7);
    cairo_line_to(cr, cx + ca * r1 - px * w * 0.7, cy + sa * r1 - py * w * 0.7);
    cairo_line_to(cr, cx + ca * r0 - px * w, cy + sa * r0 - py * w);
  } else if (kind == 2) {  // crystal shard
    // The shard is widest here rather than at its base. For r0 = 13 and r1 = 22.5 that is at 19.5,
    // about two thirds of the way out.
    const double rm = (r0 + r1) * 0.55;
    cairo_move_to(cr, cx + ca * r0 + px * w * 0.6, cy + sa * r0 + py * w * 0.6);
    cairo_line_to(cr, cx + ca * rm + px * w, cy + sa * rm + py * w);
    cairo_line_to(cr, cx + ca * r1, cy + sa * r1);
    cairo_line_to(cr, cx + ca * rm - px * w, cy + sa * rm - py * w);
    cairo_line_to(cr, cx + ca * r0 - px * w * 0.6, cy + sa * r0 - py * w * 0.6);
  } else {
    cairo_move_to(cr, cx + ca * r0 + px * w, cy + sa * r0 + py * w);
    cairo_line_to(cr, cx + ca * r1, cy + sa * r1);
    cairo_line_to(cr, cx + ca * r0 - px * w, cy + sa * r0 - py * w);
  }
  cairo_close_path(cr);
  FillShaded(cr, col, cx + ca * (r0 + r1) / 2, cy + sa * (r0 + r1) / 2, (r1 - r0), 1.5);
}

// Side view, turning in the picture plane: moving right turns it clockwise.
void DrawRollerH(cairo_t* cr, const TRollerStyle& st, int p) {
  const double cx = 24, cy = 24;
  const int n = 8;
  // A fifth of the 45 degrees between spikes, so 9 degrees a pattern. Pattern 4 stands at 36, and
  // one more step would bring the eight equal spikes back to pattern 0, which lets the strip
  // repeat. Growing angles turn clockwise because y runs downwards.
  const double phase = p * (2 * M_PI / n) / 5;
  // The spikes start at radius 13 and are drawn before the body of radius 15, which hides their
  // bases.
  for (int k = 0; k < n; ++k)
    Spike(cr, cx, cy, phase + k * 2 * M_PI / n, 13, st.Kind == 1 ? 20 : 22.5, st.Kind == 1 ? 4.5 : 4, st.Spike, st.Kind);
  CirclePath(cr, cx, cy, 15);
  FillShaded(cr, st.Body, cx, cy, 15, 2);
  // Rim ring and spokes show the turn.
  CirclePath(cr, cx, cy, 10.5);
  Stroke(cr, 1.6, st.Rim);
  for (int k = 0; k < 4; ++k) {
    const double a = phase + k * M_PI / 2 + M_PI / 8;
    if (st.Kind == 1) {
      // Rivets sit at radius 12.6, between the rim ring at 10.5 and the body's edge at 15, and
      // turn with the phase.
      CirclePath(cr, cx + 12.6 * std::cos(a), cy + 12.6 * std::sin(a), 1.3);
      CirclePath(cr, cx + 12.6 * std::cos(a + M_PI / 4), cy + 12.6 * std::sin(a + M_PI / 4), 1.3);
      FillFlat(cr, Lighter(st.Body, 0.6), 0);
    }
    cairo_move_to(cr, cx + 4 * std::cos(a), cy + 4 * std::sin(a));
    cairo_line_to(cr, cx + 10 * std::cos(a), cy + 10 * std::sin(a));
    Stroke(cr, 2, Darker(st.Body, 0.45));
  }
  CirclePath(cr, cx, cy, 4.5);
  FillShaded(cr, st.Rim, cx, cy, 4.5, 1.4);
  if (st.Kind == 2) {
    for (int k = 0; k < 3; ++k) {
      const double a = phase + k * 2 * M_PI / 3;
      cairo_move_to(cr, cx + 5 * std::cos(a), cy + 5 * std::sin(a));
      // The outer end is 0.5 radians ahead of the inner one, so the facet lines slant instead of
      // running straight out like the spokes.
      cairo_line_to(cr, cx + 14 * std::cos(a + 0.5), cy + 14 * std::sin(a + 0.5));
    }
    Stroke(cr, 1.2, 0xFFF7C8, 0.9);
  }
  Highlight(cr, cx - 6, cy - 7, 4, 2.6, 0.7);
}

// Seen head-on, turning about a horizontal axle: moving up, the tread runs upwards.
void DrawRollerV(cairo_t* cr, const TRollerStyle& st, int p) {
  const double cx = 24, cy = 24, R = 17;
  const int n = 8;
  // The same 9 degrees a pattern as in the side view, here as an angle about the axle. Spikes and
  // bands both come eight to a turn, so the strip closes on itself.
  const double phase = p * (2 * M_PI / n) / 5;
  // Spikes sticking out of the silhouette above and below, and sideways on the front.
  for (int k = 0; k < n; ++k) {
    const double th = phase + k * 2 * M_PI / n;
    // On the wheel's surface, s is the height and c how far the point faces the viewer: at th = 0
    // it is in the middle of the front, at 90 degrees on the top edge. A growing th makes y
    // smaller, so the tread climbs.
    const double s = std::sin(th), c = std::cos(th);
    if (c < -0.05) continue;  // far side, hidden
    const double y = cy - R * s;
    const double len = st.Kind == 1 ? 5 : 7;
    // Side spikes on both ends of the wheel.
    for (int side = -1; side <= 1; side += 2)
      Spike(cr, cx + side * 12, y, side > 0 ? 0 : M_PI, 0, len + 2 * c, 3.2 * std::max(0.35, c), st.Spike, st.Kind);
  }
  for (int e = 0; e < 2; ++e) {  // top and bottom edge spikes
    for (int k = 0; k < n; ++k) {
      const double th = phase + k * 2 * M_PI / n;
      const double s = std::sin(th);
      // Keeps spikes within about 27 degrees of the top or bottom, which leaves one at each edge
      // in every pattern. In pattern 2, for example, the spike at 108 degrees stays, while its
      // neighbour at 63 has a cosine of 0.454 and just drops out.
      if (std::fabs(std::cos(th)) > 0.45) continue;
      if ((s > 0) != (e == 0)) continue;
      // Tilts the spike as it passes the edge: none at exactly 90 degrees, and at 99 degrees about
      // 0.09 radians to the right.
      const double lean = -std::cos(th) * (s > 0 ? 1 : -1);
      Spike(cr, cx, cy, (s > 0 ? -M_PI / 2 : M_PI / 2) + lean * 0.6, R - 2, R + 5.5, 3.6, st.Spike, st.Kind);
    }
  }
  // Tread: a cylinder shaded left to right.
  RoundRect(cr, cx - 12, cy - R, 24, 2 * R, 9);
  // The gradient runs across the tread from x 12 to 36, brightest at 0.3 of the way (x 19), close
  // to the highlight added at the end.
  cairo_pattern_t* g = cairo_pattern_create_linear(cx - 12, 0, cx + 12, 0);
  AddStop(g, 0, Darker(st.Body, 0.35));
  AddStop(g, 0.3, Lighter(st.Body, 0.3));
  AddStop(g, 0.6, st.Body);
  AddStop(g, 1, Darker(st.Body, 0.5));
  FillWith(cr, g, true);
  Stroke(cr, 2, kOutline);
  // Tread bands moving with the turn.
  for (int k = 0; k < n; ++k) {
    // Half a step further than the spikes, so each band lies between two of them.
    const double th = phase + k * 2 * M_PI / n + M_PI / n;
    const double s = std::sin(th), c = std::cos(th);
    if (c < 0.1) continue;
    // A radius slightly under R keeps the outermost bands inside the tread's outline.
    const double y = cy - (R - 1.5) * s;
    cairo_move_to(cr, cx - 10, y);
    cairo_line_to(cr, cx + 10, y);
    // Bands thin out and fade towards the edges as the surface turns away: width 2.7 at full
    // strength in the middle, about 1.35 at 0.55 where c nears 0.1.
    Stroke(cr, 1.2 + 1.5 * c, Darker(st.Body, 0.5), 0.5 + 0.5 * c);
    if (st.Kind == 1) {
      CirclePath(cr, cx - 6, y + 2.5 * c, 1.1 + 0.4 * c);
      CirclePath(cr, cx + 6, y + 2.5 * c, 1.1 + 0.4 * c);
      FillFlat(cr, Lighter(st.Body, 0.6), 0);
    }
    if (st.Kind == 2) {
      cairo_move_to(cr, cx - 8, y);
      cairo_line_to(cr, cx, y + 3 * c);
      cairo_line_to(cr, cx + 8, y);
      Stroke(cr, 1, 0xFFF4C0, 0.8);
    }
  }
  // Axle caps.
  for (int side = -1; side <= 1; side += 2) {
    RoundRect(cr, cx + side * 12 - 2.5, cy - 4, 5, 8, 2);
    FillShaded(cr, st.Rim, cx + side * 12, cy, 4, 1.3);
  }
  Highlight(cr, cx - 5, cy - 10, 3, 5, 0.6);
}

// ---- bombs, flames, shots, bursts ----

struct TBombStyle {
  uint32_t Shell, Fuse, Spark, SparkCore;
  bool Studs;  // the mine: studded with pulsing lights
  // Read only when Studs is set; the other bombs pass 0.
  uint32_t Lights;
};

// Here p must be 0 to 4. Fuse, spark, studs and lights are all placed relative to r, so they ride
// along as the shell swells from 12.5 to 15.7.
void DrawBomb(cairo_t* cr, const TBombStyle& st, int p) {
  const double pulse[5] = {0, 0.8, 1.6, 2.4, 3.2};
  const double r = 12.5 + pulse[p];
  const double cx = 24, cy = 26;
  if (st.Studs) {
    // The studs are centred just outside the shell and painted before it, so only their outer
    // parts show.
    for (int k = 0; k < 8; ++k) {
      const double a = k * M_PI / 4;
      CirclePath(cr, cx + (r + 1) * std::cos(a), cy + (r + 1) * std::sin(a), 2.8);
      FillShaded(cr, 0x9AA4B4, cx + (r + 1) * std::cos(a), cy + (r + 1) * std::sin(a), 2.8, 1.2);
    }
  }
  CirclePath(cr, cx, cy, r);
  FillShaded(cr, st.Shell, cx, cy, r, 2);
  Highlight(cr, cx - r * 0.4, cy - r * 0.45, r * 0.32, r * 0.22, 0.85);
  if (st.Studs) {
    // Lights around the belt, one brighter running round with the pattern.
    cairo_move_to(cr, cx - r, cy);
    cairo_curve_to(cr, cx - r * 0.5, cy + r * 0.35, cx + r * 0.5, cy + r * 0.35, cx + r, cy);
    Stroke(cr, 2.5, 0x2B3040);
    for (int k = 0; k < 4; ++k) {
      const double x = cx - r * 0.6 + k * r * 0.4;
      // Patterns 0 to 3 light one lamp each, from left to right, and pattern 4 lights all four.
      const bool on = (k == p % 4) || p == 4;
      if (on) Glow(cr, x, cy + r * 0.22, 6, st.Lights, 0.9);
      CirclePath(cr, x, cy + r * 0.22, on ? 2.3 : 1.7);
      FillFlat(cr, on ? Lighter(st.Lights, 0.5) : Darker(st.Lights, 0.5), 0.8);
    }
  }
  // Fuse cap and fuse.
  RoundRect(cr, cx + r * 0.35 - 3.5, cy - r - 2.5, 8, 5, 1.5);
  FillShaded(cr, 0x7A8090, cx + r * 0.35, cy - r, 4, 1.4);
  cairo_move_to(cr, cx + r * 0.35 + 0.5, cy - r - 2);
  cairo_curve_to(cr, cx + r * 0.5, cy - r - 7, cx + r * 0.9, cy - r - 5, cx + r * 0.95, cy - r - 8);
  Stroke(cr, 2.2, st.Fuse);
  // Spark, flickering.
  const double sx = cx + r * 0.95, sy = cy - r - 8;
  const double sr = (p % 2) ? 5.5 : 4;
  Glow(cr, sx, sy, sr * 1.8, st.Spark, 0.95);
  StarPath(cr, sx, sy, sr, sr * 0.45, 5, p * 0.4);
  FillFlat(cr, st.Spark, 0);
  CirclePath(cr, sx, sy, sr * 0.35);
  FillFlat(cr, st.SparkCore, 0);
}

struct TFlameStyle {
  // Edge is the colour the outer ball drifts towards as it dies, and it also tints the smoke.
  uint32_t Outer, Mid, Core, Edge;
};

// Blast flames fill their cell so that the arms of a blast join up.
void DrawFlame(cairo_t* cr, const TFlameStyle& st, int p, uint32_t seed) {
  // The blast is full size from the second pattern: 25 is more than half the box, so it reaches
  // all four sides and is cut there, and then it shrinks.
  const double radius[5] = {14, 25, 24, 21, 16};
  const double r = radius[p];
  const double cx = 24, cy = 24;
  // A fixed seed for each flame and pattern makes every run draw the same picture. With p below 31
  // no two pairs share a seed: seed 1 uses 31 to 35, seed 2 uses 62 to 66. The balls and the smoke
  // take numbers from this one stream in turn, so an added call changes the shapes after it.
  TRand rnd(seed * 31 + static_cast<uint32_t>(p));
  // Wobbly outer fireball.
  auto blob = [&](double rr, uint32_t col, double line, double jag) {
    const int n = 14;
    cairo_new_path(cr);
    for (int i = 0; i <= n; ++i) {
      const double a = i * 2 * M_PI / n;
      const double rad = rr * (1 - jag * rnd.Unit());
      const double x = cx + rad * std::cos(a), y = cy + rad * std::sin(a);
      if (i == 0) cairo_move_to(cr, x, y);
      else {
        const double am = a - M_PI / n;
        const double rm = rr * (1 - jag * 2.2);
        // Both control points are the same point, halfway between two corners and deeper than they
        // are, which gives scalloped edges. For a radius of 25 and a jag of 0.12 it lies at 18.4.
        cairo_curve_to(cr, cx + rm * std::cos(am), cy + rm * std::sin(am), cx + rm * std::cos(am), cy + rm * std::sin(am), x, y);
      }
    }
    cairo_close_path(cr);
    FillShaded(cr, col, cx, cy, rr, line);
  };
  // 0 up to pattern 2, then 0.25 and 0.5. The same share shifts each ball towards the colour of
  // the next one out.
  const double fade = p >= 3 ? 0.25 * (p - 2) : 0;
  blob(r, Mix(st.Outer, st.Edge, fade), 1.6, 0.12);
  blob(r * 0.72, Mix(st.Mid, st.Outer, fade), 0, 0.12);
  if (p <= 3) blob(r * 0.42, Mix(st.Core, st.Mid, fade), 0, 0.1);
  if (p >= 3) {
    // Smoke puffs as the flame dies.
    for (int k = 0; k < 3 * (p - 2); ++k) {
      // The distance stops 4 short of the rim and a puff is at most 4 in radius, so smoke stays
      // within the fireball. Pattern 3 has three puffs, pattern 4 has six.
      const double a = rnd.Range(0, 2 * M_PI), d = rnd.Range(4, r - 4);
      CirclePath(cr, cx + d * std::cos(a), cy + d * std::sin(a), rnd.Range(2, 4));
      FillFlat(cr, Mix(st.Edge, 0x5A5060, 0.5), 0);
    }
  }
}

struct TShotStyle {
  uint32_t Outer, Core;
  // Number of tips of the star in DrawShot; bursts use fixed counts.
  int Points;
};

void DrawShot(cairo_t* cr, const TShotStyle& st, int p) {
  const double cx = 24, cy = 24;
  const double r = 5.5 + p * 0.9;
  Glow(cr, cx, cy, r * 2.2, st.Outer, 0.95);
  // Each pattern turns the star a tenth of the angle between two tips, 9 degrees for four points.
  // Its inner radius of 0.8 r disappears under the disc of radius r drawn next, so only the tips
  // stick out.
  StarPath(cr, cx, cy, r * 1.7, r * 0.8, st.Points, p * M_PI / (5 * st.Points));
  FillFlat(cr, st.Outer, 1.2);
  CirclePath(cr, cx, cy, r);
  FillShaded(cr, Lighter(st.Outer, 0.4), cx, cy, r, 0);
  CirclePath(cr, cx - r * 0.2, cy - r * 0.2, r * 0.5);
  FillFlat(cr, st.Core, 0);
}

// Bursts have six patterns, so p runs to 5: a flash that grows in 0 to 2, then sparks moving
// outwards.
void DrawBurst(cairo_t* cr, const TShotStyle& st, int p) {
  const double cx = 24, cy = 24;
  const double rs[6] = {8, 13, 17, 20, 22, 23};
  const double r = rs[p];
  if (p <= 2) {
    Glow(cr, cx, cy, r * 1.4, st.Outer, 0.95);
    StarPath(cr, cx, cy, r, r * 0.4, 8, p * 0.2);
    FillFlat(cr, st.Outer, 1.2);
    StarPath(cr, cx, cy, r * 0.6, r * 0.25, 4, M_PI / 4);
    FillFlat(cr, st.Core, 0);
  } else {
    // Flying sparks, fewer and smaller.
    const int n = 8;
    for (int k = 0; k < n; ++k) {
      const double a = k * 2 * M_PI / n + p * 0.15;
      // Spark sizes are 4.5, 3.4 and 2.3 for patterns 3, 4 and 5. There are eight in each; they
      // only shrink, spread and turn a little.
      const double sr = 4.5 - (p - 3) * 1.1;
      StarPath(cr, cx + r * std::cos(a), cy + r * std::sin(a) * 0.95, sr, sr * 0.4, 4, a);
      FillFlat(cr, k % 2 ? st.Outer : st.Core, 0.9);
    }
    if (p == 3) {
      CirclePath(cr, cx, cy, 5);
      FillFlat(cr, st.Core, 0);
    }
  }
}

}  // namespace

namespace {
// Filled by position, so the order of the fields in the style records matters. The index is the
// variant given to the two public functions below, which do not check its range.
const TShooterStyle kShooter[3] = {{0x6E9A3A, 0xB8E060, 0x9CFF60, false, false},
                                   {0x7A50B8, 0xD0A0FF, 0xFF60E0, true, false},
                                   {0xE0AE30, 0xFFE890, 0xFF5030, false, true}};
const TRollerStyle kRoller[3] = {{0xA8482A, 0xC8CCD4, 0x6A2A18, 0},
                                 {0x4A78B0, 0x8AA8CC, 0x2A4468, 1},
                                 {0xE8B830, 0xFFE890, 0xA07010, 2}};
}  // namespace

void DrawShooterVariant(cairo_t* cr, int variant, int dir) { DrawShooter(cr, kShooter[variant], dir); }
void DrawRollerVariant(cairo_t* cr, int variant, bool horizontal, int p) {
  if (horizontal) DrawRollerH(cr, kRoller[variant], p);
  else DrawRollerV(cr, kRoller[variant], p);
}

namespace {

const char* const kFacingNames[5] = {"stop", "up", "right", "down", "left"};

// An actor's five pictures: standing, then facing up, right, down and left.
void AddFacings(TItems& out, const std::string& prefix, const std::function<void(cairo_t*, int)>& draw) {
  // Here d is both the direction passed to the draw function and the index of its name, so the two
  // orders must agree. Capturing d by reference works because Strip calls the lambda before it
  // returns.
  for (int d = 0; d < 5; ++d)
    out.push_back(Strip(prefix + kFacingNames[d], 1, kKeyGrey, [&](cairo_t* cr, int) { draw(cr, d); }));
}

// What a kind fires and lays: its bomb, the bomb's blast, its shot and the shot's burst.
void AddArms(TItems& out, const std::string& prefix, zv::TRgb key, const TBombStyle& bomb, const TFlameStyle& flame,
             int flameVariant, const TShotStyle& shot) {
  out.push_back(Strip(prefix + "bomb", 5, key, [&](cairo_t* cr, int p) { DrawBomb(cr, bomb, p); }));
  // The flame variant is only the random seed; each kind passes another number, 1 to 4, so that
  // their blasts wobble differently.
  out.push_back(Strip(prefix + "bombb", 5, key, [&](cairo_t* cr, int p) { DrawFlame(cr, flame, p, flameVariant); }));
  out.push_back(Strip(prefix + "gun", 5, key, [&](cairo_t* cr, int p) { DrawShot(cr, shot, p); }));
  out.push_back(Strip(prefix + "gunb", 6, key, [&](cairo_t* cr, int p) { DrawBurst(cr, shot, p); }));
}

}  // namespace

// Adds 9 items for p_, 9 for b1_, 6 rollers, then 9 each for b2_ and b3_, 42 in all. An item
// inserted in the middle would move the position of everything after it.
TItems MakeActorPictures() {
  TItems out;
  AddFacings(out, "p_", [](cairo_t* cr, int d) { DrawHero(cr, d); });

  const TBombStyle heroBomb{0x2A3A66, 0x8A6A3A, 0xFFB030, 0xFFFBE0, false, 0};
  const TFlameStyle heroFlame{0xF06A1C, 0xFFB030, 0xFFF4B0, 0x8A2A10};
  const TShotStyle heroShot{0x30D8F0, 0xF0FFFF, 4};
  AddArms(out, "p_", kKeyDark, heroBomb, heroFlame, 1, heroShot);

  const TShooterStyle& s1 = kShooter[0];
  const TShooterStyle& s2 = kShooter[1];
  const TShooterStyle& s3 = kShooter[2];
  AddFacings(out, "b1_", [&](cairo_t* cr, int d) { DrawShooter(cr, s1, d); });
  const TBombStyle mine{0x4A5468, 0x6A6A6A, 0xFF7030, 0xFFF0C0, true, 0x80FF60};
  const TFlameStyle mineFlame{0xE0802A, 0xD8E040, 0xF8FFD0, 0x4A6A20};
  const TShotStyle shot1{0x70E040, 0xEAFFD0, 6};
  // These four keep the order AddArms uses but are written out, because this kind's shot is an orb
  // of its own rather than the star that AddArms draws.
  out.push_back(Strip("b1_bomb", 5, kKeyDark, [&](cairo_t* cr, int p) { DrawBomb(cr, mine, p); }));
  out.push_back(Strip("b1_bombb", 5, kKeyDark, [&](cairo_t* cr, int p) { DrawFlame(cr, mineFlame, p, 2); }));
  out.push_back(Strip("b1_gun", 5, kKeyDark, [&](cairo_t* cr, int p) {
    // Cluster parts: pulsing green orbs.
    const double r = 7 + p * 1.0;
    Glow(cr, 24, 24, r * 2, 0x70E040, 0.9);
    CirclePath(cr, 24, 24, r);
    FillShaded(cr, 0x60C838, 24, 24, r, 1.5);
    CirclePath(cr, 24, 24, r * 0.45);
    FillFlat(cr, 0xD8FFB0, 0);
    Highlight(cr, 24 - r * 0.4, 24 - r * 0.4, r * 0.3, r * 0.2, 0.9);
  }));
  out.push_back(Strip("b1_gunb", 6, kKeyDark, [&](cairo_t* cr, int p) { DrawBurst(cr, shot1, p); }));

  // The numbers in these names are the monster codes, while the table is indexed 0 to 2.
  const TRollerStyle& r0 = kRoller[0];
  const TRollerStyle& r3 = kRoller[1];
  const TRollerStyle& r7 = kRoller[2];
  // Each roller adds its head-on strip first and its side view second.
  out.push_back(Strip("b0_v", 5, kKeyDark, [&](cairo_t* cr, int p) { DrawRollerV(cr, r0, p); }));
  out.push_back(Strip("b0_h", 5, kKeyDark, [&](cairo_t* cr, int p) { DrawRollerH(cr, r0, p); }));
  out.push_back(Strip("b0_v_", 5, zv::TRgb{1, 5, 5}, [&](cairo_t* cr, int p) { DrawRollerV(cr, r3, p); }));
  out.push_back(Strip("b0_h_", 5, zv::TRgb{1, 5, 5}, [&](cairo_t* cr, int p) { DrawRollerH(cr, r3, p); }));
  out.push_back(Strip("b0_v_1", 5, zv::TRgb{6, 0, 5}, [&](cairo_t* cr, int p) { DrawRollerV(cr, r7, p); }));
  out.push_back(Strip("b0_h_1", 5, zv::TRgb{6, 0, 5}, [&](cairo_t* cr, int p) { DrawRollerH(cr, r7, p); }));

  AddFacings(out, "b2_", [&](cairo_t* cr, int d) { DrawShooter(cr, s2, d); });
  const zv::TRgb k2{0, 6, 6};
  const TBombStyle bomb2{0x5A3A90, 0x6A5A7A, 0xFF70E0, 0xFFE8FF, false, 0};
  const TFlameStyle flame2{0xB050E0, 0xF080F0, 0xFFE0FF, 0x4A2070};
  const TShotStyle shot2{0xD060FF, 0xFFE0FF, 5};
  // Only the arms take this kind's own key; its facings above keep the grey one.
  AddArms(out, "b2_", k2, bomb2, flame2, 3, shot2);

  AddFacings(out, "b3_", [&](cairo_t* cr, int d) { DrawShooter(cr, s3, d); });
  const zv::TRgb k3{6, 0, 6};
  const TBombStyle bomb3{0xD8A028, 0x6A5A3A, 0x4090FF, 0xE0F4FF, false, 0};
  const TFlameStyle flame3{0x3070E8, 0x60B0FF, 0xE8F8FF, 0x1A2A70};
  const TShotStyle shot3{0xFF6A28, 0xFFF0A0, 3};
  AddArms(out, "b3_", k3, bomb3, flame3, 4, shot3);
  return out;
}

}  // namespace ag
