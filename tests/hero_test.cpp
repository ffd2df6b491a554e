// The hero on small hand-made grids: movement, turns, the hold, pickups, the exit,
// the screen flip, dying and coming back, and the cost of bombs and volleys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "assets/catalogue.h"
#include "game/shield.h"
#include "game_fixture.h"
#include "platform/keys.h"

namespace zv {
namespace {

class HeroTest : public ::testing::Test, public test::TGameFixture {
 protected:
  // A monster that stands where it is put (the base actor's think only runs fades).
  TPlayerB& AddMonster(int32_t x, int32_t y) {
    auto m = TPlayer::Create<TPlayerB>(Game.get(), uint8_t{apRoller0});
    m->X = x;
    m->Y = y;
    m->State = psStop;
    m->Visible = true;
    TPlayerB& ref = *m;
    Game->Bad->List.push_back(std::move(m));
    return ref;
  }
  bool Played(int sound) const { return std::count(Sounds().begin(), Sounds().end(), sound) > 0; }
  // Runs frames until `done` holds, at most `limit`; the number of frames run.
  int RunUntil(const std::function<bool()>& done, int limit = 500) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (done()) return i;
    }
    return -1;
  }
};

TEST_F(HeroTest, CrossesOneCellInTwelveFrames) {
  SolidGrid();
  OpenLine(5, 2, 5, 8);
  PlaceHero(5, 2);
  Hold({vkRight});
  Frames(11);
  EXPECT_EQ(Hero().State, psRight);
  EXPECT_EQ(Hero().X, 2 * 48 + 44);
  Frame();
  EXPECT_EQ(Hero().X, 3 * 48);
  EXPECT_EQ(Hero().Y, 5 * 48);
}

TEST_F(HeroTest, TapTurnsAtTheFirstCrossingOpenThatWay) {
  SolidGrid();
  OpenLine(5, 2, 5, 10);
  OpenLine(6, 4, 7, 4);  // a side way down at column 4: not the wanted direction
  OpenLine(2, 7, 4, 7);  // the first way up, at column 7
  OpenLine(3, 9, 4, 9);
  PlaceHero(5, 2);
  Hold({vkRight});
  Frames(3);
  Release({vkRight});
  Hold({vkUp});
  Frame();  // a one-frame tap between cells
  Release({vkUp});
  EXPECT_EQ(Hero().State, psRight);
  EXPECT_EQ(Hero().Wanted, psUp);
  ASSERT_GT(RunUntil([&] { return Hero().State == psUp; }), 0);
  EXPECT_EQ(Hero().X, 7 * 48);
  EXPECT_EQ(Hero().Wanted, psNone);
  EXPECT_EQ(Hero().Y, 5 * 48 - 4);  // the turning frame already steps up
  Frames(11);
  EXPECT_EQ(Hero().Y, 4 * 48);
  EXPECT_EQ(Hero().X, 7 * 48);
}

TEST_F(HeroTest, ReversesAtOnceBetweenCells) {
  SolidGrid();
  OpenLine(5, 2, 5, 8);
  PlaceHero(5, 3);
  Hold({vkRight});
  Frames(5);
  ASSERT_EQ(Hero().X, 3 * 48 + 20);
  Release({vkRight});
  Hold({vkLeft});
  Frame();
  EXPECT_EQ(Hero().State, psLeft);
  EXPECT_EQ(Hero().X, 3 * 48 + 16);
  EXPECT_EQ(Hero().Wanted, psNone);
}

TEST_F(HeroTest, StopsAgainstAWallAndStaysBlocked) {
  SolidGrid();
  OpenLine(5, 2, 5, 4);
  PlaceHero(5, 2);
  Hold({vkRight});
  Frames(40);
  EXPECT_EQ(Hero().X, 4 * 48);
  EXPECT_EQ(Hero().State, psRight);
  EXPECT_TRUE(Hero().Blocked);
}

