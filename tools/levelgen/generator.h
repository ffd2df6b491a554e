#pragma once
// Builds one level from its plan. The same plan and seed always give the same level:
// the generator draws only from its own seeded generator and never iterates an
// unordered container.
#include <cstdint>
#include <string>

#include "game/level_writer.h"
#include "tools/levelgen/campaign.h"

namespace zv::levelgen {

struct TGenerated {
  TLevelBuilder Level;
  int32_t TourCells = 0;  // length of the planned journey: entrance, keys in order, exit
  int32_t Vaults = 0;     // keys sealed behind a breakable wall
  std::string Summary;    // one line for the build log
};

TGenerated GenerateLevel(int32_t number, const TLevelPlan& plan, uint64_t seed);

}  // namespace zv::levelgen
