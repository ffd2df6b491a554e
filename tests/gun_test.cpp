// Shots: flight and life, volley layouts and the list's limit, opposing shots, walls,
// bombs and the grid's border.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assets/catalogue.h"
#include "game_fixture.h"
#include "platform/keys.h"

namespace zv {
namespace {

class GunTest : public ::testing::Test, public test::TGameFixture {
 protected:
  // The grid starts all open; the hero waits, shielded, away from row 5.
  GunTest() { PlaceHero(9, 1, /*shielded=*/true); }

  TGun& Gun() { return *Game->Gun; }
  // A hero's volley from a hero standing on (row, col), as the hero fires it.
  void HeroFiresRight(int32_t row, int32_t col, int16_t life = 30, int32_t power = 1, int32_t spread = 0) {
    Gun().Fire(col * 48 + 24, row * 48, 1, 0, life, power, spread, apHeroShot, false);
  }
  int HeardAcross(int frames, int sound) {
    int n = 0;
    for (int i = 0; i < frames; ++i) {
      Frame();
      n += static_cast<int>(std::count(Sounds().begin(), Sounds().end(), sound));
    }
    return n;
  }
};

TEST_F(GunTest, AShotFliesThirtyFramesAndOneHundredEightyPixelsThenBursts) {
  // Fired by the hero itself: held in place with Ctrl, facing right.
  PlaceHero(5, 2);
  Hero().State = psRight;
  Hero().Hold = true;
  Game->Dots = 1;
  Hold({vkControl, vkSpace});
  Frame();
  Release({vkSpace});
  ASSERT_EQ(Gun().Count, 1);
  const TShotRec& s = Gun().Items[0];
  EXPECT_EQ(s.X, 2 * 48 + 48);  // the middle of the hero's right edge
  EXPECT_EQ(s.Y, 5 * 48 + 24);
  EXPECT_EQ(s.DX, 6);
  Frames(29);
  EXPECT_FALSE(s.Ending);
  Frame();
  EXPECT_TRUE(s.Ending);
  EXPECT_EQ(s.X, 2 * 48 + 48 + 180);
  EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), int{snBurst}), 1);
  // The burst shows patterns 0 to 4 and is gone on the sixth frame.
  std::vector<int> burst;
  for (const auto& op : Draws.Of("ilP", apHeroShot + 1)) burst.push_back(op.Pattern);
  for (int i = 0; i < 4; ++i) {
    Frame();
    for (const auto& op : Draws.Of("ilP", apHeroShot + 1)) burst.push_back(op.Pattern);
  }
  EXPECT_EQ(burst, (std::vector<int>{0, 1, 2, 3, 4}));
  Frame();
  EXPECT_EQ(Gun().Count, 0);
}

struct TShotPos {
  int32_t X, Y, DX, DY;
  bool operator==(const TShotPos&) const = default;
};
struct TVolleyCase {
  int32_t DX, DY, Power, Spread;
  std::vector<TShotPos> Expected;  // relative to the volley's centre
};

TEST_F(GunTest, VolleyLayouts) {
  const std::vector<TVolleyCase> cases = {
      {1, 0, 1, 0, {{0, 0, 6, 0}}},
      {1, 0, 2, 0, {{-10, 0, 6, 0}, {10, 0, 6, 0}}},
      {0, -1, 2, 0, {{0, -10, 0, -6}, {0, 10, 0, -6}}},
      {1, 0, 3, 0, {{10, 0, 6, 0}, {0, -10, 6, 0}, {0, 10, 6, 0}}},
      {0, -1, 3, 0, {{0, -10, 0, -6}, {-10, 0, 0, -6}, {10, 0, 0, -6}}},
      {0, 1, 1, 1, {{0, 0, 0, 6}, {0, 0, 0, -6}}},
      {-1, 0, 1, 1, {{0, 0, -6, 0}, {0, 0, 6, 0}}},
      {1, 0, 1, 2, {{0, 0, 0, 6}, {0, 0, 0, -6}, {0, 0, 6, 0}, {0, 0, -6, 0}}},
      {1, 0, 0, 0, {}},
      {1, 0, 5, 0, {}},
      {1, 0, 1, 3, {}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.DX << "," << tc.DY << " power " << tc.Power << " spread " << tc.Spread);
    Gun().Count = 0;
    Gun().Fire(1000, 2000, tc.DX, tc.DY, 30, tc.Power, tc.Spread, apShot1, true);
    std::vector<TShotPos> got;
    for (int i = 0; i < Gun().Count; ++i) {
      const TShotRec& s = Gun().Items[i];
      got.push_back({s.X - 1024, s.Y - 2024, s.DX, s.DY});
      EXPECT_TRUE(s.Hostile);
      EXPECT_EQ(s.Picture, apShot1);
      EXPECT_EQ(s.Life, 30);
    }
    EXPECT_EQ(got, tc.Expected);
  }
}

