// The level-tuning player: it shoots its way into a sealed key, waits out a bomb's
// blast instead of walking into it, plays the same game for the same seed, and walks
// the shipped first level through without losing a life. The runner's --tune option
// is checked as the measuring script uses it.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/bombs.h"
#include "game/game.h"
#include "game/hero.h"
#include "game/level_writer.h"
#include "game/monster_kinds.h"
#include "game/monsters.h"
#include "game_fixture.h"
#include "sim/options.h"
#include "sim/planner.h"
#include "sim/replay.h"

namespace zv::test {
namespace {

using namespace zv::sim;

class PlannerRun : public ::testing::Test {
 protected:
  PlannerRun() {
    CopyPicturePacks(Data());
  }
  std::string Data() const { return Temp / "DATA/"; }
  TSimOptions Options() const {
    TSimOptions o;
    o.DataDir = Data();
    o.HomeDir = Temp.Path();
    o.PlayLevel = 1;
    return o;
  }
  // Plays until the level is done or `frames` have run; returns the frames run, and
  // counts the deaths on the way.
  int64_t Play(TReplayRecorder& recorder, int64_t frames, int& deaths) {
    const TGame& g = recorder.Sim().Game();
    for (int64_t f = 0; f < frames; ++f) {
      const bool alive = g.Hero->State != psDying && g.Hero->State != psDead;
      recorder.RunFrame();
      if (alive && g.Hero->State == psDying) ++deaths;
      if (g.LevelDone) return f + 1;
    }
    return frames;
  }
  TTempDir Temp;
};

TEST_F(PlannerRun, ShootsThroughTheBricksOfASealedKey) {
  // A corridor with a few dots, a key sealed behind a breakable wall at its end, and
  // the exit down a side way near the entrance.
  TLevelBuilder b(1, TLevelBuilder::TStart::Solid);
  b.Carve(3, 1, 3, 8).Carve(3, 10, 3, 11).Carve(4, 1, 6, 1);
  b.Wall(3, 9, wkBreakable);
  b.Entrance(3, 2).Exit(6, 1).Item(3, 11, itKey);
  for (int c = 3; c <= 7; ++c) b.Item(3, c, itDot);
  b.Write(Data() + "L01.lvl");
  TPlanner planner(1);
  TReplayRecorder recorder(Options(), planner, 3000);
  int deaths = 0;
  const int64_t frames = Play(recorder, 3000, deaths);
  const TGame& g = recorder.Sim().Game();
  EXPECT_TRUE(g.LevelDone) << "key left " << int{g.KeysLeft} << ", wall " << int{g.Level->CellAt(3, 9).Wall};
  EXPECT_LT(frames, 1500);
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(g.Level->CellAt(3, 9).Wall, wkNone);
}

TEST_F(PlannerRun, WaitsOutABlastAcrossItsWay) {
  // The only way to the key and the exit runs through the arms of a bomb that is
  // about to go off: the player stops short of them and walks on after the strike.
  TLevelBuilder b(1, TLevelBuilder::TStart::Solid);
  b.Carve(3, 1, 3, 13);
  b.Entrance(3, 1).Item(3, 12, itKey).Exit(3, 13);
  b.Write(Data() + "L01.lvl");
  TPlanner planner(2);
  TReplayRecorder recorder(Options(), planner, 2000);
  recorder.Sim().Game().Bomb->Add(3, 7, 2, 120, 5);
  int deaths = 0;
  const int64_t frames = Play(recorder, 2000, deaths);
  EXPECT_TRUE(recorder.Sim().Game().LevelDone);
  EXPECT_GT(frames, 120);  // it could not pass before the blast
  EXPECT_EQ(deaths, 0);
}

TEST_F(PlannerRun, WalksPastAMonsterFrozenInItsFadeInOffScreen) {
  // The only way to the key enters a hall on the next screen just beside a shot-proof
  // roller that was revealed and left before its fade-in ended: it stands frozen until
  // its screen shows again. The player must go in (which wakes it, and it roams off)
  // rather than wait for it, which only its random steps after a long wait would end.
  // Waking it at arm's length may cost a life.
  TLevelBuilder b(1, TLevelBuilder::TStart::Solid);
  b.Carve(3, 1, 3, 14).Carve(1, 15, 8, 26);
  b.Entrance(3, 2).Item(7, 25, itKey).Exit(8, 25);
  b.Monster(MakeMonster(mcArmouredRoller, 3, 16, MakeBehaviour({1, 10, 0, 2, 0})));
  b.Write(Data() + "L01.lvl");
  for (uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    TPlanner planner(seed);
    TReplayRecorder recorder(Options(), planner, 4000);
    TPlayerB& roller = *recorder.Sim().Game().Bad->List.at(0);
    roller.Visible = true;
    roller.SetState(psAppear);
    int deaths = 0;
    const int64_t frames = Play(recorder, 4000, deaths);
    EXPECT_TRUE(recorder.Sim().Game().LevelDone);
    EXPECT_LT(frames, 900);  // no long wait in front of it
    EXPECT_LE(deaths, 1);
  }
}

TEST_F(PlannerRun, SetsOffAlongAWayThatAMonsterRoamsFarAhead) {
  // The only way to the key turns a corner and passes a shot-proof roller some twenty
  // cells on. By the time the hero gets there it will have moved: he sets off at once
  // (without the shield he starts with) rather than stand at the entrance until it does.
  TLevelBuilder b(1, TLevelBuilder::TStart::Solid);
  b.Carve(1, 1, 9, 1).Carve(9, 1, 9, 13).Carve(7, 13, 9, 13);
  b.Entrance(1, 1).Item(9, 13, itKey).Exit(7, 13);
  b.Monster(MakeMonster(mcArmouredRoller, 9, 11, MakeBehaviour({1, 10, 0, 1, 0})));
  b.Write(Data() + "L01.lvl");
  for (uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    TPlanner planner(seed);
    TReplayRecorder recorder(Options(), planner, 300);
    TPlayerM& hero = *recorder.Sim().Game().Hero;
    int f = 0;
    for (; f < 100 && hero.State == psAppear; ++f) recorder.RunFrame();
    hero.SetShield(false);
    for (int i = 0; i < 100; ++i) recorder.RunFrame();
    EXPECT_GE((hero.Y + 24) / kCellSize, 4) << "still at row " << (hero.Y + 24) / kCellSize;
  }
}

TEST_F(PlannerRun, TheSameSeedPlaysTheSameGameAndOthersDiffer) {
  std::filesystem::copy_file(std::string(ZELVORN_TEST_DATA_DIR) + "L01.lvl", Data() + "L01.lvl");
  const auto record = [&](uint64_t seed) {
    TPlanner planner(seed);
    TReplayRecorder recorder(Options(), planner, 600);
    for (int f = 0; f < 600; ++f) recorder.RunFrame();
    return recorder.Finish();
  };
  const TReplay a = record(5);
  EXPECT_EQ(record(5), a);
  EXPECT_NE(record(6).Frames, a.Frames);
  EXPECT_EQ(a.Recorder, "planner 5");
}

TEST_F(PlannerRun, WalksTheShippedFirstLevelThroughWithoutLosingALife) {
  std::filesystem::copy_file(std::string(ZELVORN_TEST_DATA_DIR) + "L01.lvl", Data() + "L01.lvl");
  for (uint64_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    TPlanner planner(seed);
    TReplayRecorder recorder(Options(), planner, 9000);
    int deaths = 0;
    const int64_t frames = Play(recorder, 9000, deaths);
    EXPECT_TRUE(recorder.Sim().Game().LevelDone);
    EXPECT_LT(frames, 5 * 60 * 30);
    EXPECT_EQ(deaths, 0);
  }
}

TEST(TuneCommandLine, NeedsALevelAndTakesItsOwnInput) {
  const auto parse = [](std::vector<std::string> args) { return ParseCommandLine(args, "/data/"); };
  const TCommandLineResult ok = parse({"--play", "3", "--tune", "7"});
  ASSERT_EQ(ok.Error, "");
  EXPECT_TRUE(ok.Line.HasTune);
  EXPECT_EQ(ok.Line.TuneSeed, 7u);
  EXPECT_EQ(ok.Line.Frames, kTuneFrames);
  EXPECT_EQ(parse({"--play", "3", "--tune", "7", "--frames", "90"}).Line.Frames, 90);
  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"--tune", "7"}, {"--play", "3", "--tune", "x"}, {"--play", "3", "--tune", "7", "--bot", "1"},
           {"--play", "3", "--tune", "7", "--input", "keys.txt"}}) {
    EXPECT_NE(parse(bad).Error, "") << bad.back();
  }
}

}  // namespace
}  // namespace zv::test
