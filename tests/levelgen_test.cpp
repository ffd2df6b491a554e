// The level generator is deterministic: the same source and seed give byte-identical
// files, so the shipped levels never change behind the player's back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"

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

}  // namespace
}  // namespace zv