TEST_F(GunTest, TheLargestVolleyHasSixteenShotsAndIsCutAtFortyNine) {
  Gun().Fire(1000, 2000, 1, 0, 30, 4, 2, apHeroShot, false);
  EXPECT_EQ(Gun().Count, 16);
  Gun().Fire(1000, 2000, 1, 0, 30, 4, 2, apHeroShot, false);
  Gun().Fire(1000, 2000, 1, 0, 30, 4, 1, apHeroShot, false);
  ASSERT_EQ(Gun().Count, 40);
  Gun().Fire(3000, 2000, 1, 0, 30, 4, 2, apHeroShot, false);
  ASSERT_EQ(Gun().Count, 49);
  // The first nine of the volley: down and up groups, then the right group's first.
  const TShotRec& last = Gun().Items[48];
  EXPECT_EQ(last.X, 3024);
  EXPECT_EQ(last.Y, 2024 - 10);
  EXPECT_EQ(last.DX, 6);
  EXPECT_EQ(Gun().Items[44].DY, -6);
  Gun().Fire(3000, 2000, 1, 0, 30, 1, 0, apHeroShot, false);
  EXPECT_EQ(Gun().Count, 49);
}

TEST_F(GunTest, OpposingShotsBurstSilentlySameSidesPassThrough) {
  // A hero's shot and a monster's shot meet head on.
  HeroFiresRight(5, 2);
  Gun().Fire(8 * 48 - 24, 5 * 48, -1, 0, 30, 1, 0, apShot1, true);
  EXPECT_EQ(HeardAcross(19, snBurst), 0);  // they close in by 12 pixels a frame
  ASSERT_EQ(Gun().Count, 2);
  EXPECT_TRUE(Gun().Items[0].Ending);
  EXPECT_TRUE(Gun().Items[1].Ending);
  EXPECT_LT(Gun().Items[1].X - Gun().Items[0].X, 20);

  // Two hero shots cross and fly on.
  Frames(6);
  ASSERT_EQ(Gun().Count, 0);
  HeroFiresRight(5, 2);
  Gun().Fire(8 * 48 - 24, 5 * 48, -1, 0, 30, 1, 0, apHeroShot, false);
  Frames(25);
  EXPECT_FALSE(Gun().Items[0].Ending);
  EXPECT_FALSE(Gun().Items[1].Ending);
  EXPECT_GT(Gun().Items[0].X, Gun().Items[1].X);
}

TEST_F(GunTest, ABreakableWallTakesTwoShotsASolidOneNeverBreaks) {
  Cell(5, 6).Wall = wkBreakable;
  // Right in front of the wall: the first step of flight already reaches it.
  HeroFiresRight(5, 5);
  Game->Think(1);
  EXPECT_TRUE(Gun().Items[0].Ending);
  EXPECT_EQ(Cell(5, 6).WallVar, 1);
  Frames(7);
  ASSERT_EQ(Gun().Count, 0);
  HeroFiresRight(5, 2);
  EXPECT_EQ(HeardAcross(26, snBurst), 1);
  EXPECT_EQ(Cell(5, 6).WallVar, 2);  // breaking up: the level drawing fades it out
  EXPECT_EQ(Cell(5, 6).Wall, wkBreakable);

  Cell(5, 4).Wall = wkSolid;
  for (int i = 0; i < 20; ++i) {
    HeroFiresRight(5, 2);
    Frames(10);
  }
  EXPECT_EQ(Cell(5, 4).Wall, wkSolid);
  EXPECT_LE(Cell(5, 4).WallVar, 2);
}

