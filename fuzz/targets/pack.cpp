// A picture pack (DATA/*.gp). A pack that reads must write back to the same items.
// Read with small limits (the checks are the same), so that no input inflates to
// megabytes of pixels.
#include "fuzz_target.h"
#include "platform/errors.h"
#include "platform/pack.h"

namespace {
constexpr zv::TPackLimits kLimits{.MaxItems = 8, .MaxSide = 64, .MaxPixels = 4096};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<zv::TImageItem> items;
  try {
    items = zv::ReadPack(zv::fuzz::Bytes(data, size), "B01.gp", kLimits);
  } catch (const zv::TDataError&) {
    return 0;
  }
  if (zv::ReadPack(zv::WritePack(items), "again.gp", kLimits) != items) __builtin_trap();
  return 0;
}
