// The level generator is deterministic: the same source and seed give byte-identical
// files, so the shipped levels never change behind the player's back.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>

#include "assets/embedded.h"
#include "game_fixture.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "tools/levelgen/generator.h"
#include "tools/leveltool/level_check.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const fs::path& p) { return ReadWholeFile(p.string(), 64u << 20); }

class LevelGen : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = fs::temp_directory_path() / ("zv_levelgen_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Root);
    fs::create_directories(Root);
  }
  void TearDown() override { fs::remove_all(Root); }
  int Run(const std::string& args) {
    const std::string cmd = std::string("\"") + ZELVORN_BUILD_DIR + "tools/levelgen/levelgen\" " + args + " > /dev/null";
    return std::system(cmd.c_str());
  }
  fs::path Root;
};

TEST_F(LevelGen, SameSeedGivesIdenticalFiles) {
  ASSERT_EQ(Run("--out \"" + (Root / "a").string() + "\""), 0);
  ASSERT_EQ(Run("--out \"" + (Root / "b").string() + "\""), 0);
  for (int n = 1; n <= 10; ++n) {
    const std::string name = (n < 10 ? "L0" : "L") + std::to_string(n) + ".lvl";
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(Root / "a" / name));
    EXPECT_EQ(Bytes(Root / "a" / name), Bytes(Root / "b" / name));
    // The build's own files came from the same source and the default seed.
    EXPECT_EQ(Bytes(Root / "a" / name), Bytes(fs::path(ZELVORN_TEST_DATA_DIR) / name));
  }
}

TEST_F(LevelGen, SeedChangesTheLevels) {
  ASSERT_EQ(Run("--levels 2 --seed 7 --out \"" + (Root / "a").string() + "\""), 0);
  ASSERT_EQ(Run("--levels 2 --seed 8 --out \"" + (Root / "b").string() + "\""), 0);
  EXPECT_NE(Bytes(Root / "a" / "L02.lvl"), Bytes(Root / "b" / "L02.lvl"));
  EXPECT_FALSE(fs::exists(Root / "a" / "L03.lvl"));
}

TEST_F(LevelGen, RefusesBadArguments) {
  EXPECT_NE(Run("--levels 11 --out \"" + (Root / "a").string() + "\" 2>/dev/null"), 0);
  EXPECT_NE(Run("2>/dev/null"), 0);
}

// Reinforcements are the fine knob of the difficulty curve: each one more in a count
// adds exactly that machine and leaves every cell and every other machine as it was,
// a count of 0 draws nothing, and the machines added keep the level's rules.
TEST(LevelGenReinforcements, OneMoreAddsOneMachineAndMovesNothing) {
  using levelgen::TArchetype;
  struct TCase {
    int32_t Level;
    levelgen::TSquad Extra;  // Count is set per step
  };
  const TCase cases[] = {
      {9, {TArchetype::Hunter, 3, 0, {.Speed = 3, .ChaseSpeed = 4, .Radius = 240, .ChaseChance = 85}}},
      {10, {TArchetype::Sentry, 8, 0, {.Period = 24, .Power = 2, .Life = 30}}},
      {6, {TArchetype::Turret, 6, 0, {.Period = 50, .Power = 1, .Life = 24}}},
      {5, {TArchetype::BombLayer, 5, 0, {.Period = 120, .Power = 2}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.Level) + ", " + levelgen::ArchetypeName(c.Extra.Kind));
    const uint64_t seed = 0x5A317E0Bull * 1000003u + static_cast<uint64_t>(c.Level);
    levelgen::TLevelPlan plan = levelgen::CampaignPlan(c.Level);
    // A first reinforcement squad that stays as it is, so the growing one is not alone.
    plan.Reinforcements = {{TArchetype::Gunner, 1, 2, {}}};
    const TLevelBuilder before = levelgen::GenerateLevel(c.Level, plan, seed).Level;
    TLevelBuilder prev = before;
    for (int32_t count = 0; count <= 2; ++count) {
      SCOPED_TRACE("count " + std::to_string(count));
      levelgen::TSquad extra = c.Extra;
      extra.Count = count;
      plan.Reinforcements.resize(1);
      plan.Reinforcements.push_back(extra);
      const TLevelBuilder now = levelgen::GenerateLevel(c.Level, plan, seed).Level;
      ASSERT_EQ(now.Monsters().size(), before.Monsters().size() + static_cast<size_t>(count));
      if (count == 0) {
        EXPECT_EQ(now.Payload(), before.Payload());
      }
      // Cells and the machines so far byte for byte, then the one new machine.
      const std::span<const TMonsterRec> kept = now.Monsters().first(prev.Monsters().size());
      EXPECT_EQ(EncodeLevelPayload(c.Level, now.Cells(), kept), prev.Payload());
      if (count > 0) {
        EXPECT_EQ(now.Monsters().back().Code, c.Extra.Code);
      }
      const TLevelFile file{c.Level, {now.Cells().begin(), now.Cells().end()}, {now.Monsters().begin(), now.Monsters().end()}};
      EXPECT_EQ(leveltool::CheckLevel(file, c.Level), std::vector<std::string>{});
      prev = now;
    }
  }
}