TEST_F(GunTest, ABombStopsAShotWithoutGoingOff) {
  Game->Bomb->Add(5, 6, 1, 90, apHeroBomb);
  HeroFiresRight(5, 2);
  Frames(26);
  ASSERT_EQ(Gun().Count, 1);
  const TShotRec& s = Gun().Items[0];
  EXPECT_TRUE(s.Ending);
  EXPECT_EQ(s.X / 48, 6);
  EXPECT_EQ(s.X, 6 * 48);  // 144 + 6n: the first step into column 6
  EXPECT_FALSE(Game->Bomb->Items[0].Exploding);
}

TEST_F(GunTest, AMonstersShotStopsOnAShieldedHeroAndKillsAnUnshieldedOne) {
  for (bool shielded : {true, false}) {
    SCOPED_TRACE(shielded);
    Gun().Count = 0;
    PlaceHero(5, 6, shielded);
    Gun().Fire(2 * 48 + 24, 5 * 48, 1, 0, 30, 1, 0, apShot1, true);
    Frames(26);
    ASSERT_EQ(Gun().Count, 1);
    EXPECT_TRUE(Gun().Items[0].Ending);
    EXPECT_GE(Gun().Items[0].X, 6 * 48);  // within 24 pixels of the hero's centre
    EXPECT_EQ(Hero().State, shielded ? psStop : psDying);
  }
}

TEST_F(GunTest, AHerosShotEndsOnTheFirstMonsterInReach) {
  auto add = [&](int32_t col) -> TPlayerB& {
    auto m = TPlayer::Create<TPlayerB>(Game.get(), uint8_t{apRoller3});
    m->PlaceAt(5, col);
    m->State = psStop;
    m->Vulnerable = DamageBit(dkBlast) | DamageBit(dkContact);  // shots do not hurt it
    TPlayerB& ref = *m;
    Game->Bad->List.push_back(std::move(m));
    return ref;
  };
  TPlayerB& immune = add(6);
  HeroFiresRight(5, 2);
  EXPECT_EQ(HeardAcross(26, snBurst), 1);
  EXPECT_TRUE(Gun().Items[0].Ending);
  EXPECT_EQ(immune.Health, 100);
  EXPECT_EQ(immune.State, psStop);
}

TEST_F(GunTest, TheGridBorderStopsShotsLikeASolidWall) {
  // Open border cells: the shots leave the grid and end there, touching nothing. The
  // hero goes unshielded so that no sparkle draws a random number meanwhile.
  PlaceHero(9, 1);
  HeroFiresRight(5, 139, 100);
  Gun().Fire(0, 5 * 48, -1, 0, 100, 1, 0, apHeroShot, false);
  Gun().Fire(5 * 48, 0, 0, -1, 100, 1, 0, apHeroShot, false);
  const uint32_t seed = Game->Rand.RandSeed;
  Frames(12);
  ASSERT_EQ(Gun().Count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Gun().Items[i].Ending) << i;
  EXPECT_EQ(Gun().Items[0].X / 48, kLevelCols);
  EXPECT_EQ(Gun().Items[1].X / 48, -1);
  EXPECT_EQ(Gun().Items[2].Y / 48, -1);
  EXPECT_EQ(Game->Rand.RandSeed, seed);  // nothing was cracked
}

TEST_F(GunTest, OffTheShownScreenShotsFlyUndrawn) {
  HeroFiresRight(5, 2, 60);
  Frames(3);
  const int32_t x = Gun().Items[0].X;
  // Shots are only drawn near the view; off it they still fly.
  Level().SetView(55);
  Frame();
  EXPECT_EQ(Gun().Items[0].X, x + 6);
  EXPECT_TRUE(Draws.Of("ilP", apHeroShot).empty());
}

}  // namespace
}  // namespace zv
