// A level set as one zip file: exported and read back byte for byte, zips of other
// tools read too, every bad archive refused with the archive and the file named, and
// an installed set replacing only the levels of the folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/level_sets.h"
#include "game/level_writer.h"
#include "game/set_archive.h"
#include "game_fixture.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/zstream.h"
#include "sim/simulator.h"

namespace zv {
namespace {

using TFiles = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::vector<uint8_t> Level(int32_t number) { return TLevelBuilder(number).Encode(); }

struct TZipEntry {
  std::string Name;
  std::vector<uint8_t> Bytes;
  bool Deflate = true;
  uint16_t Flags = 0, Method = 0;  // 0: as Deflate says
  bool BadCrc = false;
};

// A zip written as another tool would: deflated files, any names, no folder entries.
std::vector<uint8_t> Zip(const std::vector<TZipEntry>& entries) {
  std::vector<uint8_t> zip, central;
  for (const TZipEntry& e : entries) {
    std::vector<uint8_t> data = e.Bytes;
    if (e.Deflate) {
      const std::vector<uint8_t> z = Deflate(e.Bytes, 9);  // a zlib stream: the raw deflate inside it
      data.assign(z.begin() + 2, z.end() - 4);
    }
    const uint16_t method = e.Method ? e.Method : e.Deflate ? 8 : 0;
    const uint32_t crc = Crc32(e.Bytes) ^ (e.BadCrc ? 1u : 0u);
    const auto offset = static_cast<uint32_t>(zip.size());
    auto head = [&](std::vector<uint8_t>& out, bool local) {
      PutLe<uint32_t>(out, local ? 0x04034b50 : 0x02014b50);
      if (!local) PutLe<uint16_t>(out, 0x031E);
      for (uint16_t v : {uint16_t{20}, e.Flags, method, uint16_t{0}, uint16_t{0x21}}) PutLe(out, v);
      for (uint32_t v : {crc, static_cast<uint32_t>(data.size()), static_cast<uint32_t>(e.Bytes.size())}) PutLe(out, v);
      PutLe(out, static_cast<uint16_t>(e.Name.size()));
      PutLe<uint16_t>(out, 0);
      if (!local) {
        for (int i = 0; i < 3; ++i) PutLe<uint16_t>(out, 0);
        PutLe<uint32_t>(out, 0);
        PutLe(out, offset);
      }
      out.insert(out.end(), e.Name.begin(), e.Name.end());
    };
    head(zip, true);
    zip.insert(zip.end(), data.begin(), data.end());
    head(central, false);
  }
  const auto at = static_cast<uint32_t>(zip.size());
  zip.insert(zip.end(), central.begin(), central.end());
  PutLe<uint32_t>(zip, 0x06054b50);
  for (uint16_t v : {uint16_t{0}, uint16_t{0}, static_cast<uint16_t>(entries.size()), static_cast<uint16_t>(entries.size())})
    PutLe(zip, v);
  PutLe(zip, static_cast<uint32_t>(central.size()));
  PutLe(zip, at);
  PutLe<uint16_t>(zip, 0);
  return zip;
}

class SetArchive : public ::testing::Test {
 protected:
  std::string MakeSet(const std::string& name, const TFiles& files) {
    const std::string dir = Temp / (name + "/");
    std::filesystem::create_directories(dir);
    for (const auto& [file, bytes] : files) WriteFileAtomic(dir + file, bytes);
    return dir;
  }
  static std::vector<uint8_t> Read(const std::string& path) { return ReadWholeFile(path, 1 << 24); }
  test::TTempDir Temp;
};

TEST_F(SetArchive, AnExportedSetComesBackByteForByteAndUnderItsFolder) {
  const TFiles files = {{"set.txt", Bytes("name = Tight corners\nauthor = Ana\n")}, {"L01.lvl", Level(1)},
                        {"L02.lvl", Level(2)}, {"L10.lvl", Level(10)}};
  const std::string dir = MakeSet("Corners", files);
  // The set's own table and saved game are the player's, not part of what is shared.
  WriteFileAtomic(dir + "scores.sav", Bytes("table"));
  WriteFileAtomic(dir + "save.lvl", Level(2));
  const std::vector<uint8_t> zip = ExportLevelSet(dir);
  EXPECT_EQ(ExportLevelSet(dir), zip) << "the same set gives the same file";

  const TSetArchive set = ReadSetArchive(zip, "Corners.zip");
  EXPECT_EQ(set.Folder, "Corners");
  EXPECT_EQ(set.Name, "Tight corners");
  EXPECT_EQ(set.Author, "Ana");
  EXPECT_EQ(set.Files, files);
  EXPECT_EQ(set.Levels(), 3u);

  const std::string copy = Temp / "levels/Corners/";
  InstallLevelSet(set, copy);
  for (const auto& [name, bytes] : files) EXPECT_EQ(Read(copy + name), bytes) << name;
  const TLevelSet installed = ReadLevelSet(copy);
  EXPECT_EQ(installed.Name, "Tight corners");
  EXPECT_FALSE(FileExists(copy + "scores.sav"));
}

TEST_F(SetArchive, ZipsOfOtherToolsAreReadAndWhatIsNoPartOfTheSetIsLeftOut) {
  const std::vector<uint8_t> zip = Zip({
      {"L01.lvl", Level(1)},
      {"L02.lvl", Level(2), false},  // stored
      {"readme.txt", Bytes("have fun")},
      {"old/L03.lvl", Level(3)},
      {"scores.sav", Bytes("someone else's table")},
  });
  // An archive comment holding an end record's signature is no end record.
  std::vector<uint8_t> commented = zip;
  const std::string comment = std::string("PK\x05\x06") + std::string(18, '\x01') + " made by hand";
  commented[commented.size() - 2] = static_cast<uint8_t>(comment.size());
  commented.insert(commented.end(), comment.begin(), comment.end());
  EXPECT_EQ(ReadSetArchive(commented, "c.zip").Files.size(), 2u);
  const TSetArchive set = ReadSetArchive(zip, "/uploads/Deep dive!.zip");
  EXPECT_EQ(set.Folder, "Deep dive_");
  EXPECT_EQ(set.Name, "Deep dive_");
  ASSERT_EQ(set.Files.size(), 2u);
  EXPECT_EQ(set.Files[0], std::make_pair(std::string("L01.lvl"), Level(1)));
  EXPECT_EQ(set.Files[1], std::make_pair(std::string("L02.lvl"), Level(2)));
}

TEST_F(SetArchive, ABadArchiveIsRefusedNamingTheArchiveAndTheFileAtFault) {
  std::vector<uint8_t> damaged = Level(2);
  damaged[damaged.size() / 2] ^= 0x55;
  std::vector<uint8_t> cut = Zip({{"L01.lvl", Level(1)}});
  cut.resize(cut.size() - 30);
  // Five files of 16 MiB of zeros pack to a few KiB each and unpack past what a set may hold.
  std::vector<TZipEntry> bomb = {{"L01.lvl", Level(1)}};
  for (int i = 0; i < 5; ++i) bomb.push_back({"pad" + std::to_string(i), std::vector<uint8_t>(kMaxLevelFileBytes)});
  struct TCase {
    const char* What;
    std::vector<uint8_t> Zip;
    std::string Names;
  };
  const TCase cases[] = {
      {"no zip at all", Bytes("name = not a zip\n"), "up.zip: not a zip archive"},
      {"cut short", cut, "up.zip: not a zip archive"},
      {"a damaged level", Zip({{"L01.lvl", Level(1)}, {"L02.lvl", damaged}}), "up.zip: L02.lvl: "},
      {"a level under another number", Zip({{"L01.lvl", Level(1)}, {"L02.lvl", Level(3)}}),
       "up.zip: L02.lvl: the file holds level 3, not level 2"},
      {"no first level", Zip({{"L02.lvl", Level(2)}}), "up.zip: no level set here (it has no L01.lvl)"},
      {"a checksum that does not match", Zip({{"L01.lvl", Level(1), true, 0, 0, true}}),
       "up.zip: L01.lvl: the checksum does not match"},
      {"an encrypted file", Zip({{"L01.lvl", Level(1), false, 1}}), "up.zip: L01.lvl: the file is encrypted"},
      {"a compression the game does not read", Zip({{"L01.lvl", Level(1), false, 0, 12}}),
       "up.zip: L01.lvl: stored with a compression the game does not read (method 12)"},
      {"not a level at all", Zip({{"L01.lvl", Bytes("hello")}}), "up.zip: L01.lvl: "},
      {"more unpacked than a set may hold", Zip(bomb), "up.zip: the archive unpacks to more than a level set may hold"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    try {
      ReadSetArchive(c.Zip, "up.zip");
      ADD_FAILURE() << "accepted";
    } catch (const TDataError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.Names, 0), 0u) << e.what();
    }
  }
}

TEST_F(SetArchive, InstallingOverASetReplacesItsLevelsAndKeepsItsTable) {
  const std::string dir = MakeSet("Mine", {{"L01.lvl", Level(1)}, {"L02.lvl", Level(2)}, {"L03.lvl", Level(3)},
                                           {"scores.sav", Bytes("my table")}});
  TLevelBuilder changed(1);
  changed.Wall(5, 5, wkSolid, 0);
  const std::vector<uint8_t> newOne = changed.Encode();
  ASSERT_NE(newOne, Level(1));
  const TSetArchive set = ReadSetArchive(Zip({{"Mine/L01.lvl", newOne}, {"Mine/L02.lvl", Level(2)}}), "x.zip");
  EXPECT_EQ(set.Folder, "Mine");
  InstallLevelSet(set, dir);
  EXPECT_EQ(Read(dir + "L01.lvl"), newOne);
  EXPECT_FALSE(FileExists(dir + "L03.lvl")) << "a level of the old set would play on after the new one's last";
  EXPECT_EQ(Read(dir + "scores.sav"), Bytes("my table"));
}

// Fails the file system call numbered At (counting every call but the clean-up's
// unlinks), as a full disk or a pulled stick would; counts the calls of a run without.
class TFailingOps : public TFileOps {
 public:
  size_t At = 0, Calls = 0;
  int CreateTemp(std::string& t) override { return Go() ? TFileOps::CreateTemp(t) : -1; }
  long Write(int fd, const uint8_t* data, size_t size) override { return Go() ? TFileOps::Write(fd, data, size) : -1; }
  int Sync(int fd) override { return Go() ? TFileOps::Sync(fd) : -1; }
  int Close(int fd) override { return Go() ? TFileOps::Close(fd) : (TFileOps::Close(fd), -1); }
  int Link(const std::string& a, const std::string& b) override { return Go() ? TFileOps::Link(a, b) : -1; }
  int Rename(const std::string& a, const std::string& b) override { return Go() ? TFileOps::Rename(a, b) : -1; }
  int SyncFolder(const std::string& f) override { return Go() ? TFileOps::SyncFolder(f) : -1; }

