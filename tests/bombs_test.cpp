// Bombs: fuse and blast timing, the list's limit, the arms and the walls they meet,
// and who the strike hurts.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "assets/catalogue.h"
#include "game/playfield.h"
#include "game_fixture.h"
#include "platform/keys.h"

namespace zv {
namespace {

class BombsTest : public ::testing::Test, public test::TGameFixture {
 protected:
  // The grid starts all open; the hero waits, shielded, in a far corner of screen 0.
  BombsTest() { PlaceHero(9, 1, /*shielded=*/true); }

  TPlayerB& AddMonster(int32_t row, int32_t col) {
    auto m = TPlayer::Create<TPlayerB>(Game.get(), uint8_t{apRoller0});
    m->PlaceAt(row, col);
    m->State = psStop;
    m->Visible = true;
    TPlayerB& ref = *m;
    Game->Bad->List.push_back(std::move(m));
    return ref;
  }
  TBomb& Bombs() { return *Game->Bomb; }
  bool Played(int sound) const { return std::count(Sounds().begin(), Sounds().end(), sound) > 0; }
  // Screen position of a cell on screen 0.
  static std::pair<int, int> At(int32_t r, int32_t c) {
    const TCellRect view{0, 0, kScreenCols, kScreenRows};
    return {CellScreenX(view, c), CellScreenY(view, r)};
  }
};

TEST_F(BombsTest, IgnitesAfterNinetyFramesAndStrikesOnTheThirteenthFrameAfter) {
  Cell(5, 6).Wall = wkBreakable;
  Bombs().Add(5, 5, 1, 90, apHeroBomb);
  Frames(89);
  ASSERT_EQ(Bombs().Count, 1);
  EXPECT_FALSE(Bombs().Items[0].Exploding);
  Frame();
  EXPECT_TRUE(Bombs().Items[0].Exploding);
  EXPECT_TRUE(Played(snIgnite));

  // The flame on the bomb's cell shows pattern 0 once, then 1 to 4 three frames each.
  std::vector<int> shown;
  auto flame = [&] {
    for (const auto& op : Draws.Of("ilP", apHeroBomb + 1))
      if (std::make_pair(op.X, op.Y) == At(5, 5)) shown.push_back(op.Pattern);
  };
  flame();
  for (int k = 1; k <= 12; ++k) {
    Frame();
    flame();
    ASSERT_EQ(Bombs().Count, 1) << k;
    EXPECT_EQ(Cell(5, 6).WallVar, 0) << k;
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
  Game->Think(1);  // the strike comes before the 13th frame is drawn
  EXPECT_EQ(Bombs().Count, 0);
  EXPECT_EQ(Cell(5, 6).WallVar, 2);
}

TEST_F(BombsTest, AHigherLagBurnsTheFuseFaster) {
  Bombs().Add(5, 5, 1, 90, apHeroBomb);
  Frames(29, 3);
  EXPECT_FALSE(Bombs().Items[0].Exploding);
  Frame(3);
  EXPECT_TRUE(Bombs().Items[0].Exploding);
}

TEST_F(BombsTest, AFuseAbove127ReadsNegativeAndIgnitesAtOnce) {
  Bombs().Add(5, 5, 1, 200, apMine);
  EXPECT_LT(Bombs().Items[0].Fuse, 0);
  Game->Think(1);
  EXPECT_TRUE(Bombs().Items[0].Exploding);
}

TEST_F(BombsTest, FortyNinthBombIsAcceptedFiftiethRefusedAndTakenCellsToo) {
  Bombs().Add(2, 2, 1, 90, apHeroBomb);
  Bombs().Add(2, 2, 1, 90, apHeroBomb);
  EXPECT_EQ(Bombs().Count, 1);
  for (int i = 1; i < 49; ++i) Bombs().Add(20 + i / 10, 20 + i % 10, 1, 90, apHeroBomb);
  EXPECT_EQ(Bombs().Count, 49);
  Bombs().Add(60, 60, 1, 90, apHeroBomb);
  EXPECT_EQ(Bombs().Count, 49);
  EXPECT_FALSE(Bombs().BombAt(60, 60));
  // A blast showing still holds its cell.
  Bombs().Count = 1;
  Bombs().Items[0].Exploding = true;
  Bombs().Add(2, 2, 1, 90, apHeroBomb);
  EXPECT_EQ(Bombs().Count, 1);
}

TEST_F(BombsTest, ArmsStopAtWallsAndHurtOnlyInTheFlames) {
  Cell(5, 7).Wall = wkSolid;      // right arm, two cells out
  Cell(3, 5).Wall = wkBreakable;  // up arm, two cells out
  TPlayerB& behind = AddMonster(5, 8);
  TPlayerB& inFlame = AddMonster(5, 3);
  TPlayerB& beyondReach = AddMonster(1, 5);
  Bombs().Add(5, 5, 3, 1, apHeroBomb);
  Frame();
  ASSERT_TRUE(Bombs().Items[0].Exploding);

  std::vector<std::pair<int, int>> cells;
  for (const auto& op : Draws.Of("ilP", apHeroBomb + 1)) cells.emplace_back(op.X, op.Y);
  // Own cell, then up, right, down, left; a breakable wall's cell takes the flame, a
  // solid wall's does not.
  const std::vector<std::pair<int, int>> expected = {At(5, 5), At(4, 5), At(3, 5), At(5, 6), At(6, 5),
                                                     At(7, 5), At(8, 5), At(5, 4), At(5, 3), At(5, 2)};
  EXPECT_EQ(cells, expected);

  Frames(12);  // a fuse of 1 ignites on the first frame and strikes on the 14th
  ASSERT_EQ(Bombs().Count, 1);
  TRandom rand = Game->Rand;
  const bool cracks = rand.Random(100u) > 50;  // the first draw of the strike: the solid wall
  Frame();
  EXPECT_EQ(Bombs().Count, 0);
  EXPECT_EQ(Cell(5, 7).WallVar, cracks ? 1 : 0);
  EXPECT_EQ(Cell(5, 7).Wall, wkSolid);
  EXPECT_EQ(Cell(3, 5).WallVar, 2);
  EXPECT_EQ(inFlame.State, psDying);
  EXPECT_EQ(behind.State, psStop);
  EXPECT_EQ(behind.Health, 100);
  EXPECT_EQ(beyondReach.State, psStop);
}

struct TWallCase {
  uint8_t Screen;
  int32_t BombRow, BombCol, WallRow, WallCol;
  bool RemovedAtOnce;
};

TEST_F(BombsTest, BreakableWallsBeyondTheViewGoAtOnceOthersBreakUpWhenShown) {
  const TWallCase cases[] = {
      {0, 5, 5, 3, 5, false},    // inside the view
      {10, 11, 5, 9, 5, true},   // above the view's top
      {0, 5, 13, 5, 15, true},   // right of the view
      {1, 5, 15, 5, 13, true},   // left of the view
      {10, 19, 5, 21, 5, true},  // below the view
      // Off the screen, but not beyond the view on the arm's own side: it waits.
      {0, 5, 20, 3, 20, false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(testing::Message() << "bomb " << tc.BombRow << "," << tc.BombCol);
    Cell(tc.WallRow, tc.WallCol) = TCell{};
    Cell(tc.WallRow, tc.WallCol).Wall = wkBreakable;
    Level().SetView(tc.Screen);
    Bombs().Add(tc.BombRow, tc.BombCol, 3, 1, apHeroBomb);
    for (int i = 0; i < 14; ++i) Game->Think(1), Bombs().Draw();
    ASSERT_EQ(Bombs().Count, 0);
    const TCell& w = Cell(tc.WallRow, tc.WallCol);
    if (tc.RemovedAtOnce) {
      EXPECT_EQ(w.Wall, wkNone);
    } else {
      EXPECT_EQ(w.Wall, wkBreakable);
      EXPECT_EQ(w.WallVar, 2);
    }
    Cell(tc.WallRow, tc.WallCol) = TCell{};
  }
}

TEST_F(BombsTest, TheHeroOnTheBombsCellDiesAMonsterThereIsUntouched) {
  PlaceHero(5, 5);
  Bombs().Add(5, 5, 2, 1, apHeroBomb);
  Frames(14);
  EXPECT_EQ(Hero().State, psDying);

  PlaceHero(5, 5, /*shielded=*/true);
  Bombs().Add(5, 5, 2, 1, apHeroBomb);
  Frames(14);
  EXPECT_EQ(Bombs().Count, 0);
  EXPECT_EQ(Hero().Health, 100);
  EXPECT_EQ(Hero().State, psStop);

  PlaceHero(9, 1, true);
  TPlayerB& onCell = AddMonster(5, 5);
  TPlayerB& next = AddMonster(5, 6);
  Bombs().Add(5, 5, 2, 1, apHeroBomb);
  Frames(14);
  EXPECT_EQ(Bombs().Count, 0);
  EXPECT_EQ(onCell.Health, 100);  // 48 pixels from every flame cell's centre
  EXPECT_EQ(next.State, psDying);
}

TEST_F(BombsTest, OffTheScreenABombIsSilentButStrikes) {
  Cell(5, 31).Wall = wkBreakable;
  Bombs().Add(5, 30, 1, 10, apHeroBomb);
  std::vector<int> heard;
  for (int i = 0; i < 30; ++i) {
    Frame();
    heard.insert(heard.end(), Sounds().begin(), Sounds().end());
  }
  EXPECT_EQ(Bombs().Count, 0);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), int{snIgnite}), 0);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), int{snTick}), 0);
  EXPECT_EQ(Cell(5, 31).Wall, wkNone);  // beyond the view's right edge: removed at once

  // In the extra row below the view it is near: it pulses audibly and ignites aloud.
  Bombs().Add(11, 15, 1, 10, apHeroBomb);
  heard.clear();
  for (int i = 0; i < 10; ++i) {
    Frame();
    heard.insert(heard.end(), Sounds().begin(), Sounds().end());
  }
  EXPECT_EQ(std::count(heard.begin(), heard.end(), int{snIgnite}), 1);
  EXPECT_GT(std::count(heard.begin(), heard.end(), int{snTick}), 0);
}

TEST_F(BombsTest, ArmsEndAtTheGridBorder) {
  // A bomb on the border with a long reach: the arms outside the grid neither draw nor
  // touch anything.
  Bombs().Add(0, 0, 13, 1, apHeroBomb);
  Bombs().Add(100, 140, 13, 1, apHeroBomb);
  const TRandom before = Game->Rand;
  Level().SetView(99);
  Frames(14);
  EXPECT_EQ(Bombs().Count, 0);
  EXPECT_EQ(Game->Rand.RandSeed, before.RandSeed);  // no wall was cracked
}

}  // namespace
}  // namespace zv
