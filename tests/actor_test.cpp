// The actor base and the shield's sparkles: construction, states and fades, the
// damage test, the open-neighbour test and the shield's random draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assets/catalogue.h"
#include "game/shield.h"
#include "game_fixture.h"

namespace zv {
namespace {

class ActorTest : public ::testing::Test, public test::TGameFixture {
 protected:
  // Writes State directly instead of calling SetState, so a test can start in any state without
  // the sound a change may play. The list takes over the actor; the returned reference is good
  // only while the actor stays in it.
  TPlayerB& AddMonster(int32_t row, int32_t col, TPlayerState state = psStop) {
    auto m = TPlayer::Create<TPlayerB>(Game.get(), uint8_t{apShooter1});
    m->PlaceAt(row, col);
    m->State = state;
    m->Visible = true;
    TPlayerB& ref = *m;
    Game->Bad->List.push_back(std::move(m));
    return ref;
  }
};

TEST_F(ActorTest, CreationRunsTheMostDerivedResetAndDrawsFiveNumbers) {
  // A copy of the generator taken before creation replays the same draws: one Random(15) for each
  // spark. Equal seeds afterwards show that creation drew those numbers and no others.
  TRandom expected = Game->Rand;
  auto hero = TPlayer::Create<TPlayerM>(Game.get(), uint8_t{apHero});
  EXPECT_EQ(hero->X, 0);
  EXPECT_EQ(hero->Y, 0);
  EXPECT_EQ(hero->Health, 100);
  EXPECT_EQ(hero->State, psNone);
  EXPECT_FALSE(hero->Visible);
  EXPECT_EQ(hero->Vulnerable, kAllDamage);
  ASSERT_TRUE(hero->Shielded);
  EXPECT_EQ(hero->Shield->Life, 150);
  EXPECT_EQ(hero->Shield->Picture, lpSplash);
  for (const TSparkRec& s : hero->Shield->Sparks) EXPECT_EQ(s.Delay, static_cast<int8_t>(expected.Random(15u)));
  EXPECT_EQ(Game->Rand.RandSeed, expected.RandSeed);

  auto monster = TPlayer::Create<TPlayerB>(Game.get(), uint8_t{apRoller0});
  EXPECT_FALSE(monster->Shielded);  // the base Reset raises no shield
  EXPECT_EQ(monster->Health, 100);
}

TEST_F(ActorTest, SettingTheSameStateTwiceChangesNothing) {
  TPlayerB& m = AddMonster(5, 5);
  m.SetState(psDying);
  EXPECT_EQ(Sounds(), std::vector<int>{snMonsterDie});
  // A value in mid-fade, so a second SetState that started the fade again would show.
  m.Fade = 120;
  m.SetState(psDying);
  EXPECT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(m.Fade, 120);
  Hero().SetState(psDying);
  EXPECT_EQ(Sounds().back(), snHeroDie);
}

// One call of Hit on a monster at row 5, column 5: InReach is the expected return value, Health
// what is left of 100.
struct THitCase {
  const char* Name;
  int32_t PX, PY, Radius;
  uint8_t Kind;
  TDamageSet Vulnerable;
  bool Shielded;
  TPlayerState State;
  bool InReach;
  int8_t Health;
};

// Reach and harm are separate answers: an immune or shielded monster in range still returns true
// but keeps its health, while a dying or dead one returns false even at its centre.
TEST_F(ActorTest, HitReportsReachAndHurtsOnlyWhereItMay) {
  const int32_t cx = 5 * 48 + 24, cy = 5 * 48 + 24;
  // The centre is 5 * 48 + 24 = 264 both ways. A point 24 pixels off is still in reach of radius
  // 24, one 25 off is not. The diagonal case lies about 28.3 pixels away, inside 36. Kind 8 has no
  // bit among the eight of 0xFF, so it counts as immune.
  const THitCase cases[] = {
      {"exactly at the radius", cx + 24, cy, 24, dkShot, kAllDamage, false, psStop, true, 0},
      {"one pixel beyond", cx + 25, cy, 24, dkShot, kAllDamage, false, psStop, false, 100},
      {"diagonal within", cx + 20, cy + 20, 36, dkBlast, kAllDamage, false, psUp, true, 0},
      {"immune kind", cx, cy, 24, dkShot, DamageBit(dkContact), false, psStop, true, 100},
      {"kind above 7", cx, cy, 24, 8, 0xFF, false, psStop, true, 100},
      {"shielded", cx, cy, 24, dkShot, kAllDamage, true, psStop, true, 100},
      {"dormant", cx, cy, 24, dkShot, kAllDamage, false, psNone, true, 0},
      {"appearing", cx, cy, 24, dkShot, kAllDamage, false, psAppear, true, 0},
      {"dying", cx, cy, 24, dkShot, kAllDamage, false, psDying, false, 100},
      {"dead", cx, cy, 24, dkShot, kAllDamage, false, psDead, false, 100},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TPlayerB& m = AddMonster(5, 5, tc.State);
    m.Vulnerable = tc.Vulnerable;
    m.Shielded = tc.Shielded;
    EXPECT_EQ(m.Hit(static_cast<TDamageKind>(tc.Kind), tc.PX, tc.PY, tc.Radius, 100), tc.InReach);
    EXPECT_EQ(m.Health, tc.Health);
    // 100 - 100 on eight bits is 0, which starts the dying.
    if (tc.Health == 0) {
      EXPECT_EQ(m.State, psDying);
    }
    // Each case gets a new monster at full health; m must not be used after this.
    Game->Bad->List.clear();
  }
}

TEST_F(ActorTest, DistanceIsFromTheCentre) {
  TPlayerB& m = AddMonster(2, 3);
  // Distance takes x before y, while AddMonster takes the row first, so column 3 gives x and row 2
  // gives y. Offsets of 3 and 4 pixels make a distance of 5.
  EXPECT_FLOAT_EQ(m.Distance(3 * 48 + 24 + 3, 2 * 48 + 24 + 4), 5.0f);
  EXPECT_FLOAT_EQ(m.Distance(3 * 48 + 24, 2 * 48 + 24), 0.0f);
}

TEST_F(ActorTest, CanMoveLooksAtWallsBombsAndTheGridBorder) {
  // Everything starts solid, so each direction's answer depends only on the cell set up for it
  // below.
  SolidGrid();
  Open(5, 5);
  Open(4, 5);
  Cell(5, 6).Wall = 3;  // walls above 2 let actors through
  Open(6, 5);
  Cell(5, 4).Wall = wkBreakable;
  const TPlayer& h = Hero();
  EXPECT_TRUE(h.CanMove(psUp, 5, 5));
  EXPECT_TRUE(h.CanMove(psRight, 5, 5));
  EXPECT_TRUE(h.CanMove(psDown, 5, 5));
  EXPECT_FALSE(h.CanMove(psLeft, 5, 5));
  // States that are not a direction have no neighbour to test and give false, even with open cells
  // around.
  for (TPlayerState s : {psNone, psAppear, psStop, psDying, psDead}) EXPECT_FALSE(h.CanMove(s, 5, 5)) << int{s};
  // The bomb goes on the cell below, which was open a moment ago, so it alone turns the answer; it
  // still blocks once it is exploding.
  Game->Bomb->Add(6, 5, 1, 1, apHeroBomb);
  EXPECT_FALSE(h.CanMove(psDown, 5, 5));
  Game->Bomb->Items[0].Exploding = true;
  EXPECT_FALSE(h.CanMove(psDown, 5, 5));
  // Open border cells: beyond them the level is solid.
  Open(0, 0);
  Open(100, 140);
  EXPECT_FALSE(h.CanMove(psUp, 0, 0));
  EXPECT_FALSE(h.CanMove(psLeft, 0, 0));
  EXPECT_FALSE(h.CanMove(psDown, 100, 140));
  EXPECT_FALSE(h.CanMove(psRight, 100, 140));
}

TEST_F(ActorTest, FadesRunTwentyFiveDrawnFramesAndStandStillOffScreen) {
  // With the view at 0, column 5 is on screen, while column 40 starts at x = 1920 and is culled.
  Level().SetView(0);
  TPlayerB& m = AddMonster(5, 5, psAppear);
  TPlayerB& away = AddMonster(5, 40, psAppear);
  // Think comes before Draw in each turn. The 25 draws show alpha 10, 20 and so on to 250, and
  // only the 26th Think, after the loop, ends the state.
  for (int i = 0; i < 25; ++i) {
    Draws.Ops.clear();
    m.Think();
    ASSERT_EQ(m.State, psAppear) << i;
    m.Draw();
    away.Draw();
    const auto ops = Draws.Of("ilP", apShooter1);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].Op, "alpha");
    EXPECT_EQ(ops[0].Alpha, 10 * (i + 1));
    // The picture is 48 pixels square and stands 40 left of and 8 above the cell's corner at 240,
    // 240: from 200, 232 to 248, 280.
    EXPECT_EQ(ops[0].Rect, (TRect{5 * 48 - 40, 5 * 48 - 8, 5 * 48 + 8, 5 * 48 + 40}));
  }
  m.Think();
  EXPECT_EQ(m.State, psStop);
  EXPECT_EQ(m.Fade, 0);
  EXPECT_EQ(away.Fade, 0);  // culled: its fade never moved

