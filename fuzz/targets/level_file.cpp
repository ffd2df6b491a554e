// A whole level file as read from DATA: the zlib stream and everything inside it,
// through the game's own reader (which keeps its buffers from one file to the next).
#include "fuzz_target.h"
#include "game/level.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zv::TLevelReader reader;
  try {
    const zv::TLevelFile& level = reader.Read(zv::fuzz::Bytes(data, size), "L01.lvl");
    if (level.Cells.size() != static_cast<size_t>(zv::kLevelRows) * zv::kLevelCols) __builtin_trap();
  } catch (const zv::TDataError&) {
  }
  return 0;
}
