// The high-score table: ranking by Insert, the 480-byte file layout, and what happens
// to a damaged file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "menu/score.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/zstream.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Checks the score table in memory and on disk. The plain tests work on a TScore that never
// touches its file, so their path is just "unused"; this fixture gives the others a temporary
// folder of their own. ScoreDamage builds on it to run one check over several kinds of damaged
// file. Expected bytes are mostly made by copying Entries directly, so the tests rely on the
// records lying in memory exactly as they do in the file.
class ScoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array and not a string literal, because mkdtemp replaces the X characters in
    // place with the name it created.
    char tmpl[] = "/tmp/zv_score_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    Path = Dir + "/scores.sav";
  }
  void TearDown() override {
    fs::remove_all(Dir);
  }
  void WriteRaw(const std::vector<uint8_t>& bytes) const {
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The second argument bounds how much is read; one mebibyte is far above the 480 bytes of a
  // table.
  std::vector<uint8_t> Contents(const std::string& path) const { return ReadWholeFile(path, 1 << 20); }

  std::string Dir, Path;
};

std::vector<int32_t> ScoresOf(const TScore& t) {
  std::vector<int32_t> s;
  for (const auto& e : t.Entries) s.push_back(e.Score);
  return s;
}

TEST(ScoreTable, FreshTableHoldsTenDottedEntries) {
  TScore t("unused");
  for (const TScoreEntry& e : t.Entries) {
    EXPECT_EQ(e.NameText(), std::string(35, '.'));
    EXPECT_EQ(e.Score, 0);
    // The dots fill 35 of the 40 name bytes; the remaining five must be zero, since the whole
    // record is written to the file.
    for (int i = 35; i < 40; ++i) EXPECT_EQ(e.Name[i], 0);
    for (uint8_t p : e.Padding) EXPECT_EQ(p, 0);
  }
}

// Before may hold fewer than ten scores, and the rest then stay 0 as in a fresh table. It must
// already be in descending order, because the test writes it straight into the entries.
struct TInsertCase {
  const char* What;
  std::vector<int32_t> Before;
  int32_t Score;
  std::vector<int32_t> After;
  int At;  // where the new name lands, -1 when it does not enter
};

class ScoreInsert : public ::testing::TestWithParam<TInsertCase> {};

TEST_P(ScoreInsert, RanksBehindEqualScores) {
  const TInsertCase& c = GetParam();
  TScore t("unused");
  for (size_t i = 0; i < c.Before.size(); ++i) t.Entries[i].Score = c.Before[i];
  // Overwrites the first dot of each name with A to J, so that a record can be followed when it
  // moves even if its score equals another.
  for (size_t i = 0; i < 10; ++i) t.Entries[i].Name[0] = static_cast<char>('A' + i);  // tells records apart
  t.Insert("new", c.Score);
  EXPECT_EQ(ScoresOf(t), c.After);
  if (c.At >= 0) {
    EXPECT_EQ(t.Entries[static_cast<size_t>(c.At)].NameText(), "new");
    // Records below moved down whole: their marks follow them.
    for (int j = c.At + 1; j < 10; ++j) EXPECT_EQ(t.Entries[static_cast<size_t>(j)].Name[0], 'A' + j - 1);
  } else {
    // A score that does not enter must leave the records unmoved, which the scores alone could not
    // show when they are equal.
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(t.Entries[i].Name[0], static_cast<char>('A' + i));
  }
}

