// The monster roster and the monster classes: loading with its seeded draws, the hit
// queries, shooting, the cluster's burst, the mine, the bomb layer and the turret,
// kill counting after the fade-out, and replay of a scripted play.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/catalogue.h"
#include "game/level_writer.h"
#include "game/monster_kinds.h"
#include "game/random.h"
#include "game_fixture.h"
#include "platform/keys.h"

namespace zv {
namespace {

// A near distance the hero is within from its usual place in these tests, so near behaviour starts
// at once. It has to fit in uint16_t, whose largest value is 65535.
constexpr uint16_t kAlwaysNear = 60000;

// Each test starts from solid cells with rows 2 to 6, columns 1 to 13 opened, the hero outside
// that block and a fixed seed, so a test can predict positions and draws exactly.
class Monsters : public ::testing::Test {
 protected:
  void SetUp() override {
    F.SolidGrid();
    F.OpenLine(2, 1, 2, 13);  // an open block on screen 0 for the monsters
    F.OpenLine(3, 1, 3, 13);
    F.OpenLine(4, 1, 4, 13);
    F.OpenLine(5, 1, 5, 13);
    F.OpenLine(6, 1, 6, 13);
    F.PlaceHero(9, 12);
    // Loading draws from this generator, so a test that needs another seed sets it before calling
    // Load.
    F.Game->Rand.RandSeed = 1;
  }

  // Replaces the whole roster. KillBase is set to the number actually created, not to the number
  // of records, so Kills() starts at 0 and grows as monsters leave the list.
  void Load(const std::vector<TMonsterRec>& recs) {
    F.Game->Bad->LoadFromRecords(recs);
    F.Game->KillBase = static_cast<int16_t>(F.Game->Bad->Count());
  }
  // As after its fade-in: standing on its home cell.
  static void Wake(TPlayerB& m) {
    // Loading leaves a monster hidden in psNone. Setting these four fields by hand skips the
    // reveal and its frames of fading in, so a test can act on the first frame.
    m.Visible = true;
    m.State = psStop;
    m.Fade = 0;
    m.Blocked = false;
  }
  // The reference lasts only while the monster is in the roster: a later Load, or the think pass
  // that frees a dead monster, ends it. An index past the end throws.
  TPlayerB& At(size_t i) { return *F.Game->Bad->List.at(i); }
  // The record must have a known code; an unknown one creates nothing and At(0) would throw.
  TPlayerB& LoadOne(const TMonsterRec& rec) {
    Load({rec});
    Wake(At(0));
    return At(0);
  }
  // Shots fired in the last roster pass: not yet aged by the gun.
  std::vector<TShotRec> FreshShots(int16_t life) const {
    // Pass the life the shot was fired with. Each gun pass lowers Life, so a shot fired with 3
    // matches in its own frame and no longer matches a frame later.
    std::vector<TShotRec> out;
    for (int i = 0; i < F.Game->Gun->Count; ++i)
      if (F.Game->Gun->Items[static_cast<size_t>(i)].Life == life) out.push_back(F.Game->Gun->Items[static_cast<size_t>(i)]);
    return out;
  }

