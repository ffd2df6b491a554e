// The continue file "save.lvl". Whatever reads must be within the bounds play can reach.
#include "fuzz_target.h"
#include "game/game.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const zv::TContinueData d = zv::ParseContinueFile(zv::fuzz::Bytes(data, size), "save.lvl");
    if (d.LevelNo < 1 || d.LevelNo > zv::kMaxLevelNumber || d.Lives < 0 || d.BombPower < 1 || d.ShotRange < 1)
      __builtin_trap();
  } catch (const zv::TDataError&) {
  }
  return 0;
}
