// The game object: level loading (good and bad files), file names, scoring, the
// continue file in both layouts, and the sound switch.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "game/level_writer.h"
#include "game/monster_kinds.h"
#include "game_fixture.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/fnv.h"
#include "platform/pack.h"
#include "platform/zstream.h"

namespace zv::test {
namespace {

// A background pack of three plain 48 x 48 items.
std::vector<uint8_t> TinyBackground() {
  // Each item is 144 pixels wide with a pattern width of 48, so it holds three patterns side by
  // side. The items differ in colour, 0x1234 to 0x1236, and their number is what the new-game test
  // expects from `ilB->Count()`.
  std::vector<TImageItem> items;
  for (int i = 0; i < 3; ++i) {
    TImageItem it;
    it.Name = "tile" + std::to_string(i);
    it.PatternWidth = it.PatternHeight = 48;
    it.Width = 48 * 3;
    it.Height = 48;
    it.Pixels.assign(static_cast<size_t>(it.Width) * it.Height, static_cast<uint16_t>(0x1234 + i));
    items.push_back(std::move(it));
  }
  return WritePack(items);
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the next line
// can already load the file. An existing file is replaced, which lets a test write several
// contents to one path in turn.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Gives each test a game in its own temporary folder, which serves for levels, backgrounds and the
// continue file alike. The background packs are there from the start, while each test installs the
// levels it needs.
class GameTest : public ::testing::Test {
 protected:
  GameTest() {
    // Five packs are enough for any level, because background numbers repeat after five. Without
    // them `LoadLevel` throws before it changes anything.
    for (int i = 0; i < 5; ++i) WriteBytes(F.Game->BackgroundFileName(i), TinyBackground());
  }
  // Level n: entrance at (12, 20), exit at (80, 100), three keys, two monsters.
  TLevelBuilder Sample(int32_t n) {
    // Positions are row first, then column. The roller at (14, 22) shares the entrance's screen,
    // rows 10 to 20 and columns 14 to 28, while the bomb layer at (30, 30) lies outside it; the
    // waking checks depend on that difference.
    TLevelBuilder b(n);
    b.Entrance(12, 20).Exit(80, 100).Item(13, 20, itKey).Item(50, 60, itKey).Item(99, 139, itKey);
    b.Monster(MakeMonster(mcRoller, 14, 22, MakeBehaviour({1, 10, 0, 2, 0})));
    b.Monster(MakeMonster(mcBombLayer, 30, 30, {}, {}, MakeBehaviour({0, 120, 0, 2, 60})));
    return b;
  }
  // The file name comes from the builder's own number, so name and content agree. A test that
  // needs them to disagree calls `Write` with another path itself.
  void Install(const TLevelBuilder& b) { b.Write(F.Game->LevelFileName(b.Number())); }
  TGameFixture F;
};

// Level numbers are padded to two digits and grow beyond that, as 100 does. Backgrounds use the
// remainder by five: 7 gives B02 and 10 gives B00.
TEST_F(GameTest, FileNamesFollowTheNumbering) {
  EXPECT_EQ(F.Game->LevelFileName(7), F.Temp / "L07.lvl");
  EXPECT_EQ(F.Game->LevelFileName(12), F.Temp / "L12.lvl");
  EXPECT_EQ(F.Game->LevelFileName(100), F.Temp / "L100.lvl");
  EXPECT_EQ(F.Game->BackgroundFileName(1), F.Temp / "B01.gp");
  EXPECT_EQ(F.Game->BackgroundFileName(7), F.Temp / "B02.gp");
  EXPECT_EQ(F.Game->BackgroundFileName(10), F.Temp / "B00.gp");
  EXPECT_EQ(F.Game->ContinueFileName(), F.Temp / "save.lvl");
}

TEST_F(GameTest, NewGameLoadsLevelOneAndResetsTheCounters) {
  Install(Sample(1));
  // Values a fresh game would not have are set first, so the checks below prove a reset and not
  // merely the initial state.
  F.Game->TotalEaten = 99;
  F.Game->Hero->BombPower = 7;
  F.Game->NewGame();
  TGame& g = *F.Game;
  EXPECT_EQ(g.LevelNo, 1);
  EXPECT_EQ(g.Lives, 5);
  EXPECT_EQ(g.TotalEaten, 0);
  EXPECT_EQ(g.Hero->BombPower, 1);
  EXPECT_EQ(g.Hero->ShotRange, 30);
  EXPECT_EQ(g.KeysLeft, 3);
  // `TPoint` takes the column first, so the entrance given as row 12, column 20 appears here as
  // (20, 12).
  EXPECT_EQ((TPoint{g.StartCol, g.StartRow}), (TPoint{20, 12}));
  EXPECT_EQ((TPoint{g.ExitCol, g.ExitRow}), (TPoint{100, 80}));
  // `KillBase` is the roster size at loading, and kills are that number less the monsters still
  // listed: 2 - 2 = 0.
  EXPECT_EQ(g.KillBase, 2);
  EXPECT_EQ(g.Kills(), 0);
  EXPECT_EQ(g.Level->View, (TCellRect{14, 10, 28, 20}));
  EXPECT_EQ(g.Hero->State, psAppear);
  EXPECT_EQ(g.ilB->Count(), 3);
  // The entrance screen's roller wakes; the bomb layer elsewhere stays dormant.
  EXPECT_EQ(g.Bad->List[0]->State, psAppear);
  EXPECT_EQ(g.Bad->List[1]->State, psNone);
}

TEST_F(GameTest, LoadingALevelTwiceGivesTheSameRandomStart) {
  Install(Sample(3));
  F.Game->LoadLevel(3);
  const uint32_t seed = F.Game->Rand.RandSeed;
  const int16_t countdown = F.Game->Bad->List[1]->Trap.FarCount;
  // A different seed before the second load shows that loading seeds the generator anew and does
  // not carry on from where it stood.
  F.Game->Rand.RandSeed = 12345;
  F.Game->LoadLevel(3);
  EXPECT_EQ(F.Game->Rand.RandSeed, seed);
  EXPECT_EQ(F.Game->Bad->List[1]->Trap.FarCount, countdown);
  // The roster's countdown is the first draw after seeding with 3 x 3.
  TRandom expected{9};
  // 120 is the second number of the bomb layer's behaviour in `Sample`. A draw added anywhere
  // earlier in loading would shift this countdown, and with it the random course of the level.
  EXPECT_EQ(countdown, expected.Random(int32_t{120}));
}

TEST_F(GameTest, AMissingLevelChangesNothingAndAnotherNumberKeepsTheLevel) {
  Install(Sample(1));
  F.Game->NewGame();
  // No file exists for level 2 yet, and that is no error: the call returns without throwing and
  // level 1 stays.
  F.Game->LoadLevel(2);
  EXPECT_EQ(F.Game->LevelNo, 1);
  TLevelBuilder wrong = Sample(9);
  // Level 9's data is stored under level 2's name, so the file is sound but carries the wrong
  // number.
  wrong.Write(F.Game->LevelFileName(2));
  F.Game->LevelDone = true;
  F.Game->LoadLevel(2);
  EXPECT_EQ(F.Game->LevelNo, 1);
  // This load is not free of effects: the level stays, but `LevelDone` is cleared and the
  // generator is seeded with the number asked for, 2 x 2 = 4.
  EXPECT_FALSE(F.Game->LevelDone);
  EXPECT_EQ(F.Game->Rand.RandSeed, 4u);
  // `LevelExists` looks at the number inside the file as well as its presence, so the misnamed
  // file counts as no level 2.
  EXPECT_FALSE(F.Game->LevelExists(2));
  EXPECT_TRUE(F.Game->LevelExists(1));
  EXPECT_FALSE(F.Game->LevelExists(5));
}

// Each kind of damage is refused with a message naming the file, and the running
// level, roster and counters stay exactly as they were.
TEST_F(GameTest, ADamagedLevelIsRefusedAndNothingChanges) {
  Install(Sample(1));
  F.Game->NewGame();
  F.Game->Dots = 17;
  // Hashes the raw memory of all cells, so a half-finished load that altered even one of them
  // would show at the end.
  auto gridHash = [&] { return TFnv1a64{}.Bytes(F.Game->Level->Cells.data(), F.Game->Level->Cells.size() * sizeof(TCell)).H; };
  const uint64_t before = gridHash();

  const std::vector<uint8_t> good = Sample(2).Payload();
  // The payload is shortened before it is compressed, so the zlib stream itself is complete and
  // the fault has to be found by the level parser.
  auto cut = [&](size_t n) { return Deflate(std::span(good).first(n), 9); };
  auto withCount = [&](uint16_t count) {
    std::vector<uint8_t> p = good;
    // The monster count is a 16-bit number, low byte first, placed after four leading bytes and
    // the grid. Claiming 3 where two monsters are stored makes the parser run out of data.
    p[4 + kGridBytes] = static_cast<uint8_t>(count);
    p[5 + kGridBytes] = static_cast<uint8_t>(count >> 8);
    return Deflate(p, 9);
  };
  // Row 101 is one past the last row, 100, just as 17 parts below is one more than a cluster may
  // have.
  TLevelBuilder outside = Sample(2);
  outside.Monster(MakeMonster(mcShooter, 101, 3));
  TLevelBuilder cluster = Sample(2);
  cluster.Monster(MakeMonster(mcCluster, 20, 20, {}, MakeBehaviour({}, 0, {0, 0, 0, 17, 30})));
  std::vector<uint8_t> trailing = good;
  // This extra byte is inside the compressed payload, while `streamPlus` gets its extra byte after
  // the stream's end. They are separate checks, though both report stray bytes.
  trailing.push_back(0);
  std::vector<uint8_t> garbage(100, 0x55);
  std::vector<uint8_t> streamPlus = Sample(2).Encode();
  streamPlus.push_back(7);

  struct Case { const char* name; std::vector<uint8_t> file; const char* fault; };
  const Case cases[] = {
      {"not zlib", garbage, "not a zlib stream"},
      {"stream cut short", std::vector<uint8_t>(streamPlus.begin(), streamPlus.begin() + 200), "cut short"},
      {"bytes after the stream", streamPlus, "stray bytes"},
      {"grid cut short", cut(4 + 1000), "grid is cut short"},
      {"count beyond the data", withCount(3), "monster section is cut short"},
      {"trailing bytes", Deflate(trailing, 9), "stray bytes"},
      {"home outside the grid", outside.Encode(), "outside the grid"},
      {"cluster of 17 parts", cluster.Encode(), "at most 16"},
  };
  for (const auto& c : cases) {
    WriteBytes(F.Game->LevelFileName(2), c.file);
    // Caught by hand rather than with `EXPECT_THROW`, because the file name and the fault text of
    // the error are checked too.
    try {
      F.Game->LoadLevel(2);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const TDataError& e) {
      EXPECT_EQ(e.FileName, F.Game->LevelFileName(2)) << c.name;
      EXPECT_NE(e.Fault.find(c.fault), std::string::npos) << c.name << ": " << e.what();
    }
    EXPECT_EQ(F.Game->LevelNo, 1) << c.name;
    EXPECT_EQ(F.Game->Dots, 17) << c.name;
    EXPECT_EQ(F.Game->Bad->Count(), 2) << c.name;
  }
  EXPECT_EQ(gridHash(), before);
}

TEST_F(GameTest, AMissingBackgroundPackIsRefusedBeforeAnythingChanges) {
  Install(Sample(1));
  F.Game->NewGame();
  Install(Sample(2));
  std::filesystem::remove(F.Game->BackgroundFileName(2));
  // The seed is compared because loading reseeds: had that happened before the background was
  // read, the failed load would leave 4 here.
  const uint32_t seed = F.Game->Rand.RandSeed;
  EXPECT_THROW(F.Game->LoadLevel(2), TDataError);
  EXPECT_EQ(F.Game->LevelNo, 1);
  EXPECT_EQ(F.Game->Rand.RandSeed, seed);
  EXPECT_EQ(F.Game->Bad->Count(), 2);
}

TEST_F(GameTest, ScoringAndBanking) {
  Install(Sample(1));
  F.Game->NewGame();
  TGame& g = *F.Game;
  // Twelve at the start and nine still listed make 3 kills, worth 20 each. The level score is
  // therefore 40 + 60, and the 10 spent do not lower it.
  g.KillBase = 12;
  g.Bad->List.resize(0);
  for (int i = 0; i < 9; ++i) g.Bad->List.push_back(TPlayer::Create<TPlayerB0>(&g, uint8_t{18}));
  g.Dots = 40;
  g.Spent = 10;
  EXPECT_EQ(g.Kills(), 3);
  EXPECT_EQ(g.LevelScore(), 40 + 60);
  const int32_t final0 = g.FinalScore();
  g.BankLevel();
  // Banking counts the spent dots as eaten, 40 + 10 = 50. The final score takes them off again: 50
  // - 10 + 3 x 20 = 100, the same as the level score.
  EXPECT_EQ(g.TotalEaten, 50);
  EXPECT_EQ(g.TotalSpent, 10);
  EXPECT_EQ(g.TotalKills, 3);
  EXPECT_EQ(g.FinalScore() - final0, 40 + 60);
}

TEST_F(GameTest, TheContinueFileKeepsTheTrueTotalsAndTheNextLevel) {
  Install(Sample(1));
  Install(Sample(4));
  F.Game->NewGame();
  TGame& g = *F.Game;
  // The file stores the level after this one, so level 4 must be installed for the load below,
  // while level 3 needs no file.
  g.LevelNo = 3;
  g.TotalEaten = 300;
  g.TotalSpent = 1000;
  g.TotalKills = 7;
  g.Lives = 2;
  g.Hero->BombPower = 4;
  g.Hero->ShotRange = 45;
  g.SaveContinue();
  // Nothing but the file itself is left in the folder: the write went through a rename.
  int files = 0;
  // Matching by prefix also counts a temporary file whose name begins with that of the continue
  // file.
  for (const auto& e : std::filesystem::directory_iterator(F.Temp.Path()))
    if (e.path().filename().string().rfind("save.lvl", 0) == 0) ++files;
  EXPECT_EQ(files, 1);
  const std::vector<uint8_t> raw = Inflate(ReadWholeFile(g.ContinueFileName(), 1000), 100, "save.lvl");
  // Has to stop the test on failure, since the next line indexes into the bytes.
  ASSERT_EQ(raw.size(), kContinueLong);
  EXPECT_EQ(raw[4], 300 % 256);  // the old 8-bit field keeps its layout

  // Wipes the totals, so the values checked afterwards can have come from nowhere but the file.
  g.NewGame();
  g.LoadContinue();
  EXPECT_EQ(g.LevelNo, 4);
  EXPECT_EQ(g.TotalEaten, 300);
  EXPECT_EQ(g.TotalSpent, 1000);
  EXPECT_EQ(g.TotalKills, 7);
  EXPECT_EQ(g.Lives, 2);
  EXPECT_EQ(g.Hero->BombPower, 4);
  EXPECT_EQ(g.Hero->ShotRange, 45);
}

TEST_F(GameTest, AnElevenByteContinueFileStillLoadsWithItsByteTotals) {
  Install(Sample(1));
  Install(Sample(4));
  F.Game->NewGame();
  // Byte 1 is the shot range, byte 3 the lives, byte 4 the dots eaten, and the last four the level
  // number, low byte first.
  const std::vector<uint8_t> raw = {3, 35, 0, 1, 44, 10, 5, 4, 0, 0, 0};
  WriteBytes(F.Game->ContinueFileName(), Deflate(raw, 9));
  F.Game->LoadContinue();
  EXPECT_EQ(F.Game->LevelNo, 4);
  EXPECT_EQ(F.Game->TotalEaten, 44);
  EXPECT_EQ(F.Game->Hero->ShotRange, 35);
  EXPECT_EQ(F.Game->Lives, 1);
}

TEST_F(GameTest, ADamagedContinueFileIsRefusedAndTheGameStays) {
  Install(Sample(1));
  F.Game->NewGame();
  F.Game->TotalEaten = 5;
  // The first is no zlib stream; the others unpack properly but to 12 and 5 bytes, lengths that
  // fit neither layout.
  for (const auto& bytes : {std::vector<uint8_t>{1, 2, 3}, Deflate(std::vector<uint8_t>(12, 1), 9),
                            Deflate(std::vector<uint8_t>(5, 1), 9)}) {
    WriteBytes(F.Game->ContinueFileName(), bytes);
    EXPECT_THROW(F.Game->LoadContinue(), TDataError);
    EXPECT_EQ(F.Game->TotalEaten, 5);
    EXPECT_EQ(F.Game->LevelNo, 1);
  }
}

TEST_F(GameTest, AContinuedLevelWhoseFileIsMissingKeepsTheNumberRead) {
  Install(Sample(1));
  F.Game->NewGame();
  const std::vector<uint8_t> raw = {1, 30, 0, 5, 0, 0, 0, 9, 0, 0, 0};
  WriteBytes(F.Game->ContinueFileName(), Deflate(raw, 9));
  F.Game->LoadContinue();
  // Here the number read is kept although level 9 has no file, unlike a plain `LoadLevel`, which
  // leaves `LevelNo` alone. The grid and entrance are still those of level 1.
  EXPECT_EQ(F.Game->LevelNo, 9);
  EXPECT_EQ(F.Game->StartRow, 12);
}

// The last 32-bit number has no successor, so no level carries it: its file is
// treated as missing, and a continue file naming it is damaged; nothing changes.
TEST_F(GameTest, TheLastThirtyTwoBitNumberIsNoLevel) {
  Install(Sample(1));
  // The file is really present, so it is the number that gets refused and not a missing file.
  Install(Sample(INT32_MAX));
  F.Game->NewGame();
  EXPECT_FALSE(F.Game->LevelExists(INT32_MAX));
  F.Game->LoadLevel(INT32_MAX);
  EXPECT_EQ(F.Game->LevelNo, 1);
  const std::vector<uint8_t> raw = {1, 30, 0, 5, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f};
  WriteBytes(F.Game->ContinueFileName(), Deflate(raw, 9));
  EXPECT_THROW(F.Game->LoadContinue(), TDataError);
  EXPECT_EQ(F.Game->LevelNo, 1);
  EXPECT_EQ(F.Game->Lives, 5);
}

// The totals of a continue file may hold any 32-bit value; banking and the final
// score wrap on 32 bits as the stored fields do, never overflowing.
TEST_F(GameTest, TotalsWrapOnThirtyTwoBits) {
  Install(Sample(1));
  F.Game->NewGame();
  TGame& g = *F.Game;
  g.TotalEaten = INT32_MAX;
  g.TotalSpent = INT32_MIN;
  g.TotalKills = INT32_MAX;
  g.Dots = 1;
  g.Spent = 1;
  g.BankLevel();
  // INT32_MAX + 1 + 1 wraps to INT32_MIN + 1. No monster has been killed, so the kills stay at
  // their maximum.
  EXPECT_EQ(g.TotalEaten, INT32_MIN + 1);
  EXPECT_EQ(g.TotalSpent, INT32_MIN + 1);
  EXPECT_EQ(g.TotalKills, INT32_MAX);
  // Eaten and spent cancel out; 20 x the kills wraps.
  EXPECT_EQ(g.FinalScore(), static_cast<int32_t>(20u * static_cast<uint32_t>(INT32_MAX)));
}

// The entrance's screen is the one that shows it, also on the last column and row,
// which only the last screen of a row or column holds.
TEST_F(GameTest, AnEntranceOnTheLastColumnOrRowShowsItsOwnScreen) {
  // Screens are 14 columns by 10 rows, ten each way, and their far edges are shared. Plain
  // division would put column 140 on screen 140 / 14 = 10, which does not exist, so it belongs to
  // screen 9, columns 126 to 140.
  struct Case { int32_t row, col; TCellRect view; };
  const Case cases[] = {
      {95, 140, {126, 90, 140, 100}},
      {5, 140, {126, 0, 140, 10}},
      {100, 20, {14, 90, 28, 100}},
      {100, 140, {126, 90, 140, 100}},
  };
  for (const Case& c : cases) {
    TLevelBuilder b(1);
    b.Carve(c.row, c.col, c.row, c.col).Entrance(c.row, c.col).Exit(50, 50);
    Install(b);
    // Starts each case from the first screen, so a view left by the previous case cannot pass for
    // the right one.
    F.Game->Level->SetView(0);
    F.Game->LoadLevel(1);
    EXPECT_EQ(F.Game->Level->View, c.view) << c.row << ", " << c.col;
  }
}

TEST_F(GameTest, TheSoundSwitchSurvivesAMachineWithoutAudio) {
  EXPECT_TRUE(F.Game->SoundOn);
  F.Game->PlaySound(3);
  EXPECT_EQ(F.Sound.Started, std::vector<int>{3});
  F.Game->SetSound(false);
  F.Game->PlaySound(4);
  EXPECT_EQ(F.Sound.Started, std::vector<int>{3});
  F.Sound.FailInit = true;
  F.Game->SetSound(true);
  EXPECT_FALSE(F.Game->SoundOn);
  // With the device failing, `SoundOn` is false both times, so each of these toggles asks for
  // sound again and must end with it still off.
  F.Game->SetSound(!F.Game->SoundOn);
  F.Game->SetSound(!F.Game->SoundOn);
  EXPECT_FALSE(F.Game->SoundOn);
  F.Game->PlaySound(1);
  EXPECT_EQ(F.Sound.Started, std::vector<int>{3});
  // A failed attempt is not final: once the device opens, the same call turns sound on.
  F.Sound.FailInit = false;
  F.Game->SetSound(true);
  EXPECT_TRUE(F.Game->SoundOn);
}

}  // namespace
}  // namespace zv::test