  // Tests that try several layouts call SetUp again on this same fixture to close the cells and
  // walls of the case before.
  test::TGameFixture F;
};

// ---- loading ----

TEST_F(Monsters, LoadCreatesEachCodesClassSpriteAndDamageSet) {
  struct TExpect {
    int32_t Code;
    const char* Class;
    uint8_t Sprite;
    TDamageSet Vulnerable;
  };
  const TDamageSet blastContact = DamageBit(dkBlast) | DamageBit(dkContact);
  const TExpect table[] = {
      {mcRoller, "TPlayerB0", apRoller0, kAllDamage},
      {mcShooter, "TPlayerB1", apShooter1, kAllDamage},
      {mcCluster, "TPlayerB2", apShot1, kAllDamage},
      {mcArmouredRoller, "TPlayerB0", apRoller3, blastContact},
      {mcMine, "TPlayerB3", apMine, kAllDamage},
      {mcBombLayer, "TPlayerB4", apLayerBomb, 0},
      {mcTurret, "TPlayerB5", apShot9, 0},
      {mcCrystalRoller, "TPlayerB0", apRoller7, DamageBit(dkContact)},
      {mcArmouredShooter, "TPlayerB1", apShooter8, blastContact},
      {mcCrystalShooter, "TPlayerB1", apShooter9, DamageBit(dkContact)},
  };
  std::vector<TMonsterRec> recs;
  for (const auto& e : table) {
    // The column is the code plus one, so each monster has a place of its own: code 3 stands in
    // column 4, which gives X 192 and Y 144.
    TMonsterRec r = MakeMonster(e.Code, 3, e.Code + 1);
    r.Move.Near = r.Shot.Near = r.Trap.Near = 1;  // stored flags are ignored
    recs.push_back(r);
  }
  Load(recs);
  ASSERT_EQ(F.Game->Bad->Count(), 10);
  // The roster keeps record order, so index i of the list pairs with row i of the table.
  for (size_t i = 0; i < 10; ++i) {
    const TPlayerB& m = At(i);
    const TExpect& e = table[i];
    SCOPED_TRACE(e.Code);
    EXPECT_EQ(std::string(MonsterClassName(m.Code)), e.Class);
    EXPECT_EQ(m.Sprite, e.Sprite);
    EXPECT_EQ(m.Vulnerable, e.Vulnerable);
    EXPECT_EQ(m.State, psNone);
    EXPECT_FALSE(m.Visible);
    EXPECT_EQ(m.Health, 100);
    EXPECT_EQ(m.X, (e.Code + 1) * 48);
    EXPECT_EQ(m.Y, 3 * 48);
    EXPECT_EQ(m.Home, (TPoint{e.Code + 1, 3}));
    EXPECT_EQ(m.Move.Near + m.Shot.Near + m.Trap.Near, 0);
  }
  // Class checks through the objects themselves, not only the names.
  EXPECT_NE(dynamic_cast<const TPlayerB0*>(&At(3)), nullptr);
  EXPECT_NE(dynamic_cast<const TPlayerB1*>(&At(9)), nullptr);
  EXPECT_NE(dynamic_cast<const TPlayerB2*>(&At(2)), nullptr);
  EXPECT_NE(dynamic_cast<const TPlayerB3*>(&At(4)), nullptr);
  EXPECT_NE(dynamic_cast<const TPlayerB4*>(&At(5)), nullptr);
  EXPECT_NE(dynamic_cast<const TPlayerB5*>(&At(6)), nullptr);
  // The valid codes end at 9; one past either end gives an empty name rather than a null pointer.
  EXPECT_STREQ(MonsterClassName(10), "");
  EXPECT_STREQ(MonsterClassName(-1), "");
}

TEST_F(Monsters, UnknownCodesCreateNothingAndLaterRecordsStillLoad) {
  // A skipped record leaves no gap in the list: the shooter is the fourth record but becomes
  // At(1), with X 5 * 48 = 240.
  Load({MakeMonster(10, 2, 2), MakeMonster(mcRoller, 2, 3), MakeMonster(-1, 2, 4), MakeMonster(mcShooter, 2, 5)});
  ASSERT_EQ(F.Game->Bad->Count(), 2);
  EXPECT_EQ(At(0).Code, 0);
  EXPECT_EQ(At(1).Code, 1);
  EXPECT_EQ(At(1).X, 5 * 48);
  // An empty load clears the former roster, and because KillBase becomes 0 as well, the monsters
  // thrown away don't count as kills.
  Load({});
  EXPECT_EQ(F.Game->Bad->Count(), 0);
  EXPECT_EQ(F.Game->Kills(), 0);
}

// The records of a level with every drawing class: a cluster of 16 parts between a
// bomb layer and a turret, and a second cluster of 3.
std::vector<TMonsterRec> DrawingRecords() {
  // Param is the upper bound of the first countdown draw, in Trap for the bomb layer and in Shot
  // for the turret. For a cluster the near settings hold the number of parts in Arg1 and their
  // life in Arg2.
  return {
      MakeMonster(mcBombLayer, 2, 2, {}, {}, MakeBehaviour({.Param = 40, .Count = 999, .Arg1 = 1, .Arg2 = 60})),
      MakeMonster(mcCluster, 2, 4, {}, MakeBehaviour({}, 0, {.Arg1 = 16, .Arg2 = 25})),
      MakeMonster(mcTurret, 2, 6, {}, MakeBehaviour({.Param = 70, .Count = 999, .Arg1 = 1, .Arg2 = 20})),
      MakeMonster(mcCluster, 2, 8, {}, MakeBehaviour({}, 0, {.Arg1 = 3, .Arg2 = 9})),
  };
}

TEST_F(Monsters, LoadDrawsCountdownsAndPartsInRecordOrder) {
  // The same value as the 16 given to the separate generator below; both must start level for the
  // draws to match.
  F.Game->Rand.RandSeed = 4 * 4;
  Load(DrawingRecords());

  // The same draws by hand: bomb layer, then 16 parts of six draws, then the turret,
  // then 3 parts.
  TRandom r;
  r.RandSeed = 16;
  EXPECT_EQ(At(0).Trap.FarCount, static_cast<int16_t>(r.Random(40)));
  // The lambda draws from the shared r, so its calls and the countdown checks between them must
  // stay in record order. One check moved or left out shifts every draw after it.
  auto checkParts = [&](const TPlayerB2& c, int n, int16_t life) {
    ASSERT_EQ(c.PartCount(), n);
    for (int i = 0; i < n; ++i) {
      const TClusterPart& p = c.Parts[static_cast<size_t>(i)];
      SCOPED_TRACE(i);
      // Random(5) gives 0 to 4, so an offset is one of -12, -6, 0, 6 or 12. The order of these
      // checks is the order of the draws.
      EXPECT_EQ(p.OffX, (static_cast<int32_t>(r.Random(5)) - 2) * 6);
      EXPECT_EQ(p.OffY, (static_cast<int32_t>(r.Random(5)) - 2) * 6);
      // Random(3) gives 0 to 2, so a part drifts by -1, 0 or 1 on each axis.
      EXPECT_EQ(p.VelX, static_cast<int32_t>(r.Random(3)) - 1);
      EXPECT_EQ(p.VelY, static_cast<int32_t>(r.Random(3)) - 1);
      EXPECT_EQ(p.Life, life);
      EXPECT_EQ(p.Frame, static_cast<int32_t>(r.Random(5)));
      EXPECT_EQ(p.Picture, apShot1);
      EXPECT_EQ(p.Step, 1);
    }
  };
  checkParts(dynamic_cast<const TPlayerB2&>(At(1)), 16, 25);
  EXPECT_EQ(At(2).Shot.FarCount, static_cast<int16_t>(r.Random(70)));
  checkParts(dynamic_cast<const TPlayerB2&>(At(3)), 3, 9);
  EXPECT_EQ(F.Game->Rand.RandSeed, r.RandSeed) << "no other draw at load";
}

TEST_F(Monsters, LoadingTwiceAfterReseedingGivesTheSameMonsters) {
  // Writes each monster's code, place and two countdowns as text, and for a cluster the drawn
  // fields of its parts too, so that two loads compare with one equality.
  auto snapshot = [&] {
    std::vector<std::string> out;
    for (auto& m : F.Game->Bad->List) {
      std::string s = std::to_string(m->Code) + ":" + std::to_string(m->X) + "," + std::to_string(m->Y) + " " +
                      std::to_string(m->Trap.FarCount) + " " + std::to_string(m->Shot.FarCount);
      // The cast gives null for any other class, which leaves the parts out.
      if (auto* c = dynamic_cast<TPlayerB2*>(m.get()))
        for (const auto& p : c->Parts)
          s += " " + std::to_string(p.OffX) + "/" + std::to_string(p.OffY) + "/" + std::to_string(p.VelX) + "/" +
               std::to_string(p.VelY) + "/" + std::to_string(p.Frame);
      out.push_back(s);
    }
    return out;
  };
  F.Game->Rand.RandSeed = 9;
  Load(DrawingRecords());
  const auto first = snapshot();
  F.Frames(30);  // play on: the countdowns move
  // The frames just played may have advanced the generator, so without this the second load would
  // continue from there and draw other values.
  F.Game->Rand.RandSeed = 9;
  Load(DrawingRecords());
  EXPECT_EQ(snapshot(), first);
}

TEST_F(Monsters, ClusterPartCountIsClampedToTheArray) {
  // The level loader refuses such a record; the cluster still never reads past 16.
  TPlayerB2& c = dynamic_cast<TPlayerB2&>(LoadOne(MakeMonster(mcCluster, 3, 3, {}, MakeBehaviour({}, 0, {.Arg1 = 200}))));
  EXPECT_EQ(c.PartCount(), 16);
}

// ---- hit queries ----

struct TImmunity {
  int32_t Code;
  bool Shot, Blast, Contact;
};
class MonsterImmunity : public Monsters, public ::testing::WithParamInterface<TImmunity> {};

// Being stopped and being hurt are separate results: HitFirst returns true for an immune monster
// as well, so armour absorbs the hit and shields whatever comes later in the list.
TEST_P(MonsterImmunity, StopsEveryQueryAndIsHurtOnlyByItsKinds) {
  const TImmunity& c = GetParam();
  const TDamageKind kinds[] = {dkShot, dkBlast, dkContact};
  const bool hurts[] = {c.Shot, c.Blast, c.Contact};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // Loaded afresh for each kind, because a kind that hurts leaves the monster dying and the next
    // query would pass it by.
    TPlayerB& m = LoadOne(MakeMonster(c.Code, 3, 3));
    // X and Y are the top left corner of a 48 pixel cell, so the centre lies 24 further on. The
    // query point is 20 pixels from it, inside the reach of 24.
    const int32_t cx = m.X + 24, cy = m.Y + 24;
    // Within reach the query stops at the monster, hurt or not.
    EXPECT_TRUE(F.Game->Bad->HitFirst(kinds[k], cx + 20, cy, 24, 100));
    // The damage of 100 equals full health, so there are just two outcomes: 0 when the kind hurts,
    // 100 when it doesn't.
    EXPECT_EQ(m.Health, hurts[k] ? 0 : 100);
    EXPECT_EQ(m.State != psStop, hurts[k]);
  }
}

// Codes 5 and 6 are absent because they let queries through; BombLayerAndTurretNeverAbsorbAQuery
// covers them.
INSTANTIATE_TEST_SUITE_P(Codes, MonsterImmunity,
                         ::testing::Values(TImmunity{0, true, true, true}, TImmunity{1, true, true, true},
                                           TImmunity{3, false, true, true}, TImmunity{7, false, false, true},
                                           TImmunity{8, false, true, true}, TImmunity{9, false, false, true}));

// What the help's Monsters page says of the gold roller (7) and the gold shooter (9):
// only a touch breaks them, and that touch costs the hero a life unless a shield is up.
TEST_F(Monsters, GoldMachinesBreakOnATouchThatCostsALifeWithoutAShield) {
  for (int32_t code : {7, 9}) {
    for (bool shielded : {false, true}) {
      SCOPED_TRACE(testing::Message() << "code " << code << (shielded ? " shielded" : ""));
      // Placing the hero again in every round undoes the death from the unshielded round before.
      F.PlaceHero(3, 8, shielded);
      TPlayerB& m = LoadOne(MakeMonster(code, 3, 3));
      // Moved by pixels rather than by cell, so that the two overlap without sharing a position:
      // 30 pixels apart, less than a cell's 48.
      m.X = F.Hero().X + 30;
      m.Y = F.Hero().Y;
      F.Frame();
      EXPECT_EQ(m.State, psDying);
      EXPECT_EQ(F.Hero().State, shielded ? psStop : psDying);
    }
  }
}

// The query sits exactly on the centre with a reach of 36, so a false result can't come from
// distance. It means the query goes on to later monsters.
TEST_F(Monsters, BombLayerAndTurretNeverAbsorbAQuery) {
  for (int32_t code : {5, 6}) {
    TPlayerB& m = LoadOne(MakeMonster(code, 3, 3));
    for (TDamageKind k : {dkShot, dkBlast, dkContact})
      EXPECT_FALSE(F.Game->Bad->HitFirst(k, m.X + 24, m.Y + 24, 36, 100));
    EXPECT_EQ(m.Health, 100);
  }
}

TEST_F(Monsters, OnlyTheEarliestMonsterInReachIsHit) {
  // List order decides, not distance. The roller centres are at x 168 and 216 and the query at 192
  // is 24 from both, which also shows that a distance equal to the reach counts. The bomb layer
  // comes first and shares a cell with the second roller, yet takes nothing.
  Load({MakeMonster(mcBombLayer, 3, 4), MakeMonster(mcRoller, 3, 3), MakeMonster(mcRoller, 3, 4)});
  for (auto& m : F.Game->Bad->List) Wake(*m);
  // Between the two rollers, 24 pixels from each centre.
  EXPECT_TRUE(F.Game->Bad->HitFirst(dkShot, 4 * 48, 3 * 48 + 24, 24, 100));
  EXPECT_EQ(At(1).State, psDying);
  EXPECT_EQ(At(2).State, psStop);
  EXPECT_EQ(At(2).Health, 100);
  // The dying one no longer counts: the next query reaches the second.
  EXPECT_TRUE(F.Game->Bad->HitFirst(dkShot, 4 * 48, 3 * 48 + 24, 24, 100));
  EXPECT_EQ(At(2).State, psDying);
  // No think pass has run, so both rollers are still in the list; they are passed over because
  // they are dying.
  EXPECT_FALSE(F.Game->Bad->HitFirst(dkShot, 4 * 48, 3 * 48 + 24, 24, 100));
}

// ---- reveal and kill counting ----

TEST_F(Monsters, RevealWakesOnlyTheShownScreenOnce) {
  // The second roller is in column 20, beyond the shown screen, and must stay asleep. The third
  // stands on the corner that the screen shares with its neighbours and wakes with it.
  Load({MakeMonster(mcRoller, 3, 3), MakeMonster(mcRoller, 3, 20), MakeMonster(mcRoller, 10, 14)});
  F.Game->Bad->Reveal();
  EXPECT_EQ(At(0).State, psAppear);
  EXPECT_TRUE(At(0).Visible);
  EXPECT_EQ(At(1).State, psNone);
  EXPECT_FALSE(At(1).Visible);
  EXPECT_EQ(At(2).State, psAppear);  // row 10 and column 14 are shared borders
  F.Frames(10);
  // Kept to show that a second reveal during the fade-in doesn't start the fade again.
  const int16_t fade = At(0).Fade;
  F.Game->Bad->Reveal();
  EXPECT_EQ(At(0).State, psAppear);
  EXPECT_EQ(At(0).Fade, fade);
  F.Frames(16);  // 25 drawn fade-in frames, then the next think ends the fade
  EXPECT_EQ(At(0).State, psStop);
  EXPECT_EQ(At(0).Fade, 0);
}

// The fade advances in drawing, not in thinking, so a monster killed out of view stays in the
// roster, dying and uncounted, until its screen is shown.
TEST_F(Monsters, MonsterKilledOffScreenCountsOnlyAfterItsFadeOutIsDrawn) {
  TPlayerB& m = LoadOne(MakeMonster(mcRoller, 3, 3, MakeBehaviour({.Mode = 0})));
  F.Game->Level->SetView(1);  // another screen
  EXPECT_TRUE(F.Game->Bad->HitFirst(dkShot, m.X + 24, m.Y + 24, 24, 100));
  ASSERT_EQ(m.State, psDying);
  F.Frames(100);
  EXPECT_EQ(F.Game->Bad->Count(), 1);
  EXPECT_EQ(F.Game->Kills(), 0);
  // Still full after 100 undrawn frames. Over the 25 drawn frames below it falls to 0, which is 10
  // a frame.
  EXPECT_EQ(m.Fade, 250);

  F.Game->Level->SetView(0);
  F.Frames(25);  // 25 drawn frames of fading out
  EXPECT_EQ(m.Fade, 0);
  EXPECT_EQ(m.State, psDying);
  F.Frame();  // dead in this think pass, freed in the next
  EXPECT_EQ(F.Game->Bad->List.front()->State, psDead);
  EXPECT_EQ(F.Game->Kills(), 0);
  // This pass frees the monster, so m must not be used from here on; only the count and the kills
  // are read.
  F.Frame();
  EXPECT_EQ(F.Game->Bad->Count(), 0);
  EXPECT_EQ(F.Game->Kills(), 1);
}

// ---- rollers and shooters ----

TEST_F(Monsters, RollerRollsForwardsOrBackwardsAndStandsStillWhenBlocked) {
  // One layout with a single way out, the direction that must follow, and the patterns expected
  // over twelve frames.
  struct TCase {
    int32_t ClosedCol;  // walls on three sides leave one way
    TPlayerState Dir;
    uint8_t Picture;
    std::vector<int> Patterns;
  };
  const TCase cases[] = {
      {9, psRight, apRoller0 + 1, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 0, 0}},
      {11, psLeft, apRoller0 + 1, {0, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0, 4}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dir);
    // Reopens the cells walled off by the previous case and restores the seed; otherwise the
    // second roller would be shut in on all four sides.
    SetUp();
    F.Cell(4, 10).Wall = wkSolid;
    F.Cell(6, 10).Wall = wkSolid;
    F.Cell(5, c.ClosedCol).Wall = wkSolid;
    // Never turning by choice (0 %) once it walks.
    TPlayerB& m = LoadOne(MakeMonster(mcRoller, 5, 10, MakeBehaviour({.Mode = 1, .Param = 0, .Arg1 = 4})));
    std::vector<int> patterns;
    for (int i = 0; i < 12; ++i) {
      F.Frame();
      ASSERT_EQ(m.State, c.Dir);
      const auto ops = F.Draws.Of("ilP", c.Picture);
      // Exactly one draw of this picture per frame, which makes reading ops[0] valid.
      ASSERT_EQ(ops.size(), 1u);
      patterns.push_back(ops[0].Pattern);
    }
    EXPECT_EQ(patterns, c.Patterns);
    // Held in place (an unknown mode keeps the state): the picture stands still.
    m.Move.FarMode = 9;
    m.Blocked = true;
    // While a roller is awake, Fade holds its rolling step, so an unchanged Fade means an
    // unchanged pattern.
    const int16_t fade = m.Fade;
    F.Frames(5);
    EXPECT_EQ(m.Fade, fade);
  }
  // Going up shows the vertical picture.
  SetUp();
  // Left, right and below are closed, so up is the only way out.
  F.Cell(5, 9).Wall = wkSolid;
  F.Cell(5, 11).Wall = wkSolid;
  F.Cell(6, 10).Wall = wkSolid;
  LoadOne(MakeMonster(mcRoller, 5, 10, MakeBehaviour({.Mode = 1, .Param = 0, .Arg1 = 4})));
  F.Frame();
  EXPECT_EQ(F.Draws.Of("ilP", apRoller0).size(), 1u);
}

