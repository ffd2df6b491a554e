// Way-finding of the walking monsters, as scenarios on small hand-carved mazes:
// roaming, standing walled in, spinning, chasing, and heading into breakable walls.
#include <gtest/gtest.h>

#include <vector>

#include "assets/catalogue.h"
#include "game/level_writer.h"
#include "game/monster_kinds.h"
#include "game/random.h"
#include "game_fixture.h"

namespace zv {
namespace {

constexpr uint16_t kAlwaysNear = 60000;  // a radius no hero distance reaches
constexpr uint8_t kSpeed = 4;            // divides 48: a decision on every cell

class WayFinding : public ::testing::Test {
 protected:
  void SetUp() override {
    F.SolidGrid();
    F.Game->Rand.RandSeed = 7;
  }

  // Loads the records and wakes every monster as if it had just faded in: standing
  // on its home cell, not blocked.
  TPlayerB& Load(const std::vector<TMonsterRec>& recs) {
    F.Game->Bad->LoadFromRecords(recs);
    for (auto& m : F.Game->Bad->List) {
      m->Visible = true;
      m->State = psStop;
      m->Fade = 0;
      m->Blocked = false;
    }
    return *F.Game->Bad->List.front();
  }
  TPlayerB& Roller(int32_t row, int32_t col, const TBehaviour& move) {
    return Load({MakeMonster(mcRoller, row, col, move)});
  }

  test::TGameFixture F;
};

TEST_F(WayFinding, RoamerKeepsGoingInACorridorAndTurnsBackOnlyAtTheEnds) {
  F.OpenLine(5, 2, 5, 8);
  F.PlaceHero(9, 12);
  // Always willing to turn (100 %), yet a corridor offers nothing but the way back.
  TPlayerB& m = Roller(5, 5, MakeBehaviour({.Mode = 1, .Param = 100, .Arg1 = kSpeed}));

  // First decision: standing counts as blocked; the two ways are right and left.
  F.Frame();
  ASSERT_TRUE(m.State == psRight || m.State == psLeft);
  const TPlayerState first = m.State;
  const int32_t firstEnd = first == psRight ? 8 * 48 : 2 * 48;
  const int32_t otherEnd = first == psRight ? 2 * 48 : 8 * 48;

  int32_t turns = 0;
  int32_t lastX = m.X;
  TPlayerState dir = first;
  for (int frame = 0; frame < 400; ++frame) {
    F.Frame();
    ASSERT_EQ(m.Y, 5 * 48);
    ASSERT_TRUE(m.State == psRight || m.State == psLeft);
    if (m.State != dir) {
      // A turn happens only standing on one of the two dead ends.
      ASSERT_TRUE(lastX == firstEnd || lastX == otherEnd) << "turned back at x=" << lastX;
      ASSERT_EQ(lastX, turns % 2 == 0 ? firstEnd : otherEnd);
      dir = m.State;
      ++turns;
    }
    ASSERT_FALSE(m.Blocked);
    lastX = m.X;
  }
  EXPECT_GE(turns, 4);
}

TEST_F(WayFinding, OpenWaysDrawsAgainUntilTheWayDiffersFromTheCurrentState) {
  F.OpenLine(5, 2, 5, 8);
  F.PlaceHero(9, 12);
  // Over several seeds, so that some first draws land on the current direction.
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    F.Game->Rand.RandSeed = seed;
    TPlayerB& m = Roller(5, 5, MakeBehaviour({.Mode = 1, .Param = 100, .Arg1 = kSpeed}));
    TRandom r;
    r.RandSeed = seed;
    const TPlayerState ways[2] = {psRight, psLeft};
    // Standing: the first draw always differs from psStop; blocked, so no chance draw.
    const TPlayerState dir = ways[r.Random(2u)];
    F.Frame();
    ASSERT_EQ(m.State, dir);
    ASSERT_EQ(F.Game->Rand.RandSeed, r.RandSeed);
    // On the next cell: draws until the way is not the current one, then the chance.
    while (ways[r.Random(2u)] == dir) {
    }
    r.Random(100u);
    F.Frames(12);
    EXPECT_EQ(F.Game->Rand.RandSeed, r.RandSeed) << "seed " << seed;
    EXPECT_EQ(m.State, dir);
  }
}

TEST_F(WayFinding, RoamerTurnsIntoSideWaysOnlyByItsChance) {
  // A crossing at column 5 of a corridor; the monster comes from the left.
  F.OpenLine(5, 2, 5, 8);
  F.OpenLine(3, 5, 7, 5);
  F.PlaceHero(9, 12);
  int sideTurns = 0;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (int16_t percent : {int16_t{0}, int16_t{100}}) {
      F.Game->Rand.RandSeed = seed;
      TPlayerB& m = Roller(5, 3, MakeBehaviour({.Mode = 1, .Param = percent, .Arg1 = kSpeed}));
      m.State = psRight;
      F.Frames(24);  // on the crossing now
      ASSERT_EQ(m.X, 5 * 48);
      F.Frame();
      if (percent == 0) {
        EXPECT_EQ(m.State, psRight) << "seed " << seed;
      } else {
        // Never straight on: a side way, or, when the draw gave the way back, straight.
        EXPECT_NE(m.State, psLeft) << "seed " << seed;
        if (m.State == psUp || m.State == psDown) ++sideTurns;
      }
    }
  }
  EXPECT_GT(sideTurns, 0);
}