// A new score goes behind those greater than or equal to it, and the tenth drops out: 55 passes 90
// to 60, lands at index 4 and pushes out the 5. A second 700 goes to index 3, behind the first. In
// a fresh table 0 ties with the last entry and stays out. Compared as unsigned, -2 would come
// first; signed, it lands at index 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreInsert,
    ::testing::Values(
        TInsertCase{"zero into a fresh table", {}, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
        TInsertCase{"one into a fresh table", {}, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        TInsertCase{"between 3 and 4", {90, 80, 70, 60, 50, 40, 30, 20, 10, 5}, 55, {90, 80, 70, 60, 55, 50, 40, 30, 20, 10}, 4},
        TInsertCase{"equal goes after", {900, 800, 700, 600}, 700, {900, 800, 700, 700, 600, 0, 0, 0, 0, 0}, 3},
        TInsertCase{"equal to last does not enter", {9, 8, 7, 6, 5, 4, 3, 2, 1, -5}, -5, {9, 8, 7, 6, 5, 4, 3, 2, 1, -5}, -1},
        TInsertCase{"negative below all", {}, -1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
        TInsertCase{"signed comparison", {5, 0, -3, -4, -5, -6, -7, -8, -9, -10}, -2, {5, 0, -2, -3, -4, -5, -6, -7, -8, -9}, 2}),
    [](const auto& info) {
      std::string n = info.param.What;
      // GoogleTest does not accept spaces in test names. The cast is needed because isalnum is
      // undefined for negative char values.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(ScoreTable, NamesAreCutToFortyAndOnlyTheirBytesWritten) {
  TScore t("unused");
  // 45 + 4 = 49 characters, so the tail and five of the x are cut off.
  t.Insert(std::string(45, 'x') + "tail", 10);
  EXPECT_EQ(t.Entries[0].NameText(), std::string(40, 'x'));
  // Ranks above the 10, so the long name moves down to entry 1 and its bytes remain in entry 0
  // underneath.
  t.Insert("Bob", 20);
  const TScoreEntry& e = t.Entries[0];
  EXPECT_EQ(e.NameLength, 3);
  // Entry 0 was copied down to 1 and keeps its own bytes after the third.
  EXPECT_EQ(std::string(e.Name, 40), "Bob" + std::string(37, 'x'));
  TScore fresh("unused");
  fresh.Insert("Ann", 1);
  // Three letters over the first of the 35 dots leave 32 of them.
  EXPECT_EQ(std::string(fresh.Entries[0].Name, 35), "Ann" + std::string(32, '.'));
}

TEST_F(ScoreFile, LayoutIsFourHundredEightyBytesAtLevelNine) {
  TScore t(Path);
  t.Insert("Zo\xEB", 5);  // an 8-bit character
  // The higher score puts Ann in entry 0 and moves the first name to entry 1. The four different
  // bytes make the byte order visible.
  t.Insert("Ann", 0x01020304);
  // Set directly, because Insert would not let a negative score into this table.
  t.Entries[1].Score = -123456;
  t.Entries[5].Padding[1] = 0x77;  // padding is written as held
  t.Save();
  const std::vector<uint8_t> file = Contents(Path);
  const std::vector<uint8_t> raw = Inflate(file, 1000, Path);
  // An assertion that stops the test, since the lines below index into raw.
  ASSERT_EQ(raw.size(), 480u);
  // Written at level 9: identical to deflating the records ourselves.
  EXPECT_EQ(file, Deflate(raw, 9));
  // 78 DA is the zlib header written for the highest compression level.
  EXPECT_EQ(file[0], 0x78);
  EXPECT_EQ(file[1], 0xDA);
  // Entry 0.
  EXPECT_EQ(raw[0], 3);
  EXPECT_EQ(std::string(raw.begin() + 1, raw.begin() + 4), "Ann");
  // A record is 1 length byte, 40 name bytes and 3 padding bytes, which puts the score at offset
  // 44 and the end at 48.
  EXPECT_EQ(std::vector<uint8_t>(raw.begin() + 44, raw.begin() + 48), (std::vector<uint8_t>{4, 3, 2, 1}));
  // Entry 1: the negative score little-endian, the name's 8-bit byte unchanged.
  EXPECT_EQ(raw[48], 3);
  EXPECT_EQ(raw[48 + 3], 0xEB);
  int32_t s;
  std::memcpy(&s, raw.data() + 48 + 44, 4);
  EXPECT_EQ(s, -123456);
  // Entry 2: a default record.
  EXPECT_EQ(raw[96], 35);
  EXPECT_EQ(raw[96 + 1], '.');
  EXPECT_EQ(raw[96 + 36], 0);
  // The padding covers offsets 41 to 43 of a record, so Padding[1] of entry 5 is at 240 + 42.
  EXPECT_EQ(raw[48 * 5 + 42], 0x77);
}

TEST_F(ScoreFile, SaveThenLoadRestoresEveryByte) {
  TScore t(Path);
  // Scores fall from 1000 to 937, so each player is added at the end and all ten entries are
  // replaced.
  for (int i = 0; i < 10; ++i) t.Insert("player" + std::to_string(i), 1000 - i * 7);
  // Non-zero padding in each record, so that the comparison below would notice a loader or writer
  // that cleared it.
  for (size_t i = 0; i < 10; ++i) t.Entries[i].Padding[i % 3] = static_cast<uint8_t>(i + 1);
  t.Save();
  TScore u(Path);
  EXPECT_EQ(u.Load(), "");
  EXPECT_EQ(std::memcmp(t.Entries.data(), u.Entries.data(), 480), 0);
}

TEST_F(ScoreFile, MissingFileKeepsDefaultsSilently) {
  TScore t(Path);
  EXPECT_EQ(t.Load(), "");
  EXPECT_EQ(t.Entries[0].NameLength, 35);
  EXPECT_FALSE(FileExists(Path + ".bad"));
}

// Make is a plain function pointer, so the lambdas in the list cannot capture anything.
struct TDamage {
  const char* What;
  std::vector<uint8_t> (*Make)();
};

// The entry "good" must not survive a refused file. A length of 3 for entry 7 is valid and leaves
// the damage to the caller; 41 is itself the damage.
std::vector<uint8_t> Records(int lengthOf7) {
  TScore t("unused");
  t.Insert("good", 500);
  t.Entries[7].NameLength = static_cast<uint8_t>(lengthOf7);
  std::vector<uint8_t> raw(480);
  std::memcpy(raw.data(), t.Entries.data(), 480);
  return raw;
}

// ScoreFile already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class ScoreDamage : public ScoreFile, public ::testing::WithParamInterface<TDamage> {};

TEST_P(ScoreDamage, FallsBackToDefaultsAndKeepsTheFileAside) {
  const std::vector<uint8_t> bad = GetParam().Make();
  WriteRaw(bad);
  TScore t(Path);
  t.Entries[0].Score = 99;  // whatever was there is replaced by the defaults
  const std::string message = t.Load();
  EXPECT_NE(message.find(Path), std::string::npos) << message;
  EXPECT_NE(message.find("scores.sav.bad"), std::string::npos) << message;
  TScore fresh("unused");
  // Compares whole records, names and padding included, so one entry kept from the file would be
  // enough to fail.
  EXPECT_EQ(std::memcmp(t.Entries.data(), fresh.Entries.data(), 480), 0);
  EXPECT_FALSE(FileExists(Path));
  EXPECT_EQ(Contents(Path + ".bad"), bad);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ScoreDamage,
    ::testing::Values(
        TDamage{"NotZlib", [] { return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}; }},
        TDamage{"Empty", [] { return std::vector<uint8_t>{}; }},
        TDamage{"Short", [] {
                  auto raw = Records(3);
                  raw.pop_back();  // 479 of 480 bytes
                  return Deflate(raw, 9);
                }},
        TDamage{"Long", [] {
                  auto raw = Records(3);
                  raw.push_back(0);
                  return Deflate(raw, 9);
                }},
        TDamage{"NameTooLong", [] { return Deflate(Records(41), 9); }},
        TDamage{"CutStream", [] {
                  auto z = Deflate(Records(3), 9);
                  // Takes off the four checksum bytes and two more of the compressed data.
                  z.erase(z.end() - 6, z.end());
                  return z;
                }},
        TDamage{"BadChecksum", [] {
                  auto z = Deflate(Records(3), 9);
                  // The data still inflates to a full, valid table; only the stored checksum
                  // disagrees.
                  z.back() ^= 1;
                  return z;
                }}),
    [](const auto& info) { return std::string(info.param.What); });

TEST_F(ScoreFile, EarlierDamagedFilesAreNeverReplaced) {
  WriteRaw({1, 2, 3});
  // The first load moves the file to .bad, which frees the main name for the second damaged file.
  TScore(Path).Load();
  WriteRaw({4, 5});
  const std::string message = TScore(Path).Load();
  // The first file keeps its name and bytes; the second gets the next free name, .bad1, and the
  // message has to give that one.
  EXPECT_EQ(Contents(Path + ".bad"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Contents(Path + ".bad1"), (std::vector<uint8_t>{4, 5}));
  EXPECT_NE(message.find("scores.sav.bad1"), std::string::npos);
}

TEST_F(ScoreFile, FailedSaveReportsAndKeepsTheTable) {
  TScore t(Dir + "/gone/scores.sav");  // a folder that does not exist: nothing can be written
  t.Insert("second", 20);
  // Unlike Load, which returns its message, Save reports failure by throwing. The entry added
  // before must still be in memory afterwards.
  EXPECT_THROW(t.Save(), TWriteError);
  EXPECT_EQ(t.Entries[0].NameText(), "second");
  EXPECT_EQ(t.Entries[0].Score, 20);
}

}  // namespace
}  // namespace zv