  // Dying takes the same 25 draws, but ends in psDead instead of psStop.
  m.SetState(psDying);
  for (int i = 0; i < 25; ++i) {
    m.Think();
    m.Draw();
  }
  EXPECT_EQ(m.State, psDying);
  m.Think();
  EXPECT_EQ(m.State, psDead);
}

TEST_F(ActorTest, DrawsThePictureOfItsStateAndTheShieldOverIt) {
  Level().SetView(0);
  TPlayerB& m = AddMonster(5, 5, psLeft);
  m.Draw();
  ASSERT_EQ(Draws.Ops.size(), 1u);
  EXPECT_EQ(Draws.Ops[0].Item, apShooter1 + 4);
  EXPECT_EQ(Draws.Ops[0].X, 5 * 48 - 40);
  EXPECT_EQ(Draws.Ops[0].Y, 5 * 48 - 8);
  Draws.Ops.clear();
  m.SetShield(true);
  // The delays are random after SetShield; at 0 all five sparks show in the same draw, which makes
  // six operations with the actor's picture first.
  for (auto& s : m.Shield->Sparks) s.Delay = 0;
  m.Draw();
  ASSERT_EQ(Draws.Ops.size(), 6u);
  EXPECT_EQ(Draws.Ops[1].List, "ilS");
  EXPECT_EQ(Draws.Ops[1].Item, lpSplash);
  // Not visible: nothing at all.
  Draws.Ops.clear();
  m.Visible = false;
  m.Draw();
  EXPECT_TRUE(Draws.Ops.empty());
}