TEST_F(WayFinding, WalledInMonsterStandsBlocked) {
  F.Open(5, 5);
  F.PlaceHero(9, 12);
  // Far roaming and near chasing alike: no open neighbour, no draw, no move.
  for (uint16_t radius : {uint16_t{0}, kAlwaysNear}) {
    TPlayerB& m = Roller(5, 5, MakeBehaviour({.Mode = 1, .Param = 50, .Arg1 = kSpeed}, radius,
                                             {.Mode = 1, .Param = 100, .Arg1 = kSpeed}));
    const uint32_t seed = F.Game->Rand.RandSeed;
    F.Frames(60);
    EXPECT_EQ(m.State, psStop);
    EXPECT_TRUE(m.Blocked);
    EXPECT_EQ(m.X, 5 * 48);
    EXPECT_EQ(m.Y, 5 * 48);
    if (radius == 0) {
      EXPECT_EQ(F.Game->Rand.RandSeed, seed) << "a roamer with no way draws nothing";
    }
  }
}

TEST_F(WayFinding, CellsBeyondTheBorderAreSolid) {
  // The bottom-right corner: only the cell to the left is open inside the grid.
  F.Open(100, 140);
  F.Open(100, 139);
  F.PlaceHero(95, 130);
  TPlayerB& m = Roller(100, 140, MakeBehaviour({.Mode = 1, .Param = 100, .Arg1 = kSpeed}));
  F.Frame();
  EXPECT_EQ(m.State, psLeft);
  F.Frames(11);
  EXPECT_EQ(m.X, 139 * 48);
  F.Frame();  // a dead end: back to the corner, never beyond it
  EXPECT_EQ(m.State, psRight);
  F.Frames(200);
  EXPECT_GE(m.X, 139 * 48);
  EXPECT_LE(m.X, 140 * 48);
}

TEST_F(WayFinding, FastWalkerIsStoppedByTheBorder) {
  // Speed 5 does not divide 48: the monster walks through walls between decisions.
  // An unknown far mode keeps whatever state it has, so it heads right for good.
  F.OpenLine(5, 120, 5, 121);
  F.PlaceHero(9, 116);
  TPlayerB& m = Roller(5, 120, MakeBehaviour({.Mode = 9, .Arg1 = 5}));
  m.State = psRight;
  F.Frames(400);
  EXPECT_LE(m.X, 140 * 48);
  EXPECT_GT(m.X, 140 * 48 - 5);
  EXPECT_TRUE(m.Blocked);
  EXPECT_EQ(m.State, psRight);
}

