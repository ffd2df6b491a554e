// A whole level file as read from DATA: the zlib stream and everything inside it,
// through the game's own reader (which keeps its buffers from one file to the next),
// on the small grid of level_shape.h.
#include "fuzz_target.h"
#include "game/level.h"
#include "level_shape.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zv::TLevelReader reader(zv::fuzz::kLevelShape);
  try {
    const zv::TLevelFile& level = reader.Read(zv::fuzz::Bytes(data, size), "L01.lvl");
    if (level.Cells.size() != zv::fuzz::kLevelShape.CellCount()) __builtin_trap();
    for (const zv::TMonsterRec& m : level.Monsters)
      if (static_cast<uint32_t>(m.Code) < zv::kMonsterCodes && !zv::fuzz::kLevelShape.Contains(m.Row, m.Col))
        __builtin_trap();
  } catch (const zv::TDataError&) {
  }
  return 0;
}
