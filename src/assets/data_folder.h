#pragma once
// The check of the DATA folder at start-up. It decodes nothing (each picture pack is
// decoded when it is first used); it reads every pack's bytes once, so that a missing
// or damaged folder is named at once instead of in the middle of a game.
#include <span>
#include <string>

#include "assets/embedded.h"

namespace zv {

// The picture packs the game cannot do without, by file name.
std::span<const char* const> RequiredPacks();

// Throws TDataError naming the first bad file: a pack missing, empty or not starting
// as a zlib stream does; where `built` records the pack (BuiltDataFiles), a size or a
// CRC-32 other than the build's; level 1 (`firstLevel`) missing. `dataDir` ends in '/'.
void CheckDataFolder(const std::string& dataDir, const std::string& firstLevel, std::span<const TDataFileSum> built);

}  // namespace zv