TEST_F(HeroTest, CtrlHoldsAtTheNextCellTurnsOnTheSpotAndEndsOnAPlainDirection) {
  SolidGrid();
  OpenLine(5, 2, 5, 12);
  PlaceHero(5, 2);
  Game->Dots = 10;
  Hold({vkRight});
  Frames(6);  // half a cell
  Release({vkRight});
  Hold({vkControl});
  Frames(20);
  EXPECT_EQ(Hero().X, 3 * 48);  // stopped on the next cell
  EXPECT_TRUE(Hero().Hold);
  EXPECT_TRUE(Hero().Blocked);

  // While held the hero faces any direction, open or not, and can fire that way.
  Hold({vkUp});
  Frame();
  EXPECT_EQ(Hero().State, psUp);
  Release({vkUp});
  Hold({vkSpace});
  Frame();
  Release({vkSpace});
  ASSERT_EQ(Game->Gun->Count, 1);
  EXPECT_EQ(Game->Gun->Items[0].DY, -6);
  EXPECT_EQ(Hero().X, 3 * 48);

  // Ctrl released: the hold stays until a direction is pressed.
  Release({vkControl});
  Frames(5);
  EXPECT_TRUE(Hero().Hold);
  Hold({vkRight});
  Frame();  // turns and ends the hold, still standing
  EXPECT_FALSE(Hero().Hold);
  EXPECT_EQ(Hero().X, 3 * 48);
  Frame();
  EXPECT_EQ(Hero().X, 3 * 48 + 4);
}

struct TPickupCase {
  uint8_t Item;
  int Sound;
  std::function<void(TGame&)> Before;
  std::function<void(const TGame&)> Check;
};

TEST_F(HeroTest, EveryPickupTakesItsEffectClearsTheCellAndSounds) {
  const std::vector<TPickupCase> cases = {
      {itDot, snDot, [](TGame&) {}, [](const TGame& g) { EXPECT_EQ(g.Dots, 1); }},
      {itKey, snPickup, [](TGame& g) { g.KeysLeft = 3; }, [](const TGame& g) { EXPECT_EQ(g.KeysLeft, 2); }},
      {itBlastPower, snPickup, [](TGame&) {}, [](const TGame& g) { EXPECT_EQ(g.Hero->BombPower, 2); }},
      {itBlastPower, snPickup, [](TGame& g) { g.Hero->BombPower = 13; },
       [](const TGame& g) { EXPECT_EQ(g.Hero->BombPower, 13); }},
      {itShield, snPickup, [](TGame&) {},
       [](const TGame& g) {
         EXPECT_TRUE(g.Hero->Shielded);
         ASSERT_NE(g.Hero->Shield, nullptr);
         EXPECT_EQ(g.Hero->Shield->Life, 150);
       }},
      {itGun2, snPickup, [](TGame&) {}, [](const TGame& g) { EXPECT_EQ(g.Hero->GunPower, 2); }},
      {itGun3, snPickup, [](TGame&) {}, [](const TGame& g) { EXPECT_EQ(g.Hero->GunPower, 3); }},
      {itGun4, snPickup, [](TGame&) {}, [](const TGame& g) { EXPECT_EQ(g.Hero->GunPower, 4); }},
      {itRange, snPickup, [](TGame&) {}, [](const TGame& g) { EXPECT_EQ(g.Hero->ShotRange, 35); }},
      {itSpreadForward, snPickup, [](TGame& g) { g.Hero->GunSpread = 2; },
       [](const TGame& g) { EXPECT_EQ(g.Hero->GunSpread, 0); }},
      {itSpreadBack, snPickup, [](TGame&) {}, [](const TGame& g) { EXPECT_EQ(g.Hero->GunSpread, 1); }},
      {itSpreadAll, snPickup, [](TGame&) {}, [](const TGame& g) { EXPECT_EQ(g.Hero->GunSpread, 2); }},
      {itLife, snPickup, [](TGame&) {}, [](const TGame& g) { EXPECT_EQ(g.Lives, 6); }},
      // The count stops at 99 so that it never wraps negative (a game over).
      {itLife, snPickup, [](TGame& g) { g.Lives = kMaxLives; }, [](const TGame& g) { EXPECT_EQ(g.Lives, 99); }},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(static_cast<int>(tc.Item));
    SolidGrid();
    OpenLine(5, 2, 5, 4);
    PlaceHero(5, 3);
    Game->Dots = 0;
    Game->Hero->BombPower = 1;
    Game->Hero->ShotRange = 30;
    Game->Hero->GunPower = 1;
    Game->Hero->GunSpread = 0;
    Cell(5, 3).Item = tc.Item;
    tc.Before(*Game);
    Frame();
    tc.Check(*Game);
    EXPECT_EQ(Cell(5, 3).Item, itNone);
    EXPECT_EQ(Sounds(), std::vector<int>{tc.Sound});
  }
}

TEST_F(HeroTest, GatesAndUnknownItemsStay) {
  for (uint8_t item : {uint8_t{itGate}, uint8_t{3}, uint8_t{15}, uint8_t{200}}) {
    SolidGrid();
    OpenLine(5, 2, 5, 4);
    PlaceHero(5, 3);
    Game->ExitRow = 50;  // not here
    Cell(5, 3).Item = item;
    Frame();
    EXPECT_EQ(Cell(5, 3).Item, item);
    EXPECT_TRUE(Sounds().empty());
  }
}