TEST_F(ActorTest, TheShieldLastsOneHundredFiftyTicks) {
  TPlayerB& m = AddMonster(5, 5);
  m.SetShield(true);
  for (int i = 0; i < 149; ++i) m.TickShield();
  EXPECT_TRUE(m.Shielded);
  EXPECT_EQ(m.Shield->Life, 1);
  // Drawing never shortens it.
  for (int i = 0; i < 40; ++i) m.Shield->Draw(0, 0);
  EXPECT_EQ(m.Shield->Life, 1);
  m.TickShield();
  // The last tick removes the shield object along with the flag, so Shield may be read only while
  // Shielded is true.
  EXPECT_FALSE(m.Shielded);
  EXPECT_EQ(m.Shield, nullptr);
  m.TickShield();  // nothing left to count
  EXPECT_FALSE(m.Shielded);
}

TEST(Shield, ASparkleRunsItsTwentyThreeFrameCycleThenWaitsARandomDelay) {
  test::TGameFixture f;
  TSplash splash(f.Game.get(), lpSplash);
  // The seed is fixed before Start, which draws the first delays, so each run of the test sees the
  // same numbers.
  f.Game->Rand.RandSeed = 1234;
  splash.Start(150);
  EXPECT_EQ(splash.Life, 150);
  EXPECT_EQ(splash.Sparks[0].DX, -15);
  EXPECT_EQ(splash.Sparks[4].DY, 20);
  // Only sparkle 0 shows; the others wait long.
  splash.Sparks[0].Delay = 0;
  // A delay of 100 outlasts the test, which makes at most 23 + 14 + 1 = 38 draws.
  for (int i = 1; i < 5; ++i) splash.Sparks[i].Delay = 100;
  // Copied after Start, so the next number it gives is the one drawn at the end of the cycle.
  TRandom expected = f.Game->Rand;
  std::vector<int> patterns;
  for (int i = 0; i < 23; ++i) {
    f.Draws.Ops.clear();
    splash.Draw(100, 200);
    ASSERT_EQ(f.Draws.Ops.size(), 1u);
    EXPECT_EQ(f.Draws.Ops[0].X, 100 - 15 + 13);
    EXPECT_EQ(f.Draws.Ops[0].Y, 200 - 18 + 13);
    patterns.push_back(f.Draws.Ops[0].Pattern);
  }
  // The picture number climbs to 2 and falls back: 4 + 4 + 7 + 4 + 4 = 23 frames.
  EXPECT_EQ(patterns, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0}));
  // The end of the cycle draws one number: the wait before the next.
  const int8_t delay = static_cast<int8_t>(expected.Random(15u));
  EXPECT_EQ(splash.Sparks[0].Delay, delay);
  EXPECT_EQ(f.Game->Rand.RandSeed, expected.RandSeed);
  EXPECT_EQ(splash.Sparks[0].Phase, 0);
  EXPECT_EQ(splash.Sparks[0].Step, 1);
  // A delay of n gives n draws without a picture; the draw after them starts the next cycle at
  // pattern 0.
  for (int i = 0; i < delay; ++i) {
    f.Draws.Ops.clear();
    splash.Draw(100, 200);
    EXPECT_TRUE(f.Draws.Ops.empty());
  }
  f.Draws.Ops.clear();
  splash.Draw(100, 200);
  ASSERT_EQ(f.Draws.Ops.size(), 1u);
  EXPECT_EQ(f.Draws.Ops[0].Pattern, 0);
}

TEST(Shield, ASparkleWithDelayFourteenFirstShowsOnTheFifteenthDraw) {
  test::TGameFixture f;
  TSplash splash(f.Game.get(), lpSplash);
  splash.Start(150);
  // 14 is the largest value Random(15) can give, so this is the longest wait between cycles.
  for (auto& s : splash.Sparks) s.Delay = 14;
  for (int i = 0; i < 14; ++i) splash.Draw(0, 0);
  // Forgets the waiting draws, so the count below is that of the fifteenth alone.
  f.Draws.Ops.clear();
  splash.Draw(0, 0);
  EXPECT_EQ(f.Draws.Ops.size(), 5u);
}

}  // namespace
}  // namespace zv
