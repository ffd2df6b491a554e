// The level checker: each design rule on a small level with exactly one fault, and
// every shipped level against all rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "game/level.h"
#include "game/level_writer.h"
#include "game/monster_kinds.h"
#include "platform/files.h"
#include "tools/leveltool/level_check.h"

namespace zv {
namespace {

using leveltool::CheckLevel;

// Entrance, one key and the exit on an open floor inside the solid border.
TLevelBuilder SoundLevel() {
  // CheckLevel gets 3 as the expected number in the tests below, so a level built with another
  // number would add a fault of its own.
  TLevelBuilder b(3);
  b.Entrance(5, 5).Item(5, 12, itKey).Exit(40, 60);
  // The roller has to be the first monster added, because the cases below edit it as
  // MutableMonsters()[0]. Its speeds 2 and 4 both divide 48 (24 and 12 steps), so it adds no
  // fault.
  b.Monster(MakeMonster(mcRoller, 20, 20, MakeBehaviour({.Mode = 1, .Param = 30, .Arg1 = 2}, 144, {.Mode = 1, .Param = 50, .Arg1 = 4})));
  return b;
}

// Hands the builder's contents straight to the checker, without writing and parsing a file. Cells
// and monsters are copied as they stand, so deliberately wrong values such as item 3 or class code
// 10 reach the rules.
TLevelFile FileOf(const TLevelBuilder& b) {
  return {b.Number(), {b.Cells().begin(), b.Cells().end()}, {b.Monsters().begin(), b.Monsters().end()}};
}

// The key at (5, 12) walled in on its four sides.
void Enclose(TLevelBuilder& b, uint8_t kind) {
  // The four diagonal neighbours stay open. That is enough to cut the key off, because the checker
  // does not count a diagonal step as a way in.
  b.Wall(4, 12, kind).Wall(6, 12, kind).Wall(5, 11, kind).Wall(5, 13, kind);
}

// One row of the table: Spoil changes a fresh sound level in place, and Name tells in a failure
// message which row it was.
struct TBadCase {
  const char* Name;
  std::function<void(TLevelBuilder&)> Spoil;
  const char* Fault;  // part of the single expected line; "" when the level stays sound
};

// Each spoiled level must give exactly one line, so a case also fails when its change trips a
// second rule. A new case therefore has to leave every other rule satisfied.
TEST(LevelCheck, EachRuleReportsItsOneFault) {
  // The vault cases trace the price of a breakable wall, 2 dots: with 0 or 1 reachable dots the
  // key stays out of reach, with 2 the level is sound. Dots placed in the wall cells (5, 13) and
  // (4, 12) count as 0, since they can't pay for their own wall. The sealed screen is 99 because
  // row 90 / 10 = 9 and column 126 / 14 = 9. Clusters are tried on both sides of the limit, 16 and
  // 17 parts.
  const TBadCase cases[] = {
      {"border gap", [](TLevelBuilder& b) { b.Wall(0, 50, wkNone); }, "outer border"},
      {"breakable border", [](TLevelBuilder& b) { b.Wall(100, 7, wkBreakable); }, "outer border"},
      {"second entrance", [](TLevelBuilder& b) { b.Entrance(30, 30); }, "2 entrances"},
      {"no exit", [](TLevelBuilder& b) { b.Item(40, 60, itNone); }, "0 exits"},
      {"no key", [](TLevelBuilder& b) { b.Item(5, 12, itDot); }, "no key"},
      {"key walled in", [](TLevelBuilder& b) { Enclose(b, wkSolid); }, "key at (row 5, col 12) cannot be reached"},
      {"vault without dots", [](TLevelBuilder& b) { Enclose(b, wkBreakable); }, "needs 1 more breakable walls broken (2 dots), but only 0"},
      {"vault with one dot", [](TLevelBuilder& b) { Enclose(b, wkBreakable), b.Item(9, 9, itDot); }, "only 1 dots"},
      {"vault with two dots", [](TLevelBuilder& b) { Enclose(b, wkBreakable), b.Item(9, 9, itDot).Item(9, 10, itDot); }, ""},
      {"dots only behind the wall",
       [](TLevelBuilder& b) { Enclose(b, wkBreakable), b.Item(5, 13, itDot).Item(4, 12, itDot); }, "only 0 dots"},
      {"unknown item", [](TLevelBuilder& b) { b.Item(30, 30, 3); }, "unknown item at (row 30, col 30) (3)"},
      {"unknown wall", [](TLevelBuilder& b) { b.Wall(30, 30, 7); }, "unknown wall kind"},
      {"collapsing wall", [](TLevelBuilder& b) { b.Wall(30, 30, wkBreakable, 2); }, "already collapsing"},
      {"screen sealed off", [](TLevelBuilder& b) { b.Fill(90, 126, 100, 140); }, "screen 99 cannot be reached"},
      {"unknown class", [](TLevelBuilder& b) { b.MutableMonsters()[0].Code = 10; }, "unknown class code"},
      {"home in a wall", [](TLevelBuilder& b) { b.Wall(20, 20); }, "inside a wall"},
      {"home outside", [](TLevelBuilder& b) { b.MutableMonsters()[0].Row = 101; }, "outside the grid"},
      {"speed 5", [](TLevelBuilder& b) { b.MutableMonsters()[0].Move.FarArg1 = 5; }, "speed 5, which does not divide 48"},
      {"chase speed 7", [](TLevelBuilder& b) { b.MutableMonsters()[0].Move.NearArg1 = 7; }, "chases at speed 7"},
      {"near the entrance", [](TLevelBuilder& b) { b.MutableMonsters()[0].Row = 7, b.MutableMonsters()[0].Col = 8; }, "within 3 cells"},
      {"cluster of 17", [](TLevelBuilder& b) { b.Monster(MakeMonster(mcCluster, 30, 30, {}, MakeBehaviour({}, 72, {.Arg1 = 17, .Arg2 = 20}))); },
       "cluster of 17 parts"},
      {"cluster of 16", [](TLevelBuilder& b) { b.Monster(MakeMonster(mcCluster, 30, 30, {}, MakeBehaviour({}, 72, {.Arg1 = 16, .Arg2 = 20}))); }, ""},
      {"turret firing every frame", [](TLevelBuilder& b) { b.Monster(MakeMonster(mcTurret, 30, 30, {}, MakeBehaviour({.Param = 0, .Arg1 = 1, .Arg2 = 20}))); },
       "fires in every frame"},
      {"shooter power 5",
       [](TLevelBuilder& b) { b.Monster(MakeMonster(mcArmouredShooter, 30, 30, MakeBehaviour({.Mode = 0, .Param = 30}), MakeBehaviour({.Mode = 2, .Param = 30, .Arg1 = 5, .Arg2 = 20}))); },
       "power outside 1-4"},
  };
  // If the unspoiled level had a fault, every case below would fail for the wrong reason, so the
  // test stops here.
  ASSERT_EQ(CheckLevel(FileOf(SoundLevel()), 3), std::vector<std::string>{});
  for (const TBadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Built anew for each case, otherwise the faults of earlier cases would pile up.
    TLevelBuilder b = SoundLevel();
    c.Spoil(b);
    const std::vector<std::string> faults = CheckLevel(FileOf(b), 3);
    if (*c.Fault == '\0') {
      EXPECT_EQ(faults, std::vector<std::string>{});
      continue;
    }
    // Must be an ASSERT, since the next line reads faults[0]. The message shows the first and last
    // fault, and the check for an empty list keeps it from indexing nothing.
    ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? "" : faults[0] + " / " + faults.back());
    // Compares a part of the line only, so the wording around it can change without touching the
    // table.
    EXPECT_NE(faults[0].find(c.Fault), std::string::npos) << faults[0];
  }
}

TEST(LevelCheck, NumberMustMatchTheFileName) {
  // The directory is ignored and the number needs at least two digits: L07 and L100 are read,
  // while L7 and a name without a number give -1.
  EXPECT_EQ(leveltool::LevelNumberFromName("/x/DATA/L07.lvl"), 7);
  EXPECT_EQ(leveltool::LevelNumberFromName("L100.lvl"), 100);
  EXPECT_EQ(leveltool::LevelNumberFromName("L7.lvl"), -1);
  EXPECT_EQ(leveltool::LevelNumberFromName("save.lvl"), -1);
  // The level carries 3 but is checked as number 4. The level is otherwise sound, so the mismatch
  // must be the one fault.
  const auto faults = CheckLevel(FileOf(SoundLevel()), 4);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("level number 3"), std::string::npos);
}

