/*
 * Works out window and frame rectangles by integer arithmetic alone, keeping no state. WindowFor
 * chooses the window, going through WindowScale and CentredWindow for whole multiples. FrameRect
 * places the picture inside an output, and UpscaleFactor and WholeMultiple relate such a rectangle
 * to 640 x 480.
 */
#include "platform/sdl/window_rules.h"

#include <algorithm>

namespace zv::sdl {

namespace {
constexpr int kWidth = 640, kHeight = 480;
// Room kept for the decorations a window manager adds around the client area.
constexpr int kSideRoom = 32, kTopRoom = 48;
}  // namespace

int WindowScale(int usableW, int usableH) {
  // The loop tests the next multiple, so 1 stands even when nothing fits. A usable 1920 x 1040
  // gives 2, since 3 would need 1952 x 1488.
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
    // Only a lower bound: a window larger than the usable area still reaches past its right or
    // bottom edge.
    r.X = std::max(r.X, usable.X);
    r.Y = std::max(r.Y, usable.Y);
  }
  return r;
}

TScaleMode DefaultScaleMode(int screenW, int screenH) {
  if (screenW <= 0 || screenH <= 0) return TScaleMode::Integer;
  const int k = std::max(1, std::min(screenW / kWidth, screenH / kHeight));
  // 85 %: 1920 x 1080 at 2x (89 %) stays sharp; 1366 x 768 at 1x (63 %) does not.
  return kHeight * k * 100 >= screenH * 85 ? TScaleMode::Integer : TScaleMode::Fit;
}

TWindowRect WindowFor(TScaleMode mode, const TWindowRect& screen, const TWindowRect& usable) {
  if (mode == TScaleMode::Integer) return CentredWindow(screen, usable, WindowScale(usable.W, usable.H));
  const int roomW = usable.W - kSideRoom, roomH = usable.H - kTopRoom;
  int w = kWidth, h = kHeight;
  // Compares the shapes without dividing; in a wider room the height decides. A usable 1366 x 728
  // leaves 1334 x 680, so the window is 906 x 680.
  if (roomW * kHeight >= roomH * kWidth) {
    h = std::max(kHeight, roomH);
    w = h * kWidth / kHeight;
  } else {
    w = std::max(kWidth, roomW);
    h = w * kHeight / kWidth;
  }
  TWindowRect r;
  r.W = w;
  r.H = h;
  r.X = screen.X + (screen.W - w) / 2;
  r.Y = screen.Y + (screen.H - h) / 2;
  if (usable.W > 0 && usable.H > 0) {
    r.X = std::max(r.X, usable.X);
    r.Y = std::max(r.Y, usable.Y);
  }
  return r;
}

TWindowRect FrameRect(TScaleMode mode, int outW, int outH) {
  if (outW <= 0 || outH <= 0) return {0, 0, 0, 0};
  int w = outW, h = outH;
  if (mode == TScaleMode::Integer) {
    // An output smaller than the frame keeps k at 1 and gets a negative offset: 600 wide gives X =
    // -20.
    const int k = std::max(1, std::min(outW / kWidth, outH / kHeight));
    w = kWidth * k;
    h = kHeight * k;
  } else if (mode == TScaleMode::Fit) {
    // 64-bit products: no overflow on any screen.
    if (static_cast<long long>(outW) * kHeight >= static_cast<long long>(outH) * kWidth) {
      w = static_cast<int>(static_cast<long long>(outH) * kWidth / kHeight);
    } else {
      h = static_cast<int>(static_cast<long long>(outW) * kHeight / kWidth);
    }
  }
  return {(outW - w) / 2, (outH - h) / 2, w, h};
}

int UpscaleFactor(const TWindowRect& r) {
  // Rounds up: 906 x 680 gives 2 both ways.
  const int kx = (r.W + kWidth - 1) / kWidth, ky = (r.H + kHeight - 1) / kHeight;
  return std::max(1, std::max(kx, ky));
}

bool WholeMultiple(const TWindowRect& r) {
  // Equal quotients also rule out a zero height, as W is at least 640 here.
  return r.W > 0 && r.W % kWidth == 0 && r.H % kHeight == 0 && r.W / kWidth == r.H / kHeight;
}

}  // namespace zv::sdl