TEST_F(Monsters, ShooterByChanceAtFullPercentFiresEveryTenFrames) {
  // Spinning with period 0: stands facing right for good.
  TPlayerB& m = LoadOne(MakeMonster(mcShooter, 4, 4, MakeBehaviour({.Mode = 0, .Param = 0}),
                                    MakeBehaviour({.Mode = 1, .Param = 100, .Arg1 = 1, .Arg2 = 3})));
  // Set by hand after loading, because a standing shooter doesn't fire.
  m.State = psRight;
  std::vector<int> firedOn;
  for (int frame = 1; frame <= 35; ++frame) {
    F.Frame();
    // The life asked for is the record's Arg2.
    const auto shots = FreshShots(3);
    if (!shots.empty()) {
      firedOn.push_back(frame);
      ASSERT_EQ(shots.size(), 1u);
      EXPECT_EQ(shots[0].DX, 6);
      // A shot to the right starts at the right edge of the 48 pixel cell.
      EXPECT_EQ(shots[0].X, m.X + 48);
      EXPECT_TRUE(shots[0].Hostile);
    }
  }
  // At 100 percent the chance passes on every try, so the gap of ten frames is the cooldown alone.
  EXPECT_EQ(firedOn, (std::vector<int>{1, 11, 21, 31}));
}

