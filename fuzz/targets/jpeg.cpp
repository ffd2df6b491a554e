// A JPEG picture as stored in the program.
#include "fuzz_target.h"
#include "platform/errors.h"
#include "platform/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const zv::TImageItem item = zv::DecodeJpeg(zv::fuzz::Bytes(data, size), "picture");
    if (item.Width < 1 || item.Height < 1 || item.Width > zv::kJpegMaxSide || item.Height > zv::kJpegMaxSide ||
        item.Pixels.size() != static_cast<size_t>(item.Width) * static_cast<size_t>(item.Height))
      __builtin_trap();
  } catch (const zv::TDataError&) {
  }
  return 0;
}
