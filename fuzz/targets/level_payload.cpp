// The decompressed content of a level file, so that mutations reach the grid and the
// monster section instead of dying in zlib's checksum. Parsed into storage kept from
// one input to the next, as the game's reader does.
#include "fuzz_target.h"
#include "game/level.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zv::TLevelFile level;
  try {
    zv::ParseLevelPayload(zv::fuzz::Bytes(data, size), "L01.lvl", level);
    if (level.Cells.size() != static_cast<size_t>(zv::kLevelRows) * zv::kLevelCols) __builtin_trap();
    for (const zv::TMonsterRec& m : level.Monsters)
      if (static_cast<uint32_t>(m.Code) < zv::kMonsterCodes && !zv::TLevel::IsInside(m.Row, m.Col)) __builtin_trap();
  } catch (const zv::TDataError&) {
  }
  return 0;
}
