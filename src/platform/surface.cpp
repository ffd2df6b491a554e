#include "platform/surface.h"

namespace zv {

void TSurface::FillBlack() {
  Buffer.fill(0);
  if (Log) Log->LogClear();
}

void TSurface::Flip() {
  ++Flips;
  if (Presenter) Presenter->Present(Buffer.data(), Width, Height);
}

}  // namespace zv
