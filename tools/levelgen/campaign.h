#pragma once
// The campaign: one plan per shipped level, from the teaching first level to the
// finale. docs/levels.md describes the curve in words.
#include <cstdint>
#include <vector>

#include "tools/levelgen/archetypes.h"

namespace zv::levelgen {

struct TSquad {
  TArchetype Kind;
  int32_t Code;    // class code 0-9
  int32_t Count;
  TTuning Tuning;
};

struct TLevelPlan {
  int32_t Keys = 3;
  int32_t Vaults = 0;        // keys sealed behind a breakable wall: the walls the level requires
  int32_t Tour = 300;        // cells walked from the entrance through every key to the exit
  int32_t Secrets = 5;       // dead ends sealed by a breakable wall with a reward inside
  int32_t Lives = 1;         // extra lives, always in secrets
  int32_t Shortcuts = 12;    // breakable walls between far-apart corridors
  int32_t LoopPercent = 25;  // screen borders opened beyond the spanning tree
  int32_t BreakDoorPercent = 30;  // of those, sealed with a breakable wall
  int32_t BraidPercent = 35; // dead ends inside a screen opened into a loop
  int32_t MazeWeight = 45, RoomsWeight = 25, HallWeight = 10, BlocksWeight = 20;  // screen styles
  int32_t DotRunPercent = 45;  // straight corridor runs lined with dots
  int32_t PathWeight = 3;    // how much likelier a monster sits on a screen the journey crosses
  int32_t MonsterPercent = 100;  // every squad's count scaled by this (at least one of each)
  bool DotTrail = false;     // dots along the whole journey (the first levels show the way)
  std::vector<uint8_t> Gifts;        // power-ups lying in the open along the journey
  std::vector<uint8_t> SecretPool;   // rewards drawn for the secrets
  std::vector<TSquad> Squads;
  // Extra machines placed after the squads, at exactly these counts, each squad from a
  // random stream of its own: one more in a count adds that one machine and moves nothing
  // else, where a step of MonsterPercent places every squad anew. The fine knob of the
  // difficulty curve; empty, the level is what the squads alone make.
  std::vector<TSquad> Reinforcements;
};

// Plans of levels 1 to kCampaignLevels.
constexpr int32_t kCampaignLevels = 10;
TLevelPlan CampaignPlan(int32_t level);

}  // namespace zv::levelgen