// A count is a promise: a plan asking for more machines than the level has room for
// fails with the level and the squad named, instead of quietly placing fewer.
TEST(LevelGenReinforcements, MoreThanFitIsAnError) {
  levelgen::TLevelPlan plan = levelgen::CampaignPlan(4);
  plan.Reinforcements = {{levelgen::TArchetype::Sentry, 1, 5000, {.Period = 40, .Power = 1, .Life = 24}}};
  try {
    levelgen::GenerateLevel(4, plan, 1);
    ADD_FAILURE() << "5000 sentries were placed";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("level 4"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("sentry"), std::string::npos) << e.what();
  }
}

// Walks the shortest way to the nearest key (then to the exit) in the real game,
// stopping with Ctrl in front of a breakable wall on the way and shooting it down.
// The shield is renewed every frame: this checks the level's ways, not the player.
int32_t WalkThrough(test::TGameFixture& f, int32_t maxFrames) {
  constexpr int32_t kCells = kLevelRows * kLevelCols;
  const TLevel& level = *f.Game->Level;
  uint8_t dirKey = 0;
  bool stop = false, fire = false;
  for (int32_t frame = 0; frame < maxFrames; ++frame) {
    if (f.Game->LevelDone) return frame;
    TPlayerM& h = *f.Game->Hero;
    if (h.X % kCellSize == 0 && h.Y % kCellSize == 0) {
      const int32_t start = (h.Y / kCellSize) * kLevelCols + h.X / kCellSize;
      // Breadth first by walls broken, then by steps: a breakable wall counts 1000 steps.
      std::vector<int32_t> cost(kCells, INT32_MAX), from(kCells, -1);
      std::deque<int32_t> queue{start};
      cost[static_cast<size_t>(start)] = 0;
      while (!queue.empty()) {
        const int32_t i = queue.front();
        queue.pop_front();
        for (TPlayerState d : {psUp, psRight, psDown, psLeft}) {
          const int32_t r = i / kLevelCols + DirDY(d), c = i % kLevelCols + DirDX(d);
          if (!TLevel::IsInside(r, c) || level.WallAt(r, c) == wkSolid || f.Game->Bomb->BombAt(r, c)) continue;
          const int32_t n = r * kLevelCols + c, step = level.WallAt(r, c) == wkBreakable ? 1000 : 1;
          if (cost[static_cast<size_t>(i)] + step < cost[static_cast<size_t>(n)]) {
            cost[static_cast<size_t>(n)] = cost[static_cast<size_t>(i)] + step;
            from[static_cast<size_t>(n)] = i;
            queue.push_back(n);
          }
        }
      }
      int32_t goal = -1;
      for (int32_t i = 0; i < kCells; ++i) {
        const TCell& c = level.Cells[static_cast<size_t>(i)];
        const bool wanted = f.Game->KeysLeft > 0 ? c.Item == itKey : (c.Item == itGate && c.ItemVar == 1);
        if (wanted && cost[static_cast<size_t>(i)] != INT32_MAX && (goal < 0 || cost[static_cast<size_t>(i)] < cost[static_cast<size_t>(goal)]))
          goal = i;
      }
      dirKey = 0, stop = false, fire = false;
      if (goal >= 0 && goal != start) {
        int32_t next = goal;
        while (from[static_cast<size_t>(next)] != start) next = from[static_cast<size_t>(next)];
        const int32_t dr = next / kLevelCols - start / kLevelCols, dc = next % kLevelCols - start % kLevelCols;
        const TPlayerState d = dr < 0 ? psUp : dr > 0 ? psDown : dc > 0 ? psRight : psLeft;
        dirKey = d == psUp ? vkUp : d == psDown ? vkDown : d == psRight ? vkRight : vkLeft;
        const TCell& ahead = level.Cells[static_cast<size_t>(next)];
        if (ahead.Wall == wkBreakable) stop = true, fire = h.State == d && ahead.WallVar < 2 && f.Game->Dots >= 1;
      }
    }
    if (h.State != psDying && h.State != psDead) h.SetShield(true);
    f.ReleaseAll();
    if (dirKey) f.Hold({dirKey});
    if (stop) f.Hold({vkControl});
    if (fire) f.Hold({vkSpace});
    f.Frame();
  }
  return -1;
}

// The first level is a short walk: a new player can finish it in a few minutes.
TEST(ShippedLevelOne, WalkedThroughInUnderThreeMinutes) {
  test::TGameFixture f;
  for (const char* name : {"L01.lvl", "B01.gp"}) fs::copy(fs::path(ZELVORN_TEST_DATA_DIR) / name, f.Temp / name);
  f.ilS.Assign(LoadLevelPictures());
  f.ilP.Assign(LoadActorPictures());
  f.Game->NewGame();
  ASSERT_EQ(f.Game->LevelNo, 1);
  ASSERT_EQ(f.Game->KeysLeft, 3);
  const int32_t frames = WalkThrough(f, 3 * 60 * 30);
  EXPECT_GT(frames, 0) << "keys left " << int(f.Game->KeysLeft);
  EXPECT_TRUE(f.Game->LevelDone);
}

}  // namespace
}  // namespace zv
