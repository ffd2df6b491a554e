// The decompressed content of a level file, so that mutations reach the grid and the
// monster section instead of dying in zlib's checksum. Parsed into storage kept from
// one input to the next, as the game's reader does, on the small grid of level_shape.h.
#include "fuzz_target.h"
#include "game/level.h"
#include "level_shape.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zv::TLevelFile level;
  try {
    zv::ParseLevelPayload(zv::fuzz::Bytes(data, size), "L01.lvl", level, zv::fuzz::kLevelShape);
    if (level.Cells.size() != zv::fuzz::kLevelShape.CellCount()) __builtin_trap();
    for (const zv::TMonsterRec& m : level.Monsters)
      if (static_cast<uint32_t>(m.Code) < zv::kMonsterCodes && !zv::fuzz::kLevelShape.Contains(m.Row, m.Col)) __builtin_trap();
  } catch (const zv::TDataError&) {
  }
  return 0;
}