TEST(LevelCheck, InfoCountsPerScreen) {
  TLevelBuilder b = SoundLevel();
  // All five cells lie in rows 10-20 and columns 14-28, so one line of the table has to account
  // for all of them.
  b.Item(15, 20, itDot).Item(15, 21, itDot).Item(16, 20, itLife).Item(16, 21, itShield).Wall(17, 20, wkBreakable);
  const std::string info = leveltool::LevelInfo(FileOf(b));
  EXPECT_NE(info.find("keys 1, dots 2, breakable walls 1, extra lives 1"), std::string::npos) << info;
  EXPECT_NE(info.find("power-ups 1: shield 1;"), std::string::npos) << info;
  // Screen 11 (rows 10-20, columns 14-28) holds the dots and the rewards; the roller's
  // home on row 20, shared with screen 21, counts for the screen below.
  EXPECT_NE(info.find("  11: 0,   2, 1, 1,  1, none"), std::string::npos) << info;
  // Row 20 / 10 = 2 and column 20 / 14 = 1 give screen 21. The spaces are part of the text looked
  // for, so a change of column widths breaks this match too.
  EXPECT_NE(info.find("  21: 0,   0, 0, 0,  0, 1 roller (0)"), std::string::npos) << info;
}

TEST(LevelMap, FlatMapShowsWallsFloorAndKeys) {
  const leveltool::TMapImage map = leveltool::RenderLevelMap(FileOf(SoundLevel()), {}, {}, 6);
  ASSERT_EQ(map.Width, 141 * 6);
  ASSERT_EQ(map.Height, 101 * 6);
  // Reads the RGB triple in the middle of a cell, 3 pixels into its 6, away from the cell's edges.
  // For (5, 12) that is pixel row 33 and column 75, so byte (33 * 846 + 75) * 3 = 83979.
  auto pixel = [&](int32_t row, int32_t col) {
    const size_t at = static_cast<size_t>(((row * 6 + 3) * map.Width + col * 6 + 3) * 3);
    return std::vector<uint8_t>(map.Rgb.begin() + static_cast<std::ptrdiff_t>(at), map.Rgb.begin() + static_cast<std::ptrdiff_t>(at) + 3);
  };
  // Cell (50, 100) is bare floor in SoundLevel and serves as the reference. Only a difference is
  // asked for, so the map's colours can change freely.
  EXPECT_NE(pixel(0, 0), pixel(50, 100));  // wall vs floor
  EXPECT_NE(pixel(5, 12), pixel(50, 100)); // key vs floor
  EXPECT_NE(pixel(20, 20), pixel(50, 100)); // monster marker
}

