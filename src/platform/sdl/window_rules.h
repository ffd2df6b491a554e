#pragma once
// Where the game's window goes and where the frame lies in it: pure rules, checked
// without a display.
#include "platform/dxdraw.h"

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

// The scaling a screen gets when the player chose none: whole-number scaling when
// that fills at least 85 % of the screen's height, else fit (1366 x 768 would show a
// 640 x 480 picture in a sea of black).
TScaleMode DefaultScaleMode(int screenW, int screenH);

// The window for a mode: integer keeps whole multiples (WindowScale); fit and stretch
// take the largest 4:3 size that fits the usable desktop with room for the window's
// edges, at least 640 x 480. Centred as CentredWindow places it.
TWindowRect WindowFor(TScaleMode mode, const TWindowRect& screen, const TWindowRect& usable);

// Where the frame lies in an output of outW x outH pixels: integer, the largest whole
// multiple that fits (at least 1), centred; fit, the largest size of the frame's shape
// that fits, centred; stretch, the whole output.
TWindowRect FrameRect(TScaleMode mode, int outW, int outH);

// The whole-number enlargement made before a smooth scaling to `r`: the smallest that
// is at least as large as `r` both ways, so the smoothing only ever shrinks and each
// game pixel keeps a crisp core. 1 when `r` is no larger than the frame.
int UpscaleFactor(const TWindowRect& r);

// Whether `r` is an exact whole multiple of the frame (drawn sharp, with no smoothing).
bool WholeMultiple(const TWindowRect& r);

}  // namespace zv::sdl