TEST_F(Monsters, ShooterAtZeroPercentNeverFiresButDrawsEveryFrame) {
  TPlayerB& m = LoadOne(MakeMonster(mcShooter, 4, 4, MakeBehaviour({.Mode = 0, .Param = 0}),
                                    MakeBehaviour({.Mode = 1, .Param = 0, .Arg1 = 1, .Arg2 = 3})));
  m.State = psUp;
  TRandom r;
  // Copied after loading, so whatever was drawn at load doesn't matter to the comparison.
  r.RandSeed = F.Game->Rand.RandSeed;
  for (int i = 0; i < 20; ++i) {
    F.Frame();
    r.Random(100);
  }
  EXPECT_EQ(F.Game->Gun->Count, 0);
  // Equal seeds mean exactly one draw a frame, even though at 0 percent no draw can lead to a
  // shot. Skipping the draw would shift the random sequence of all other monsters.
  EXPECT_EQ(F.Game->Rand.RandSeed, r.RandSeed);
}

TEST_F(Monsters, StandingShooterNeverFiresYetRestartsItsCooldown) {
  TPlayerB& m = LoadOne(MakeMonster(mcArmouredShooter, 4, 4, MakeBehaviour({.Mode = 0, .Param = 0}),
                                    MakeBehaviour({.Mode = 2, .Param = 5, .Arg1 = 2, .Arg2 = 3})));
  F.Frame();
  // The period of 5 restarts on the first frame although nothing was fired, and so again on frames
  // 6 and 11.
  EXPECT_EQ(m.Shot.FarCount, 5);
  F.Frames(12);
  EXPECT_EQ(F.Game->Gun->Count, 0);
  // Turned to face down it fires its two-shot group down from its bottom edge.
  m.State = psDown;
  // Thirteen frames have passed, so the third one here is frame 16, the next on which the period
  // of 5 runs out. The shots are therefore still fresh when read.
  F.Frames(3);
  const auto shots = FreshShots(3);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].Picture, apShot8);
  EXPECT_EQ(shots[0].DY, 6);
  EXPECT_EQ(shots[0].X, m.X + 24);
  EXPECT_EQ(shots[0].Y, m.Y + 48 - 10);
}

