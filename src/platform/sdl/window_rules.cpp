#include "platform/sdl/window_rules.h"

#include <algorithm>

namespace zv::sdl {

namespace {
constexpr int kWidth = 640, kHeight = 480;
// Room kept for the decorations a window manager adds around the client area.
constexpr int kSideRoom = 32, kTopRoom = 48;
}  // namespace

int WindowScale(int usableW, int usableH) {
  int k = 1;
  while (kWidth * (k + 1) + kSideRoom <= usableW && kHeight * (k + 1) + kTopRoom <= usableH) ++k;
  return k;
}

TWindowRect CentredWindow(const TWindowRect& screen, const TWindowRect& usable, int scale) {
  TWindowRect r;
  r.W = kWidth * scale;
  r.H = kHeight * scale;
  r.X = screen.X + (screen.W - r.W) / 2;
  r.Y = screen.Y + (screen.H - r.H) / 2;
  // Keep the top-left corner (and so the title bar) on the usable part of the desktop.
  if (usable.W > 0 && usable.H > 0) {
    r.X = std::max(r.X, usable.X);
    r.Y = std::max(r.Y, usable.Y);
  }
  return r;
}

}  // namespace zv::sdl