// Every shipped level: the game's parser accepts it and it passes every design rule.
TEST(ShippedLevels, PassEveryRule) {
  std::set<int32_t> codes;
  int32_t levels = 0;
  for (int32_t n = 1; n <= 99; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "L%02d.lvl", n);
    const std::string path = std::string(ZELVORN_TEST_DATA_DIR) + name;
    // The first missing number ends the campaign; a level file after a gap would not be looked at.
    // The count of at least 10 below catches a data directory that is empty or wrong.
    if (!FileExists(path)) break;
    ++levels;
    const TLevelFile level = ParseLevelFile(ReadWholeFile(path, 64u << 20), path);
    // Passing n also checks that the number inside the file agrees with its name.
    EXPECT_EQ(CheckLevel(level, n), std::vector<std::string>{}) << path;
    for (const TMonsterRec& m : level.Monsters) codes.insert(m.Code);
    if (n == 1) {
      // The first level teaches: rollers only, never faster than 2.
      for (const TMonsterRec& m : level.Monsters) {
        EXPECT_EQ(m.Code, 0);
        EXPECT_LE(m.Move.FarArg1, 2);
        EXPECT_EQ(m.Move.Radius, 0);
      }
    }
  }
  EXPECT_GE(levels, 10);
  // Across the campaign the player meets every class of machine.
  EXPECT_EQ(codes, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// The tool itself: exit status and one line per fault, also for files the game's
// loader refuses.
TEST(LevelToolCommand, CheckReportsEachBadFileOnOneLine) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "zv_leveltool_test";
  // Clears what an aborted earlier run may have left, so that only the files written here are
  // seen.
  fs::remove_all(dir);
  fs::create_directories(dir);
  SoundLevel().Write((dir / "L03.lvl").string());
  SoundLevel().Write((dir / "L04.lvl").string());  // carries number 3
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // tool starts.
  std::ofstream(dir / "L05.lvl") << "not a level";
  auto run = [&](const std::string& args, std::string* out) {
    const fs::path log = dir / "out.txt";
    // Runs the built program through the shell. The paths are quoted because they may hold spaces,
    // and both output streams go to one log, which each run overwrites.
    const std::string cmd = std::string("\"") + ZELVORN_BUILD_DIR + "tools/leveltool/leveltool\" " + args + " > \"" +
                            log.string() + "\" 2>&1";
    // The value of std::system is platform dependent, so the tests compare it with zero and
    // nothing else.
    const int rc = std::system(cmd.c_str());
    std::ifstream in(log);
    *out = std::string(std::istreambuf_iterator<char>(in), {});
    return rc;
  };
  std::string out;
  EXPECT_EQ(run("check \"" + (dir / "L03.lvl").string() + "\"", &out), 0) << out;
  EXPECT_NE(run("check \"" + (dir / "L03.lvl").string() + "\" \"" + (dir / "L04.lvl").string() + "\" \"" +
                    (dir / "L05.lvl").string() + "\"",
                &out),
            0);
  // Three files are given but two lines are expected: the sound L03 adds none, and L04 and L05 add
  // one each.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
  EXPECT_NE(out.find("L04.lvl: the file carries level number 3"), std::string::npos) << out;
  EXPECT_NE(out.find("L05.lvl: "), std::string::npos) << out;
  EXPECT_EQ(run("info \"" + (dir / "L03.lvl").string() + "\"", &out), 0);
  EXPECT_NE(out.find("keys 1,"), std::string::npos) << out;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// The result server's default cap: every dot, and 20 for every monster of the level.
TEST(LevelCheck, MaxLevelScoreCountsEveryDotAndEveryMonster) {
  // Does not start from SoundLevel, whose roller would already count; the first expectation needs
  // a level without monsters.
  TLevelBuilder b(3);
  b.Entrance(5, 5).Item(5, 12, itKey).Exit(40, 60);
  // The key and the exit are worth nothing towards the cap.
  EXPECT_EQ(leveltool::MaxLevelScore(FileOf(b)), 0);
  b.Item(9, 9, itDot).Item(9, 10, itDot).Item(30, 30, itDot);
  b.Monster(MakeMonster(0, 20, 20, MakeBehaviour({.Mode = 1, .Param = 30, .Arg1 = 2}, 144, {.Mode = 1, .Param = 50, .Arg1 = 4})));
  b.Monster(MakeMonster(0, 21, 20, MakeBehaviour({.Mode = 1, .Param = 30, .Arg1 = 2}, 144, {.Mode = 1, .Param = 50, .Arg1 = 4})));
  // Three dots and two monsters: 3 + 40 = 43.
  EXPECT_EQ(leveltool::MaxLevelScore(FileOf(b)), 3 + 2 * 20);
}

}  // namespace
}  // namespace zv