TEST_F(WayFinding, SpinTurnsClockwiseEveryPeriod) {
  F.Open(5, 5);
  F.OpenLine(4, 5, 6, 5);
  F.OpenLine(5, 4, 5, 6);
  F.PlaceHero(9, 12);
  TPlayerB& m = Roller(5, 5, MakeBehaviour({.Mode = 0, .Param = 30, .Count = 0, .Arg1 = kSpeed}));
  const TPlayerState expected[] = {psUp, psRight, psDown, psLeft, psUp};
  for (int frame = 0; frame < 150; ++frame) {
    F.Frame();
    ASSERT_EQ(m.State, expected[frame / 30]) << "frame " << frame + 1;
    ASSERT_TRUE(m.Blocked);
    ASSERT_EQ(m.X, 5 * 48);
    ASSERT_EQ(m.Y, 5 * 48);
  }
}

TEST_F(WayFinding, SpinWithPeriodZeroNeverTurns) {
  F.OpenLine(5, 4, 5, 6);
  F.PlaceHero(9, 12);
  TPlayerB& m = Roller(5, 5, MakeBehaviour({.Mode = 0, .Param = 0, .Count = -5, .Arg1 = kSpeed}));
  F.Frames(100);
  EXPECT_EQ(m.State, psStop);
  EXPECT_TRUE(m.Blocked);
  EXPECT_EQ(m.X, 5 * 48);
}

struct TChaseCase {
  const char* Name;
  int32_t HeroRow, HeroCol;
  TPlayerState Expected;
};

class ChaseFromCross : public WayFinding, public ::testing::WithParamInterface<TChaseCase> {};

TEST_P(ChaseFromCross, TakesTheNeighbourNearestTheHero) {
  const TChaseCase& c = GetParam();
  F.OpenLine(3, 5, 7, 5);
  F.OpenLine(5, 3, 5, 7);
  F.Open(c.HeroRow, c.HeroCol);
  F.PlaceHero(c.HeroRow, c.HeroCol);
  TPlayerB& m = Roller(5, 5, MakeBehaviour({.Mode = 1, .Param = 0, .Arg1 = kSpeed}, kAlwaysNear,
                                           {.Mode = 1, .Param = 100, .Arg1 = kSpeed}));
  F.Frame();
  EXPECT_EQ(m.State, c.Expected);
  EXPECT_FALSE(m.Blocked);
  EXPECT_TRUE(m.Move.Near);
}

// Equal distances keep the earlier direction of the order up, right, down, left.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChaseFromCross,
    ::testing::Values(TChaseCase{"Right", 5, 9, psRight}, TChaseCase{"Below", 9, 5, psDown},
                      TChaseCase{"LeftUp", 4, 1, psLeft}, TChaseCase{"TieUpRight", 3, 7, psUp},
                      TChaseCase{"TieRightDown", 7, 7, psRight}, TChaseCase{"TieDownLeft", 7, 3, psDown},
                      TChaseCase{"TieUpLeft", 3, 3, psUp}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WayFinding, ChaserNeverTurnsBackWhileTheWayAheadIsOpen) {
  F.OpenLine(5, 2, 5, 12);
  F.PlaceHero(4, 9);  // above the corridor, inside the rock
  TPlayerB& m = Roller(5, 5, MakeBehaviour({}, kAlwaysNear, {.Mode = 1, .Param = 100, .Arg1 = kSpeed}));
  F.Frame();
  ASSERT_EQ(m.State, psRight);
  // The hero goes behind the chaser: it keeps going to the dead end, then turns.
  F.PlaceHero(4, 1);
  while (m.X < 12 * 48) {
    F.Frame();
    ASSERT_EQ(m.State, psRight) << "x=" << m.X;
  }
  F.Frame();
  EXPECT_EQ(m.State, psLeft);
}

