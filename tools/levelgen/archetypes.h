#pragma once
// Monster archetypes: named behaviours from which every shipped monster is made.
// Speeds are pixels per frame and divide 48 (a monster decides only on whole cells),
// radii are pixels between centres (48 per cell), periods are frames at 30 per second.
#include <cstdint>

#include "game/types.h"

namespace zv::levelgen {

enum class TArchetype : uint8_t {
  Drifter,    // roller that wanders and never chases: the first monster a player meets
  Hunter,     // roller that wanders and chases the hero when he comes near
  Guard,      // roller that walks, pauses, and chases in bursts (timed modes)
  Gunner,     // walking shooter: rare shots far away, a steady rhythm near
  Sentry,     // standing shooter that turns clockwise and fires where it faces
  Swarm,      // cluster that roams, chases and bursts into shots
  Mine,       // slow walker that arms when the hero comes near and leaves a bomb
  BombLayer,  // hidden, lays a bomb in its cell at a fixed rate
  Turret,     // hidden, fires four ways at a fixed rate
};

// How hard a monster of an archetype plays; the level plan chooses one per level.
struct TTuning {
  uint8_t Speed = 2;       // far (wandering) speed
  uint8_t ChaseSpeed = 3;  // near (chasing) speed
  uint16_t Radius = 144;   // near-half radius in pixels
  int16_t ChaseChance = 60;  // percent of chase decisions that head for the hero
  int16_t Period = 45;     // firing, laying or turning period in frames
  uint8_t Power = 1;       // shots per group, bomb reach
  uint8_t Life = 24;       // shot life in frames
  uint8_t Parts = 8;       // cluster parts
};

// Class code `code` (0-9) with the archetype's behaviour records at (row, col).
TMonsterRec MakeArchetype(TArchetype kind, int32_t code, int32_t row, int32_t col, const TTuning& t);

const char* ArchetypeName(TArchetype kind);

}  // namespace zv::levelgen