TEST_F(HeroTest, ExitIsPassedWithKeysLeftAndEndsTheLevelWhenOpen) {
  SolidGrid();
  OpenLine(5, 2, 5, 6);
  Cell(5, 4).Item = itGate;
  Cell(5, 4).ItemVar = 1;
  Game->ExitRow = 5;
  Game->ExitCol = 4;
  PlaceHero(5, 2);
  Game->KeysLeft = 1;
  Game->Dots = 7;
  Game->Spent = 3;
  Hold({vkRight});
  Frames(36);
  EXPECT_EQ(Hero().X, 5 * 48);
  EXPECT_FALSE(Game->LevelDone);

  Release({vkRight});
  Hold({vkLeft});
  Game->KeysLeft = 0;
  const int n = RunUntil([&] { return Game->LevelDone; }, 40);
  EXPECT_EQ(n, 13);  // 12 frames to arrive, the 13th finds it on the cell
  EXPECT_EQ(Hero().X, 4 * 48);
  EXPECT_EQ(Game->TotalEaten, 10);
  EXPECT_EQ(Game->TotalSpent, 3);
  // The banked frame ends the hero's think: no further step.
  Frame();
  EXPECT_EQ(Hero().X, 4 * 48);
}

TEST_F(HeroTest, CrossingARowBorderFlipsTheViewRaisesDecorationsAndWakesTheScreen) {
  SolidGrid();
  OpenLine(8, 5, 12, 5);
  PlaceHero(12, 5);  // screen 10: rows 10-20
  ASSERT_EQ(Level().View.Top, 10);
  Cell(9, 5).GroundVar = 1;
  Cell(11, 5).GroundVar = 6;  // already raised: stays
  TPlayerB& sleeper = AddMonster(5 * 48, 5 * 48);
  sleeper.State = psNone;
  sleeper.Visible = false;
  Hold({vkUp});
  Frames(24);  // arrives on row 10, facing up
  EXPECT_EQ(Hero().Y, 10 * 48);
  EXPECT_EQ(Level().View.Top, 10);
  EXPECT_FALSE(sleeper.Visible);
  Frame();  // the frame that finds it on the border row
  EXPECT_EQ(Hero().Y, 10 * 48 - 4);
  EXPECT_EQ(Level().View, (TCellRect{0, 0, 14, 10}));
  EXPECT_EQ(Cell(9, 5).GroundVar, 5);
  EXPECT_EQ(Cell(11, 5).GroundVar, 6);
  EXPECT_TRUE(sleeper.Visible);
  EXPECT_EQ(sleeper.State, psAppear);
  // Once on the upper screen the row is no longer at its top: the view stays.
  Frames(12);
  EXPECT_EQ(Level().View.Top, 0);
}

TEST_F(HeroTest, WalkingAlongABorderColumnRaisesWithoutMovingTheView) {
  SolidGrid();
  OpenLine(2, 14, 6, 14);
  PlaceHero(2, 14);  // screen 1: columns 14-28
  const TCellRect view = Level().View;
  Hold({vkDown});
  Frames(25);  // the 25th frame finds it on row 4
  EXPECT_EQ(Hero().Y, 4 * 48 + 4);
  EXPECT_EQ(Level().View, view);
  // Ahead and behind at each crossed cell.
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(Cell(r, 14).GroundVar, 4) << r;
}

TEST_F(HeroTest, TheViewNeverLeavesTheGrid) {
  SolidGrid();
  OpenLine(0, 3, 2, 3);
  PlaceHero(1, 3);
  Hold({vkUp});
  Frames(30);  // stands on row 0 facing up, out of the level
  EXPECT_EQ(Hero().Y, 0);
  EXPECT_EQ(Level().View, (TCellRect{0, 0, 14, 10}));
}

TEST_F(HeroTest, DiesOnContactFadesAndComesBackWithAFreshShield) {
  SolidGrid();
  OpenLine(5, 2, 5, 8);
  PlaceHero(5, 2);
  TPlayerB& m = AddMonster(2 * 48 + 30, 5 * 48);
  Frame();
  EXPECT_EQ(Hero().State, psDying);
  EXPECT_TRUE(Played(snHeroDie));
  EXPECT_EQ(m.State, psDying);  // contact hurts the monster too
  Frames(24);
  EXPECT_EQ(Hero().State, psDying);
  EXPECT_EQ(Hero().Fade, 0);
  Frame();  // the think that sees it dead brings it back at once
  EXPECT_EQ(Hero().State, psAppear);
  EXPECT_EQ(Game->Lives, 4);
  EXPECT_EQ(Hero().Health, 100);
  EXPECT_TRUE(Hero().Shielded);
  // The shield does not run down while appearing.
  Frames(24);
  EXPECT_EQ(Hero().State, psAppear);
  EXPECT_EQ(Hero().Shield->Life, 150);
  Frame();
  EXPECT_EQ(Hero().State, psStop);
  EXPECT_EQ(Hero().Shield->Life, 149);
  EXPECT_EQ(Hero().X, 2 * 48);
}

