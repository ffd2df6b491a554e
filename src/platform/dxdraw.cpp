#include "platform/dxdraw.h"

namespace zv {

void TDXDraw::Initialize() {
  if (Display) Display->ApplyMode(FullScreen);
  Ready = true;
  Surface.SetCanDraw(true);
  if (OnInitialize) OnInitialize();
}

void TDXDraw::Finalize() {
  Ready = false;
  Surface.SetCanDraw(false);
  if (OnFinalize) OnFinalize();
}

void TDXTimer::Restart(uint64_t nowMs) {
  Origin = nowMs;
  LastPeriod = 0;
}

int TDXTimer::Due(uint64_t nowMs) {
  if (!On) return 0;
  if (PendingRestart) {
    Restart(nowMs);
    PendingRestart = false;
    return 0;
  }
  if (nowMs < Origin) return 0;
  const uint64_t period = (nowMs - Origin) / Interval;
  if (period <= LastPeriod) return 0;
  const uint64_t lag = period - LastPeriod;
  LastPeriod = period;
  return lag > 1000 ? 1000 : static_cast<int>(lag);
}

uint64_t TDXTimer::MsUntilDue(uint64_t nowMs) const {
  if (nowMs < Origin) return Interval;
  const uint64_t next = Origin + (LastPeriod + 1) * Interval;
  return next > nowMs ? next - nowMs : 0;
}

}  // namespace zv
