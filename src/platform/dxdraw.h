#pragma once
// The drawing surface with its display: initialise and finalise (with events), the
// full-screen option switched at run time, the can-draw test, the frame timer and the
// error handler that shows a message and lets the program go on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/surface.h"

namespace zv {

// How the 640 x 480 frame fills the screen or window: by the largest whole number
// that fits (every pixel a sharp square, borders left black), as large as fits with
// the shape kept (a whole-number enlargement smoothed down to size), or all of it.
enum class TScaleMode : uint8_t { Integer, Fit, Stretch };
// The mode F9 switches to.
constexpr TScaleMode NextScaleMode(TScaleMode m) {
  return m == TScaleMode::Integer ? TScaleMode::Fit : m == TScaleMode::Fit ? TScaleMode::Stretch : TScaleMode::Integer;
}

// What the game needs of a real display; the SDL one lives in platform/sdl.
class TDisplay {
 public:
  virtual ~TDisplay() = default;
  // Switches the window between desktop full screen (letterboxed 640 x 480) and a window.
  virtual void ApplyMode(bool fullScreen) = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  virtual void StorePlacement() = 0;
  virtual void RestorePlacement() = 0;
  // Centres a 640 x 480 (or scaled) window on the desktop.
  virtual void CentreWindow() = 0;
  // The platform's default error handler: shows the message over the game.
  virtual void ShowError(const std::string& message) = 0;
  virtual void SetScaleMode(TScaleMode /*mode*/) {}
  virtual TScaleMode ScaleMode() const { return TScaleMode::Integer; }
};

class TDXDraw {
 public:
  TSurface Surface;
  bool FullScreen = true;          // doFullScreen
  TScaleMode Scale = TScaleMode::Integer;
  TDisplay* Display = nullptr;     // none in the runner
  std::function<void()> OnInitialize, OnFinalize;

  bool Initialized() const { return Ready; }
  void Initialize();
  void Finalize();

 private:
  bool Ready = false;
};

// The 33 ms frame timer: fires only while enabled; the lag count is the number of
// whole periods since the previous frame, measured from a fixed origin so that no
// drift builds up.
class TDXTimer {
 public:
  static constexpr int Interval = 33;
  bool Enabled() const { return On; }
  // Switching on starts a fresh origin at the next Due(): time spent switched off
  // (e.g. while the display is being switched) is not counted as lag.
  void SetEnabled(bool on) {
    if (on && !On) PendingRestart = true;
    On = on;
  }
  // Given the milliseconds since the origin, returns the lag count of a frame that is
  // due now, or 0 when none is.
  int Due(uint64_t nowMs);
  // Milliseconds until the next frame is due (for sleeping between frames).
  uint64_t MsUntilDue(uint64_t nowMs) const;
  void Restart(uint64_t nowMs);

 private:
  bool On = false;
  bool PendingRestart = false;
  uint64_t LastPeriod = 0;
  uint64_t Origin = 0;
};

}  // namespace zv