TEST_F(HeroTest, DyingMidCellComesBackOnTheCellOfItsCorner) {
  SolidGrid();
  OpenLine(5, 2, 5, 8);
  PlaceHero(5, 2);
  Hold({vkRight});
  Frames(10);  // X = 2 * 48 + 40
  Release({vkRight});
  Hero().SetHealth(0);
  Frames(26);
  EXPECT_EQ(Hero().State, psAppear);
  EXPECT_EQ(Hero().X, 2 * 48);
}

TEST_F(HeroTest, LastDeathLeavesTheHeroDeadAndLivesAtMinusOne) {
  SolidGrid();
  OpenLine(5, 2, 5, 8);
  PlaceHero(5, 2);
  Game->Lives = 0;
  Hero().SetHealth(0);
  Frames(26);
  EXPECT_EQ(Hero().State, psDead);
  EXPECT_EQ(Game->Lives, -1);
  Frames(5);
  EXPECT_EQ(Game->Lives, -1);
  EXPECT_EQ(Hero().State, psDead);
}

TEST_F(HeroTest, ShieldedContactCostsTheFrameButNothingElse) {
  SolidGrid();
  OpenLine(5, 2, 5, 8);
  PlaceHero(5, 2, /*shielded=*/true);
  Cell(5, 2).Item = itDot;
  TPlayerB& m = AddMonster(2 * 48 + 30, 5 * 48);
  Hold({vkRight});
  Frame();
  EXPECT_EQ(Hero().State, psStop);  // no input, no pickup, no step
  EXPECT_EQ(Hero().X, 2 * 48);
  EXPECT_EQ(Cell(5, 2).Item, itDot);
  EXPECT_EQ(Hero().Health, 100);
  EXPECT_EQ(m.State, psDying);
}

TEST_F(HeroTest, BombsCostTwoDotsEvenWhenRefused) {
  SolidGrid();
  OpenLine(5, 2, 5, 8);
  PlaceHero(5, 3);
  Hero().BombPower = 4;
  Game->Dots = 5;
  Hold({vkMenu});
  Frame();
  ASSERT_EQ(Game->Bomb->Count, 1);
  const TBombRec& b = Game->Bomb->Items[0];
  EXPECT_EQ(b.Row, 5);
  EXPECT_EQ(b.Col, 3);
  EXPECT_EQ(b.Power, 4);
  EXPECT_EQ(b.Picture, apHeroBomb);
  EXPECT_EQ(Game->Dots, 3);
  EXPECT_EQ(Game->Spent, 2);
  EXPECT_TRUE(Played(snTick));
  Frames(9);  // the delay: no second bomb yet
  EXPECT_EQ(Game->Dots, 3);
  Frame();  // the cell is taken: paid and sounded, refused
  EXPECT_EQ(Game->Dots, 1);
  EXPECT_EQ(Game->Spent, 4);
  EXPECT_TRUE(Played(snTick));
  EXPECT_EQ(Game->Bomb->Count, 1);
  Frames(20);  // one dot is not enough
  EXPECT_EQ(Game->Dots, 1);
}

// The delays count down every frame for as long as the game runs; they stop at their
// lowest value instead of wrapping round to a delay of years.
TEST_F(HeroTest, LongIdleDelaysNeverWrap) {
  SolidGrid();
  OpenLine(5, 2, 5, 8);
  PlaceHero(5, 3);
  Hero().State = psRight;
  Hero().Blocked = true;
  Hero().Hold = true;
  Game->Dots = 10;
  Hero().BombDelay = INT32_MIN;
  Hero().ShotDelay = INT32_MIN;
  Hold({vkMenu, vkSpace, vkControl});
  Frame();
  EXPECT_EQ(Game->Bomb->Count, 1);
  EXPECT_EQ(Game->Gun->Count, 1);
  EXPECT_EQ(Game->Dots, 7);
}

