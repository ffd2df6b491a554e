#pragma once
// Where the game's window goes: pure rules, checked without a display.
namespace zv::sdl {

struct TWindowRect {
  int X = 0, Y = 0, W = 0, H = 0;
  friend bool operator==(const TWindowRect&, const TWindowRect&) = default;
};

// The largest whole multiple of 640 x 480 (at least 1) that fits the usable part of
// the desktop with room left for the window's title bar and edges, so the window is
// not a stamp on a large screen while every game pixel stays a square of k x k.
int WindowScale(int usableW, int usableH);

// A window of 640 x 480 times `scale`, centred on the screen (integer division, as
// the 640 x 480 window has always been placed), pulled inside the usable area when the
// panels of the desktop would cover its top or left.
TWindowRect CentredWindow(const TWindowRect& screen, const TWindowRect& usable, int scale);

}  // namespace zv::sdl
