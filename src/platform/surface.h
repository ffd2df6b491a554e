#pragma once
// The 640 x 480 RGB565 back buffer every screen is drawn on. Plain memory: it runs
// and is tested with no display at all. The display (SDL, or nothing in the runner)
// is reached through TPresenter at Flip.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/geometry.h"

namespace zv {

// Receives every drawing operation when a log is attached (the runner's --draws).
class TDrawLog {
 public:
  virtual ~TDrawLog() = default;
  virtual void LogDraw(std::string_view list, int item, int pattern, int x, int y) = 0;
  virtual void LogAlpha(std::string_view list, int item, int pattern, const TRect& rect, int alpha) = 0;
  virtual void LogClear() = 0;
};

// Shows a finished frame.
class TPresenter {
 public:
  virtual ~TPresenter() = default;
  virtual void Present(const uint16_t* pixels, int width, int height) = 0;
};

class TSurface {
 public:
  static constexpr int Width = 640;
  static constexpr int Height = 480;

  uint16_t* Pixels() { return Buffer.data(); }
  const uint16_t* Pixels() const { return Buffer.data(); }
  uint16_t Pixel(int x, int y) const { return Buffer[static_cast<size_t>(y) * Width + x]; }

  // Can a frame be drawn now? False while the display is finalised (e.g. during the F8 switch).
  bool CanDraw() const { return Ready; }
  void SetCanDraw(bool ready) { Ready = ready; }

  void FillBlack();
  void Flip();  // hands the buffer to the presenter, if any

  void SetPresenter(TPresenter* presenter) { Presenter = presenter; }
  void SetDrawLog(TDrawLog* log) { Log = log; }
  TDrawLog* DrawLog() const { return Log; }
  uint64_t FlipCount() const { return Flips; }

 private:
  std::array<uint16_t, static_cast<std::size_t>(Width) * Height> Buffer{};
  bool Ready = true;
  TPresenter* Presenter = nullptr;
  TDrawLog* Log = nullptr;
  uint64_t Flips = 0;
};

}  // namespace zv
