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
