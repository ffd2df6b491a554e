#include "tools/levelgen/archetypes.h"

#include <stdexcept>
#include <string>

#include "game/level_writer.h"
#include "game/monster_kinds.h"

namespace zv::levelgen {

namespace {
// Way-finding modes of the far half (0 Spin, 1 Roam, 2 RoamTimed) and of the near
// half (0 Spin, 1 Chase, 2 ChaseTimed); shooting modes (1 by chance, 2 at a fixed rate).
constexpr uint8_t kSpin = 0, kRoam = 1, kTimed = 2, kChase = 1;
constexpr uint8_t kByChance = 1, kRhythm = 2;

// The monster class whose behaviour blocks an archetype fills.
TMonsterClass ArchetypeClass(TArchetype kind) {
  switch (kind) {
    case TArchetype::Drifter: case TArchetype::Hunter: case TArchetype::Guard: return mkRoller;
    case TArchetype::Gunner: case TArchetype::Sentry: return mkShooter;
    case TArchetype::Swarm: return mkCluster;
    case TArchetype::Mine: return mkMine;
    case TArchetype::BombLayer: return mkBombLayer;
    case TArchetype::Turret: break;
  }
  return mkTurret;
}
}  // namespace

TMonsterRec MakeArchetype(TArchetype kind, int32_t code, int32_t row, int32_t col, const TTuning& t) {
  // A plan that pairs an archetype with a code of another class would ship monsters
  // whose blocks mean something else: refuse it while the levels are built.
  if (!IsMonsterCode(code) || MonsterKind(code).Class != ArchetypeClass(kind))
    throw std::invalid_argument(std::string("a ") + ArchetypeName(kind) + " cannot be made as class code " +
                                std::to_string(code));
  switch (kind) {
    case TArchetype::Drifter:
      return MakeMonster(code, row, col, MakeBehaviour({.Mode = kRoam, .Param = 25, .Arg1 = t.Speed}));
    case TArchetype::Hunter:
      return MakeMonster(code, row, col,
                         MakeBehaviour({.Mode = kRoam, .Param = 30, .Arg1 = t.Speed}, t.Radius,
                                       {.Mode = kChase, .Param = t.ChaseChance, .Arg1 = t.ChaseSpeed}));
    case TArchetype::Guard:
      // Walks straight for at least Period frames, pauses Period frames, turns; near
      // the hero it pauses a third as long and then always heads for him.
      return MakeMonster(code, row, col,
                         MakeBehaviour({.Mode = kTimed, .Param = t.Period, .Count = t.Period, .Arg1 = t.Speed}, t.Radius,
                                       {.Mode = kTimed, .Param = static_cast<int16_t>(t.Period / 3), .Arg1 = t.ChaseSpeed}));
    case TArchetype::Gunner:
      return MakeMonster(code, row, col,
                         MakeBehaviour({.Mode = kRoam, .Param = 30, .Arg1 = t.Speed}, t.Radius,
                                       {.Mode = kChase, .Param = t.ChaseChance, .Arg1 = t.Speed}),
                         MakeBehaviour({.Mode = kByChance, .Param = 2, .Arg1 = 1, .Arg2 = t.Life}, t.Radius,
                                       {.Mode = kRhythm, .Param = t.Period, .Count = t.Period, .Arg1 = t.Power, .Arg2 = t.Life}));
    case TArchetype::Sentry:
      return MakeMonster(code, row, col, MakeBehaviour({.Mode = kSpin, .Param = t.Period, .Count = t.Period}),
                         MakeBehaviour({.Mode = kRhythm, .Param = t.Period, .Count = static_cast<int16_t>(t.Period / 2), .Arg1 = t.Power, .Arg2 = t.Life}));
    case TArchetype::Swarm:
      return MakeMonster(code, row, col,
                         MakeBehaviour({.Mode = kRoam, .Param = 35, .Arg1 = t.Speed}, t.Radius,
                                       {.Mode = kChase, .Param = t.ChaseChance, .Arg1 = t.ChaseSpeed}),
                         // Bursts when the hero is a cell and a half away.
                         MakeBehaviour({}, 72, {.Arg1 = t.Parts, .Arg2 = t.Life}));
    case TArchetype::Mine:
      return MakeMonster(code, row, col, MakeBehaviour({.Mode = kRoam, .Param = 20, .Arg1 = t.Speed}), {},
                         MakeBehaviour({}, t.Radius, {.Arg1 = t.Power, .Arg2 = static_cast<uint8_t>(t.Period)}));
    case TArchetype::BombLayer:
      return MakeMonster(code, row, col, {}, {},
                         MakeBehaviour({.Mode = 0, .Param = t.Period, .Arg1 = t.Power, .Arg2 = 75}));
    case TArchetype::Turret:
      return MakeMonster(code, row, col, {}, MakeBehaviour({.Param = t.Period, .Arg1 = t.Power, .Arg2 = t.Life}));
  }
  return MakeMonster(code, row, col);
}

const char* ArchetypeName(TArchetype kind) {
  switch (kind) {
    case TArchetype::Drifter: return "drifter";
    case TArchetype::Hunter: return "hunter";
    case TArchetype::Guard: return "guard";
    case TArchetype::Gunner: return "gunner";
    case TArchetype::Sentry: return "sentry";
    case TArchetype::Swarm: return "swarm";
    case TArchetype::Mine: return "mine";
    case TArchetype::BombLayer: return "bomb layer";
    case TArchetype::Turret: return "turret";
  }
  return "?";
}

}  // namespace zv::levelgen