TEST_F(HeroTest, VolleyStartsAtTheLeadingEdgeAndUsesUpThePowerUp) {
  SolidGrid();
  OpenLine(5, 2, 5, 12);
  PlaceHero(5, 3);
  Hold({vkRight});
  Frame();
  Release({vkRight});
  Hero().GunPower = 4;
  Hero().GunSpread = 1;
  Game->Dots = 1;
  const int32_t x = Hero().X, y = Hero().Y;
  Hold({vkSpace});
  Frame();
  EXPECT_EQ(Game->Dots, -3);
  EXPECT_EQ(Game->Spent, 4);
  EXPECT_TRUE(Played(snFire));
  EXPECT_EQ(Hero().GunPower, 1);
  EXPECT_EQ(Hero().GunSpread, 0);
  ASSERT_EQ(Game->Gun->Count, 8);
  // The diamond's first shot sits 10 pixels above the middle of the right edge; it has
  // flown one step by the time the gun's next pass runs, not yet.
  EXPECT_EQ(Game->Gun->Items[0].X, x + 48);
  EXPECT_EQ(Game->Gun->Items[0].Y, y + 24 - 10);
  EXPECT_EQ(Game->Gun->Items[0].Picture, apHeroShot);
  EXPECT_FALSE(Game->Gun->Items[0].Hostile);
  Frames(5);  // no dots: no more volleys
  EXPECT_EQ(Game->Gun->Count, 8);
}

TEST_F(HeroTest, AStandingHeroPaysForAVolleyButFiresNothing) {
  SolidGrid();
  OpenLine(5, 2, 5, 8);
  PlaceHero(5, 3);
  Game->Dots = 3;
  Hold({vkSpace});
  Frame();
  EXPECT_EQ(Game->Dots, 2);
  EXPECT_EQ(Game->Gun->Count, 0);
  EXPECT_TRUE(Played(snFire));
}

// Everything that changes during play, for comparing two runs.
struct TSnapshot {
  std::vector<uint8_t> Grid;
  uint32_t Seed;
  int32_t X, Y, Dots, Spent;
  int Lives, State, Bombs, Shots, Monsters;
  bool operator==(const TSnapshot&) const = default;
};

TSnapshot Play() {
  test::TGameFixture f;
  f.SolidGrid();
  f.OpenLine(5, 1, 5, 12);
  f.OpenLine(2, 6, 9, 6);
  for (int c = 2; c <= 12; ++c) f.Cell(5, c).Item = itDot;
  f.Cell(5, 13).Wall = wkBreakable;
  f.Cell(1, 6).Wall = wkBreakable;
  f.Game->Rand.RandSeed = 49;
  f.PlaceHero(5, 1, true);
  auto m = TPlayer::Create<TPlayerB>(f.Game.get(), uint8_t{apRoller0});
  m->PlaceAt(9, 6);
  m->State = psStop;
  m->Visible = true;
  f.Game->Bad->List.push_back(std::move(m));
  struct TStep {
    int From, To;
    std::vector<uint8_t> Keys;
  };
  const std::vector<TStep> script = {{0, 40, {vkRight}},          {41, 45, {vkSpace}}, {46, 60, {vkUp}},
                                     {61, 62, {vkMenu}},           {63, 90, {vkRight}}, {91, 95, {vkSpace}},
                                     {96, 140, {vkLeft, vkSpace}}, {141, 300, {vkDown}}};
  for (int frame = 0; frame <= 300; ++frame) {
    f.ReleaseAll();
    for (const auto& s : script)
      if (frame >= s.From && frame <= s.To)
        for (uint8_t k : s.Keys) f.dxi.SetKey(k, true);
    f.Frame();
  }
  TSnapshot s;
  s.Grid.resize(sizeof(TCell) * f.Game->Level->Cells.size());
  std::memcpy(s.Grid.data(), f.Game->Level->Cells.data(), s.Grid.size());
  s.Seed = f.Game->Rand.RandSeed;
  const TPlayerM& h = *f.Game->Hero;
  s.X = h.X, s.Y = h.Y, s.Dots = f.Game->Dots, s.Spent = f.Game->Spent;
  s.Lives = f.Game->Lives, s.State = h.State;
  s.Bombs = f.Game->Bomb->Count, s.Shots = f.Game->Gun->Count, s.Monsters = f.Game->Bad->Count();
  return s;
}

TEST(HeroReplay, TheSameInputOnTheSameLevelGivesTheSameGame) {
  const TSnapshot a = Play();
  const TSnapshot b = Play();
  EXPECT_TRUE(a == b);
  // The run did something: dots were eaten and spent, and the generator moved.
  EXPECT_GT(a.Spent, 0);
  EXPECT_NE(a.Seed, 49u);
}

}  // namespace
}  // namespace zv