// ---- clusters ----

TEST_F(Monsters, ClusterBurstsClockwiseFromUpInPartOrder) {
  // The near distance belongs to the shot behaviour: the hero coming within it sets off the burst.
  TPlayerB2& c = dynamic_cast<TPlayerB2&>(
      LoadOne(MakeMonster(mcCluster, 4, 4, MakeBehaviour({.Mode = 0}), MakeBehaviour({}, kAlwaysNear, {.Arg1 = 6, .Arg2 = 20}))));
  // A copy from before the burst, since the shots start from the parts' offsets.
  const auto parts = c.Parts;
  // Think is called alone, without a whole frame, so the gun hasn't moved or aged the shots and
  // they are seen as fired.
  F.Game->Bad->Think();  // the hero is within the burst distance
  EXPECT_EQ(c.State, psDead);
  ASSERT_EQ(F.Game->Gun->Count, 6);
  // Up, right, down, left, then over again: parts 4 and 5 fly up and right like parts 0 and 1.
  const int dx[] = {0, 6, 0, -6, 0, 6};
  const int dy[] = {-6, 0, 6, 0, -6, 0};
  for (int i = 0; i < 6; ++i) {
    const TShotRec& s = F.Game->Gun->Items[static_cast<size_t>(i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(s.DX, dx[i]);
    EXPECT_EQ(s.DY, dy[i]);
    EXPECT_EQ(s.X, c.X + parts[static_cast<size_t>(i)].OffX + 24);
    EXPECT_EQ(s.Y, c.Y + parts[static_cast<size_t>(i)].OffY + 24);
    EXPECT_EQ(s.Life, 20);
    EXPECT_TRUE(s.Hostile);
    EXPECT_EQ(s.Picture, apShot1);
  }
  EXPECT_TRUE(F.Sounds().empty()) << "a cluster bursts silently";
}

TEST_F(Monsters, ClusterKilledInTheGunsPassFiresShotsThatFlyInThatPass) {
  // Burst distance 0: it bursts only when killed.
  TPlayerB2& c = dynamic_cast<TPlayerB2&>(
      LoadOne(MakeMonster(mcCluster, 4, 6, MakeBehaviour({.Mode = 0}), MakeBehaviour({}, 0, {.Arg1 = 6, .Arg2 = 20}))));
  const auto parts = c.Parts;
  // A hero's shot flying right at the cluster's centre, 48 pixels short of it.
  F.Game->Gun->Fire(c.X - 48, c.Y, 1, 0, 30, 1, 0, apHeroShot, false);
  int passes = 0;
  // The limit of 20 passes ends the loop if the shot misses; the assertion after it then fails
  // instead of the test hanging.
  while (c.State != psDead && passes < 20) {
    F.Game->Gun->Think(1);
    ++passes;
  }
  ASSERT_EQ(c.State, psDead);
  EXPECT_EQ(passes, 4);  // within 24 pixels after four steps of 6
  // The hero's shot keeps slot 0 while it ends and the six burst shots follow it, hence the + 1 in
  // the index below.
  ASSERT_EQ(F.Game->Gun->Count, 7);
  EXPECT_TRUE(F.Game->Gun->Items[0].Ending);
  const int dx[] = {0, 6, 0, -6, 0, 6};
  const int dy[] = {-6, 0, 6, 0, -6, 0};
  // The burst appends to the list the gun is walking, and the same walk reaches the new entries.
  // Part 1 shows it: fired with life 20 and flying right, it already has life 19 and stands 6
  // pixels further on.
  for (int i = 0; i < 6; ++i) {
    const TShotRec& s = F.Game->Gun->Items[static_cast<size_t>(i) + 1];
    SCOPED_TRACE(i);
    EXPECT_TRUE(s.Hostile);
    EXPECT_EQ(s.Life, 19) << "aged in the same pass";
    EXPECT_EQ(s.X, c.X + parts[static_cast<size_t>(i)].OffX + 24 + dx[i]) << "moved in the same pass";
    EXPECT_EQ(s.Y, c.Y + parts[static_cast<size_t>(i)].OffY + 24 + dy[i]);
  }
}

TEST_F(Monsters, ClusterPartsWobbleWithinSixteenPixels) {
  TPlayerB2& c = dynamic_cast<TPlayerB2&>(
      LoadOne(MakeMonster(mcCluster, 4, 4, MakeBehaviour({.Mode = 0}), MakeBehaviour({}, 0, {.Arg1 = 16, .Arg2 = 20}))));
  // The drawn velocities are kept because a part that starts with 0 on the x axis must stay at its
  // drawn offset for the whole run.
  const auto start = c.Parts;
  for (int i = 0; i < 300; ++i) {
    const auto before = c.Parts;
    F.Frame();
    if (c.Move.FarCount % 2 != 0) {  // the wobble steps only on even countdowns
      for (size_t p = 0; p < 16; ++p) ASSERT_EQ(c.Parts[p].OffX, before[p].OffX);
    }
    for (size_t p = 0; p < 16; ++p) {
      // Drawn offsets reach at most 12 either way, so a part has 4 pixels left before it must turn
      // back.
      ASSERT_GE(c.Parts[p].OffX, -16);
      ASSERT_LE(c.Parts[p].OffX, 16);
      ASSERT_GE(c.Parts[p].OffY, -16);
      ASSERT_LE(c.Parts[p].OffY, 16);
      ASSERT_GE(c.Parts[p].Frame, 0);
      ASSERT_LE(c.Parts[p].Frame, 4);
      if (start[p].VelX == 0) {
        ASSERT_EQ(c.Parts[p].OffX, start[p].OffX);
      }
    }
  }
  // With a near distance of 0 the cluster lives through all 300 frames.
  EXPECT_EQ(c.State, psStop);
}

// ---- mines, bomb layers, turrets ----

TEST_F(Monsters, ArmedMineGoesOffAfterItsFuseAndLeavesItsBomb) {
  TPlayerB& m = LoadOne(MakeMonster(mcMine, 4, 4, MakeBehaviour({.Mode = 0}), {},
                                    MakeBehaviour({}, kAlwaysNear, {.Arg1 = 2, .Arg2 = 30})));
  F.Frame();  // armed on its cell
  EXPECT_TRUE(m.Trap.Near);
  // The count starts at Arg2 on the arming frame and goes down from the next one. After 29 more
  // frames 1 is left, and the frame after that sets the mine off.
  EXPECT_EQ(m.Trap.NearCount, 30);
  F.Frames(29);
  EXPECT_NE(m.State, psDead);
  EXPECT_EQ(F.Game->Bomb->Count, 0);
  F.Frame();
  EXPECT_EQ(m.State, psDead);
  ASSERT_EQ(F.Game->Bomb->Count, 1);
  const TBombRec& b = F.Game->Bomb->Items[0];
  EXPECT_EQ(b.Row, 4);
  EXPECT_EQ(b.Col, 4);
  EXPECT_EQ(b.Power, 2);
  // The bomb takes its power from Arg1 and its fuse from Arg2, the number that also timed the
  // mine. The fuse is still whole because the bomb has not been counted down yet.
  EXPECT_EQ(b.Fuse, 30);
  EXPECT_EQ(b.Picture, apMine);
  // Frees the dead mine, so m is no longer valid. It counts as a kill although no one hit it.
  F.Frame();
  EXPECT_EQ(F.Game->Bad->Count(), 0);
  EXPECT_EQ(F.Game->Kills(), 1);
}

TEST_F(Monsters, MineKilledByABlastLaysItsBombInTheSameThinkPass) {
  TPlayerB& m = LoadOne(MakeMonster(mcMine, 4, 4, MakeBehaviour({.Mode = 0}), {}, MakeBehaviour({}, 0, {.Arg1 = 1, .Arg2 = 50})));
  EXPECT_TRUE(F.Game->Bad->HitFirst(dkBlast, m.X + 24, m.Y + 24, 36, 100));
  EXPECT_EQ(m.State, psDying);
  EXPECT_TRUE(F.Sounds().empty()) << "a mine dies silently";
  // One think pass takes the mine from dying to dead, with no fade-out in between as a roller has.
  // A near distance of 0 keeps the hero from arming it, so the bomb comes from the kill alone.
  F.Game->Bad->Think();
  EXPECT_EQ(m.State, psDead);
  ASSERT_EQ(F.Game->Bomb->Count, 1);
  EXPECT_EQ(F.Game->Bomb->Items[0].Fuse, 50);
}

TEST_F(Monsters, BombLayerAndTurretActWithinTheirPeriodUnseen) {
  // On screen 5, never shown and never revealed.
  F.OpenLine(55, 80, 55, 84);
  Load({MakeMonster(mcBombLayer, 55, 80, {}, {}, MakeBehaviour({.Param = 40, .Arg1 = 1, .Arg2 = 100})),
        MakeMonster(mcTurret, 55, 84, {}, MakeBehaviour({.Param = 40, .Arg1 = 1, .Arg2 = 10}))});
  TRandom r;
  r.RandSeed = 1;
  // A draw of 0 acts on the first frame just as a draw of 1 does, hence the lower bound. The
  // highest draw is 39, so both act within the 40 frames played. The layer draws first because its
  // record comes first.
  const int layerFirst = std::max<int>(1, static_cast<int>(r.Random(40)));
  const int turretFirst = std::max<int>(1, static_cast<int>(r.Random(40)));
  int bombOn = 0, volleyOn = 0;
  for (int frame = 1; frame <= 40; ++frame) {
    F.Frame();
    // Records only the first frame with a bomb. The fuse of 100 outlasts the loop, so Items[0] can
    // still be read after it.
    if (!bombOn && F.Game->Bomb->Count > 0) bombOn = frame;
    if (!volleyOn && !FreshShots(10).empty()) {
      volleyOn = frame;
      const auto shots = FreshShots(10);
      ASSERT_EQ(shots.size(), 4u);  // down, up, right, left
      EXPECT_EQ(shots[0].DY, 6);
      EXPECT_EQ(shots[1].DY, -6);
      EXPECT_EQ(shots[2].DX, 6);
      EXPECT_EQ(shots[3].DX, -6);
      EXPECT_EQ(shots[0].Picture, apShot9);
    }
  }
  EXPECT_EQ(bombOn, layerFirst);
  EXPECT_EQ(volleyOn, turretFirst);
  EXPECT_EQ(F.Game->Bomb->Items[0].Row, 55);
  EXPECT_EQ(F.Game->Bomb->Items[0].Col, 80);
  EXPECT_EQ(F.Game->Bomb->Items[0].Picture, apLayerBomb);
  EXPECT_FALSE(At(0).Visible);
  // Both acted while asleep: neither acting nor counting down depends on a reveal.
  EXPECT_EQ(At(1).State, psNone);
  EXPECT_EQ(F.Game->Bad->Count(), 2);
}

// ---- replay ----

struct TPlaySnapshot {
  std::vector<std::string> Lines;
  uint32_t Seed = 0;
  bool operator==(const TPlaySnapshot&) const = default;
};

// A scripted play on a level holding every class: same script, same state.
TPlaySnapshot ScriptedPlay() {
  // A fixture of its own for each call, so that the second run inherits nothing from the first.
  test::TGameFixture f;
  f.SolidGrid();
  for (int r = 1; r <= 9; ++r) f.OpenLine(r, 1, r, 13);
  // Walls in the even columns of row 5 leave the odd ones open, among them the hero's start in
  // column 7.
  for (int c = 2; c <= 12; c += 2) f.Cell(5, c).Wall = wkBreakable;
  f.Game->Rand.RandSeed = 1;
  // Three ways of moving that switch between far and near settings at distances of 150, 200 and
  // 100, so a play passes through both kinds.
  const TBehaviour roam = MakeBehaviour({.Mode = 1, .Param = 30, .Arg1 = 4}, 150, {.Mode = 1, .Param = 80, .Arg1 = 6});
  const TBehaviour timed = MakeBehaviour({.Mode = 2, .Param = 20, .Arg1 = 3}, 200, {.Mode = 2, .Param = 10, .Arg1 = 4});
  const TBehaviour spin = MakeBehaviour({.Mode = 0, .Param = 15, .Arg1 = 4}, 100, {.Mode = 1, .Param = 100, .Arg1 = 4});
  f.Game->Bad->LoadFromRecords(std::vector<TMonsterRec>{
      MakeMonster(mcRoller, 2, 2, roam),
      MakeMonster(mcShooter, 8, 12, timed, MakeBehaviour({.Mode = 1, .Param = 20, .Arg1 = 1, .Arg2 = 20}, 200,
                                                 {.Mode = 2, .Param = 8, .Arg1 = 2, .Arg2 = 25})),
      MakeMonster(mcCluster, 2, 12, roam, MakeBehaviour({}, 60, {.Arg1 = 8, .Arg2 = 15})),
      MakeMonster(mcArmouredRoller, 8, 2, spin),
      MakeMonster(mcMine, 4, 7, roam, {}, MakeBehaviour({}, 90, {.Arg1 = 1, .Arg2 = 40})),
      MakeMonster(mcBombLayer, 9, 7, {}, {}, MakeBehaviour({.Param = 70, .Arg1 = 1, .Arg2 = 60})),
      MakeMonster(mcTurret, 1, 7, {}, MakeBehaviour({.Param = 50, .Arg1 = 1, .Arg2 = 12})),
      MakeMonster(mcCrystalRoller, 6, 3, timed),
      MakeMonster(mcArmouredShooter, 3, 10, spin, MakeBehaviour({.Mode = 2, .Param = 12, .Arg1 = 1, .Arg2 = 15})),
      MakeMonster(mcCrystalShooter, 7, 10, roam, MakeBehaviour({.Mode = 1, .Param = 50, .Arg1 = 3, .Arg2 = 10})),
  });
  f.Game->StartRow = 5;
  f.Game->StartCol = 7;
  f.Hero().SetHome(5, 7);
  f.Game->EnterScreen();
  f.Game->Lives = 5;
  f.Game->Dots = 500;
  const uint8_t keys[] = {vkLeft, vkUp, vkRight, vkDown};
  for (int frame = 0; frame < 900; ++frame) {
    // A new direction every 40 frames: left, up, right, down, and left again at frame 160.
    if (frame % 40 == 0) {
      f.ReleaseAll();
      f.Hold({keys[(frame / 40) % 4]});
    }
    // Must come after the ReleaseAll above. Both fall on frames 0, 200, 400 and so on, and in the
    // other order the space key would be let go at once. It is held for three frames each time.
    if (frame % 25 == 0) f.Hold({vkSpace});
    if (frame % 25 == 3) f.Release({vkSpace});
    f.Frame();
  }
  TPlaySnapshot s;
  // Monsters already freed have no line, so a different number of deaths also makes two snapshots
  // unequal.
  for (auto& m : f.Game->Bad->List)
    s.Lines.push_back(std::to_string(m->Code) + " " + std::to_string(m->X) + "," + std::to_string(m->Y) + " " +
                      std::to_string(m->State) + " " + std::to_string(m->Blocked) + " " +
                      std::to_string(m->Move.FarCount) + " " + std::to_string(m->Shot.FarCount));
  s.Lines.push_back("hero " + std::to_string(f.Hero().X) + "," + std::to_string(f.Hero().Y) + " " +
                    std::to_string(f.Hero().State) + " lives " + std::to_string(f.Game->Lives));
  s.Lines.push_back("shots " + std::to_string(f.Game->Gun->Count) + " bombs " + std::to_string(f.Game->Bomb->Count));
  s.Seed = f.Game->Rand.RandSeed;
  return s;
}

TEST(MonsterReplay, ScriptedPlayWithEveryClassIsTheSameOnEveryRun) {
  const TPlaySnapshot first = ScriptedPlay();
  const TPlaySnapshot second = ScriptedPlay();
  EXPECT_EQ(first, second);
  EXPECT_NE(first.Seed, 1u) << "the monsters drew from the generator";
  // The hero and the shots give one line each, so a third means at least one monster was still in
  // the roster to compare.
  ASSERT_GE(first.Lines.size(), 3u);
}

}  // namespace
}  // namespace zv
