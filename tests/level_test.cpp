// The level grid's queries, mutations, view and drawing.
#include <gtest/gtest.h>

#include <cstring>

#include "assets/catalogue.h"
#include "game_fixture.h"

namespace zv::test {
namespace {

class LevelTest : public ::testing::Test {
 protected:
  TGameFixture F;
  TLevel& L = F.Level();
};

TEST_F(LevelTest, GatesAreFoundInReadingOrderOrDefaultToOneOne) {
  EXPECT_EQ(L.FindEntrance(), (TPoint{1, 1}));
  EXPECT_EQ(L.FindExit(), (TPoint{1, 1}));
  F.Cell(40, 90) = TCell{0, 0, 0, itGate, 1, 0, 0, 0, 0};
  F.Cell(40, 20) = TCell{0, 0, 0, itGate, 1, 0, 0, 0, 0};
  F.Cell(60, 5) = TCell{0, 0, 0, itGate, 1, 0, 0, 0, 0};
  F.Cell(100, 140) = TCell{0, 0, 0, itGate, 0, 0, 0, 0, 0};
  F.Cell(70, 3) = TCell{0, 0, 0, itGate, 2, 0, 0, 0, 0};  // neither
  EXPECT_EQ(L.FindExit(), (TPoint{20, 40}));
  EXPECT_EQ(L.FindEntrance(), (TPoint{140, 100}));
}

TEST_F(LevelTest, KeysAreCountedOnEveryScreen) {
  F.Cell(0, 0).Item = itKey;
  F.Cell(55, 70).Item = itKey;
  F.Cell(100, 140).Item = itKey;
  F.Cell(50, 50).Item = itDot;
  EXPECT_EQ(L.CountKeys(), 3);
}

TEST_F(LevelTest, SetViewCoversAScreenAndItsSharedBorders) {
  struct Case { int screen; TCellRect view; };
  const Case cases[] = {{0, {0, 0, 14, 10}}, {99, {126, 90, 140, 100}}, {37, {98, 30, 112, 40}}};
  for (const auto& c : cases) {
    L.SetView(static_cast<uint8_t>(c.screen));
    EXPECT_EQ(L.View, c.view) << "screen " << c.screen;
  }
  L.SetView(100);
  EXPECT_EQ(L.View, (TCellRect{98, 30, 112, 40}));
}

TEST_F(LevelTest, ClearCellEmptiesOnlyTheAskedLayer) {
  const TCell full{1, 3, 7, itKey, 2, 9, wkBreakable, 1, 5};
  F.Cell(5, 5) = full;
  L.ClearCell(5, 5, static_cast<TClearLayer>(3));
  L.ClearCell(5, 5, static_cast<TClearLayer>(0));
  EXPECT_EQ(std::memcmp(&F.Cell(5, 5), &full, sizeof full), 0);
  L.ClearCell(5, 5, TClearLayer::Item);
  EXPECT_EQ(F.Cell(5, 5).Item, 0);
  EXPECT_EQ(F.Cell(5, 5).ItemTick, 0);
  EXPECT_EQ(F.Cell(5, 5).Wall, wkBreakable);
  L.ClearCell(5, 5, TClearLayer::Wall);
  EXPECT_EQ(F.Cell(5, 5).Wall, 0);
  EXPECT_EQ(F.Cell(5, 5).WallVar, 0);
  EXPECT_EQ(F.Cell(5, 5).Ground, 1);
}

TEST_F(LevelTest, CrackWallDrawsOnceBelowStageTwoAndNeverAtTwo) {
  F.Cell(3, 3) = TCell{0, 0, 0, 0, 0, 0, wkSolid, 2, 0};
  F.Game->Rand.RandSeed = 77;
  L.CrackWall(3, 3);
  EXPECT_EQ(F.Game->Rand.RandSeed, 77u);
  EXPECT_EQ(F.Cell(3, 3).WallVar, 2);

  F.Cell(3, 3).WallVar = 0;
  TRandom expected{77};
  const bool cracks = expected.Random(100u) > 50;
  L.CrackWall(3, 3);
  EXPECT_EQ(F.Game->Rand.RandSeed, expected.RandSeed);
  EXPECT_EQ(F.Cell(3, 3).WallVar, cracks ? 1 : 0);
}

TEST_F(LevelTest, CellsBeyondTheBorderReadAsSolidAndAreNeverWritten) {
  for (auto [r, c] : {std::pair{-1, 0}, {0, -1}, {101, 5}, {5, 141}}) {
    EXPECT_EQ(L.WallAt(r, c), wkSolid);
    EXPECT_EQ(L.MutableCell(r, c), nullptr);
    L.ClearCell(r, c, TClearLayer::Wall);
    L.CrackWall(r, c);
  }
  EXPECT_EQ(L.WallAt(-1, 0), wkSolid);
}

TEST_F(LevelTest, DrawPassesPlaceCellsAndSkipGroundUnderSolidWalls) {
  L.SetView(0);
  F.Cell(1, 1) = TCell{0, 0, 0, itDot, 0, 0, 0, 0, 0};
  F.Cell(1, 2) = TCell{0, 0, 0, 0, 0, 0, wkSolid, 1, 0};
  F.Cell(2, 1) = TCell{1, 5, 60, itKey, 0, 7, 0, 0, 0};
  F.Cell(2, 2) = TCell{2, 0, 0, 0, 0, 0, 0, 0, 0};   // no floor at all
  F.Cell(3, 3) = TCell{0, 0, 0, itKey, 0, 0, wkBreakable, 1, 0};  // hidden item
  F.Draws.Ops.clear();
  L.Draw();
  // 165 cells minus one solid wall and one bare cell get a floor.
  EXPECT_EQ(F.Draws.Of("ilB", bpFloor).size(), 165u - 2u);
  const auto dots = F.Draws.Of("ilS", lpDot);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_EQ(dots[0].X, 48 - 40 + 12);
  EXPECT_EQ(dots[0].Y, 48 - 8 + 12);
  const auto deco = F.Draws.Of("ilS", lpGround);
  ASSERT_EQ(deco.size(), 1u);
  EXPECT_EQ(deco[0].Pattern, 2 * 5 + 1);
  EXPECT_EQ(F.Cell(2, 1).GroundTick, 61);
  const auto keys = F.Draws.Of("ilS", lpKey);
  ASSERT_EQ(keys.size(), 1u);  // the key under the breakable wall stays hidden
  EXPECT_EQ(keys[0].Pattern, 1);
  const auto solid = F.Draws.Of("ilB", bpSolid);
  ASSERT_EQ(solid.size(), 1u);
  EXPECT_EQ(solid[0].Pattern, 1);
  EXPECT_EQ(solid[0].X, 2 * 48 - 40);
}

TEST_F(LevelTest, ACollapsingWallFadesNineFramesAndGoesOnTheTenth) {
  L.SetView(0);
  F.Cell(4, 4) = TCell{0, 0, 0, itKey, 0, 0, wkBreakable, 2, 0};
  std::vector<int> alphas;
  for (int frame = 0; frame < 10; ++frame) {
    F.Draws.Ops.clear();
    L.Draw();
    for (const auto& op : F.Draws.Of("ilB", bpBreakable)) {
      EXPECT_EQ(op.Op, "alpha");
      EXPECT_EQ(op.Pattern, 1);
      alphas.push_back(op.Alpha);
    }
  }
  EXPECT_EQ(alphas, (std::vector<int>{240, 225, 210, 195, 180, 165, 150, 135, 120}));
  EXPECT_EQ(F.Cell(4, 4).Wall, 0);
  EXPECT_EQ(F.Cell(4, 4).Item, itKey);
}

TEST_F(LevelTest, TheExitStaysClosedUntilTheLastKeyThenCycles) {
  L.SetView(0);
  F.Cell(5, 5) = TCell{0, 0, 0, itGate, 1, 0, 0, 0, 0};
  F.Game->KeysLeft = 1;
  auto exitPattern = [&] {
    F.Draws.Ops.clear();
    L.Draw();
    return F.Draws.Of("ilS", lpExit).at(0).Pattern;
  };
  for (int i = 0; i < 30; ++i) EXPECT_EQ(exitPattern(), 4);
  F.Game->KeysLeft = 0;
  std::vector<int> seen;
  for (int i = 0; i < 41; ++i) seen.push_back(exitPattern());
  EXPECT_EQ(seen[0], 4);
  EXPECT_EQ(seen[9], 4);
  EXPECT_EQ(seen[10], 3);
  EXPECT_EQ(seen[20], 2);
  EXPECT_EQ(seen[30], 1);
  EXPECT_EQ(seen[40], 4);
}

TEST_F(LevelTest, TheLastScreenDrawsOnlyCellsInsideTheGrid) {
  L.SetView(99);
  F.Draws.Ops.clear();
  L.Draw();
  for (const auto& op : F.Draws.Ops) {
    EXPECT_GE(op.X, -40);
    EXPECT_LE(op.X, 14 * 48 - 40);
    EXPECT_LE(op.Y, 10 * 48 - 8);
  }
  EXPECT_EQ(F.Draws.Of("ilB", bpFloor).size(), 165u);
}

}  // namespace
}  // namespace zv::test
