// A picture pack (DATA/*.gp). A pack that reads must write back to the same items.
#include "fuzz_target.h"
#include "platform/errors.h"
#include "platform/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<zv::TImageItem> items;
  try {
    items = zv::ReadPack(zv::fuzz::Bytes(data, size), "B01.gp");
  } catch (const zv::TDataError&) {
    return 0;
  }
  if (zv::ReadPack(zv::WritePack(items), "again.gp") != items) __builtin_trap();
  return 0;
}
