#pragma once
// The ten monster kinds of the level file's class codes: which class runs each, its
// first picture, what hurts it and how the tools describe it. Every part of the game
// and its tools that asks "what is code N" reads this one table.
#include <cstdint>

#include "assets/catalogue.h"
#include "game/types.h"

namespace zv {

// Class codes as level files store them.
enum TMonsterCode : int32_t {
  mcRoller = 0,
  mcShooter = 1,
  mcCluster = 2,
  mcArmouredRoller = 3,  // shots pass it by
  mcMine = 4,
  mcBombLayer = 5,
  mcTurret = 6,
  mcCrystalRoller = 7,   // only contact kills it
  mcArmouredShooter = 8, // shots pass it by
  mcCrystalShooter = 9,  // only contact kills it
};
static_assert(mcCrystalShooter + 1 == kMonsterCodes);

// The six classes; the codes of one class differ only in pictures and damage set.
enum TMonsterClass : uint8_t {
  mkRoller,     // TPlayerB0: walks, harms by contact
  mkShooter,    // TPlayerB1: walks and fires ahead
  mkCluster,    // TPlayerB2: a swarm that bursts into shots
  mkMine,       // TPlayerB3: walks, arms near the hero, leaves a bomb
  mkBombLayer,  // TPlayerB4: hidden, lays bombs at a fixed rate
  mkTurret,     // TPlayerB5: hidden, fires four ways at a fixed rate
};

struct TMonsterKind {
  TMonsterClass Class;
  const char* ClassName;  // as the runner's state names it
  uint8_t Sprite;         // first picture in ilP
  TDamageSet Vulnerable;  // damage kinds that hurt it
  bool Shoots;            // fires ahead while it walks (the shooter class)
  bool Hidden;            // never drawn, never hit, never walks
  const char* Name;       // what the level tool calls it
};

namespace monster_kinds_detail {
constexpr TDamageSet kBlastContact = DamageBit(dkBlast) | DamageBit(dkContact);
constexpr TDamageSet kContactOnly = DamageBit(dkContact);
}  // namespace monster_kinds_detail

inline constexpr TMonsterKind kMonsterKinds[kMonsterCodes] = {
    // clang-format off
    {mkRoller,    "TPlayerB0", apRoller0,   kAllDamage,                          false, false, "roller"},
    {mkShooter,   "TPlayerB1", apShooter1,  kAllDamage,                          true,  false, "shooter"},
    {mkCluster,   "TPlayerB2", apShot1,     kAllDamage,                          false, false, "cluster"},
    {mkRoller,    "TPlayerB0", apRoller3,   monster_kinds_detail::kBlastContact, false, false, "armoured roller"},
    {mkMine,      "TPlayerB3", apMine,      kAllDamage,                          false, false, "mine"},
    {mkBombLayer, "TPlayerB4", apLayerBomb, 0,                                   false, true,  "bomb layer"},
    {mkTurret,    "TPlayerB5", apShot9,     0,                                   false, true,  "turret"},
    {mkRoller,    "TPlayerB0", apRoller7,   monster_kinds_detail::kContactOnly,  false, false, "crystal roller"},
    {mkShooter,   "TPlayerB1", apShooter8,  monster_kinds_detail::kBlastContact, true,  false, "armoured shooter"},
    {mkShooter,   "TPlayerB1", apShooter9,  monster_kinds_detail::kContactOnly,  true,  false, "crystal shooter"},
    // clang-format on
};

// Compared unsigned, so negative codes are unknown too.
constexpr bool IsMonsterCode(int32_t code) { return static_cast<uint32_t>(code) < static_cast<uint32_t>(kMonsterCodes); }
// The kind of a known code (check with IsMonsterCode first).
constexpr const TMonsterKind& MonsterKind(int32_t code) { return kMonsterKinds[static_cast<uint32_t>(code)]; }

}  // namespace zv