 private:
  bool Go() {
    if (++Calls != At) return true;
    errno = ENOSPC;
    return false;
  }
};

// Every file under `root`, by its path below it.
std::map<std::string, std::vector<uint8_t>> Tree(const std::filesystem::path& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    files[std::filesystem::relative(e.path(), root).string()] =
        e.is_regular_file() ? ReadWholeFile(e.path().string(), 1 << 24) : std::vector<uint8_t>{};
  return files;
}

TEST_F(SetArchive, AReplaceThatFailsAtAnyStepLeavesTheOldSetAsItWasAndNoHalfOfTheNewOne) {
  TLevelBuilder changed(1);
  changed.Wall(5, 5, wkSolid, 0);
  const TSetArchive set = ReadSetArchive(
      Zip({{"Mine/set.txt", Bytes("name = Tight corners\n")}, {"Mine/L01.lvl", changed.Encode()},
           {"Mine/L02.lvl", Level(2)}}),
      "x.zip");
  const auto makeOld = [&] {
    std::filesystem::remove_all(Temp.Path());
    const std::string dir = MakeSet("Mine", {{"set.txt", Bytes("name = Old\n")}, {"L01.lvl", Level(1)},
                                             {"L02.lvl", Level(2)}, {"L03.lvl", Level(3)},
                                             {"scores.sav", Bytes("my table")}, {".replays.lock", {}}});
    std::filesystem::create_directories(dir + "replays");
    WriteFileAtomic(dir + "replays/000001.replay", Bytes("a kept game"));
    return dir;
  };
  // What a whole replace gives: the new levels and set.txt, the set's own files kept.
  std::string dir = makeOld();
  auto whole = Tree(Temp.Path());
  for (const auto& [name, bytes] : set.Files) whole["Mine/" + name] = bytes;
  whole.erase("Mine/L03.lvl");
  const auto old = Tree(Temp.Path());
  TFailingOps count;
  InstallLevelSet(set, dir, &count);
  ASSERT_EQ(Tree(Temp.Path()), whole);
  for (size_t at = 1; at <= count.Calls; ++at) {
    dir = makeOld();
    TFailingOps ops;
    ops.At = at;
    bool failed = false;
    try {
      InstallLevelSet(set, dir, &ops);
    } catch (const TWriteError& e) {
      failed = true;
      EXPECT_NE(std::string(e.what()).find("Mine"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Tree(Temp.Path()), failed ? old : whole) << "failing call " << at << " of " << count.Calls;
  }
}

// A replace cut off between its two renames (the set's folder gone, the old copy and
// the whole new one hidden beside it) is finished by the next look at the sets or the
// next import, never swept away as a leftover with the set's table and games in it.
TEST_F(SetArchive, AReplaceCutOffBetweenItsRenamesIsFinishedNotLost) {
  struct TCase {
    const char* What;
    bool NewOneWhole;  // the new set beside the old one
    bool ByImport;     // finished by the next import, else by the next set list
  };
  const TCase cases[] = {{"the new set there, next list", true, false},
                         {"only the old copy, next list", false, false},
                         {"the new set there, next import", true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::filesystem::remove_all(Temp.Path());
    const std::string dir = MakeSet("Mine", {{"L01.lvl", Level(1)}, {"scores.sav", Bytes("old table")}});
    const std::string root = Temp / "";
    std::filesystem::rename(root + "Mine", root + ".Mine.old");
    if (c.NewOneWhole) MakeSet(".Mine.import", {{"L01.lvl", Level(1)}, {"L02.lvl", Level(2)}, {"scores.sav", Bytes("my table")}});
    if (c.ByImport) {
      InstallLevelSet(ReadSetArchive(Zip({{"Mine/L01.lvl", Level(1)}, {"Mine/L02.lvl", Level(2)}, {"Mine/L03.lvl", Level(3)}}), "x.zip"), dir);
      EXPECT_TRUE(FileExists(dir + "L03.lvl"));
    } else {
      const std::vector<TLevelSet> sets = FindLevelSets(root);
      ASSERT_EQ(sets.size(), 1u);
      EXPECT_EQ(sets[0].Name, "Mine");
      EXPECT_EQ(FileExists(dir + "L02.lvl"), c.NewOneWhole);
    }
    EXPECT_EQ(Read(dir + "scores.sav"), Bytes(c.NewOneWhole ? "my table" : "old table"));
  }
}

TEST_F(SetArchive, TheQuestionBeforeReplacingASetNamesTheSetAsItsSetTxtDoesElseItsFolder) {
  const std::string data = Temp / "DATA/";
  test::CopyPicturePacks(data);
  WriteFileAtomic(data + "L01.lvl", Level(1));
  const std::vector<uint8_t> zip = ExportLevelSet(MakeSet("src/Mine", {{"L01.lvl", Level(1)}}));
  const std::pair<const char*, const char*> cases[] = {{"name = Tight corners\n", "Tight corners"}, {nullptr, "Mine"}};
  for (const auto& [info, shown] : cases) {
    std::filesystem::remove_all(Temp / "home");
    TFiles here = {{"L01.lvl", Level(1)}};
    if (info) here.push_back({"set.txt", Bytes(info)});
    MakeSet("home/levels/Mine", here);
    sim::TSimOptions o;
    o.DataDir = data;
    o.HomeDir = Temp / "home/";
    o.EditFile = "new";
    sim::TSimulator s(o);
    s.RunFrame();
    s.Main().FileChosen("Mine.zip", zip);
    ASSERT_TRUE(s.Main().ImportAsked()) << shown;
    EXPECT_EQ(s.Main().ImportQuestion(), std::string("Replace the levels of \"") + shown + "\"?");
  }
}

TEST(SetFolderName, OnlyCharactersEveryStoreKeepsAndNeverAPathOrAHiddenName) {
  const std::pair<const char*, const char*> cases[] = {
      {"My levels", "My levels"}, {"../../etc", "_.._etc"}, {".hidden", "hidden"},
      {"a/b\\c", "a_b_c"},        {"", "Imported levels"},  {" . ", "Imported levels"},
      {"Caf\xc3\xa9", "Caf__"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(SafeFolderName(in), out) << in;
}

}  // namespace
}  // namespace zv