TEST_F(WayFinding, ChasingShooterStandsFacingABreakableWallAndShootsIt) {
  // Corridor: open to the left, a breakable wall to the right, the hero beyond it.
  F.OpenLine(5, 3, 5, 5);
  F.Cell(5, 6).Wall = wkBreakable;
  F.OpenLine(5, 7, 5, 9);
  F.PlaceHero(5, 9);
  const TBehaviour move = MakeBehaviour({}, kAlwaysNear, {.Mode = 1, .Param = 100, .Arg1 = kSpeed});
  const TBehaviour shot = MakeBehaviour({}, kAlwaysNear, {.Mode = 2, .Param = 10, .Arg1 = 1, .Arg2 = 2});
  TPlayerB& m = Load({MakeMonster(mcShooter, 5, 5, move, shot)});

  F.Frame();
  EXPECT_EQ(m.State, psRight);
  EXPECT_TRUE(m.Blocked);
  F.Frames(10);  // the cool-down set in the first frame runs out in the eleventh
  EXPECT_EQ(m.State, psRight);
  EXPECT_EQ(m.X, 5 * 48);
  ASSERT_EQ(F.Game->Gun->Count, 1);
  const TShotRec& s = F.Game->Gun->Items[0];
  EXPECT_TRUE(s.Hostile);
  EXPECT_EQ(s.DX, 6);
  EXPECT_EQ(s.Picture, apShot1);
  EXPECT_EQ(s.X, 6 * 48);  // the middle of the shooter's right edge
  EXPECT_EQ(s.Y, 5 * 48 + 24);
  F.Frame();  // the shot strikes the wall on its first step
  EXPECT_EQ(F.Cell(5, 6).WallVar, 1);

  // Once the wall is gone the way is open.
  F.Cell(5, 6).Wall = wkNone;
  F.Frames(1);
  EXPECT_FALSE(m.Blocked);
  EXPECT_EQ(m.State, psRight);
  F.Frame();
  EXPECT_GT(m.X, 5 * 48);
}

TEST_F(WayFinding, ChaserThatDoesNotShootTakesTheOpenWayInstead) {
  F.OpenLine(5, 3, 5, 5);
  F.Cell(5, 6).Wall = wkBreakable;
  F.OpenLine(5, 7, 5, 9);
  F.PlaceHero(5, 9);
  TPlayerB& m = Roller(5, 5, MakeBehaviour({}, kAlwaysNear, {.Mode = 1, .Param = 100, .Arg1 = kSpeed}));
  F.Frame();
  EXPECT_EQ(m.State, psLeft);
  EXPECT_FALSE(m.Blocked);
}

TEST_F(WayFinding, TimedRoamerPausesForItsPeriodAndAtWalls) {
  F.OpenLine(5, 2, 5, 4);
  F.PlaceHero(9, 12);
  // The first decision stands it for a period whatever the stored countdown.
  TPlayerB& m = Roller(5, 4, MakeBehaviour({.Mode = 2, .Param = 40, .Count = 0, .Arg1 = kSpeed}));
  F.Frame();
  EXPECT_TRUE(m.Blocked);
  EXPECT_EQ(m.Move.FarCount, 40);
  F.Frames(39);
  EXPECT_TRUE(m.Blocked);
  EXPECT_EQ(m.X, 4 * 48);
  F.Frame();  // countdown out: a roam decision, the only way is left
  EXPECT_EQ(m.State, psLeft);
  EXPECT_FALSE(m.Blocked);
  F.Frames(23);  // two cells to the dead end at column 2, countdown still running
  EXPECT_EQ(m.X, 2 * 48);
  EXPECT_EQ(m.Move.FarCount, 17);
  F.Frame();  // the wall ahead stops it and restarts the period
  EXPECT_TRUE(m.Blocked);
  EXPECT_EQ(m.State, psLeft);
  EXPECT_EQ(m.Move.FarCount, 40);
  EXPECT_EQ(m.X, 2 * 48);
}

}  // namespace
}  // namespace zv
