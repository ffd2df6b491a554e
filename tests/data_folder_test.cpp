// The DATA folder at start-up: checked without decoding (presence, size, header and the
// checksum the build recorded), so a damaged folder is still named at once; a pack is
// decoded when first used, and one that fails then is named with the same clear error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "app/main_window.h"
#include "assets/data_folder.h"
#include "game/level_writer.h"
#include "game_fixture.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/zstream.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

void WriteAll(const std::string& path, const TBytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A copy of the build's DATA folder (packs and a level 1 of our own) with the sums of
// its packs, as the build records them.
struct TDataCopy {
  TDataCopy() {
    CopyPicturePacks(Data.Path());
    TLevelBuilder(1).Entrance(5, 5).Exit(5, 8).Item(5, 7, itKey).Write(Data / "L01.lvl");
    for (const char* name : RequiredPacks()) {
      const TBytes bytes = ReadWholeFile(Data / name, 64u << 20);
      Sums.push_back({name, bytes.size(), Crc32(bytes)});
    }
  }
  void Check() const { CheckDataFolder(Data.Path(), Data / "L01.lvl", Sums); }
  TBytes Read(const std::string& name) const { return ReadWholeFile(Data / name, 64u << 20); }

  TTempDir Data, Home;
  std::vector<TDataFileSum> Sums;
};

class DataFolder : public ::testing::Test, protected TDataCopy {};

TEST_F(DataFolder, TheBuildRecordsEveryPackItWroteAsItWroteIt) {
  const std::span<const TDataFileSum> built = BuiltDataFiles();
  for (const char* name : RequiredPacks()) {
    const auto it = std::find_if(built.begin(), built.end(), [&](const TDataFileSum& f) { return f.Name == std::string(name); });
    EXPECT_NE(it, built.end()) << name << " is not recorded";
  }
  EXPECT_NO_THROW(CheckDataFolder(ZELVORN_TEST_DATA_DIR, Data / "L01.lvl", built));
  EXPECT_NO_THROW(Check());
}

TEST_F(DataFolder, ADamagedFolderIsNamedAtOnce) {
  struct TCase {
    const char* Name;
    std::function<void(TDataCopy&)> Damage;
    std::string File, Fault;
  };
  const TCase cases[] = {
      {"missing", [](TDataCopy& f) { fs::remove(f.Data / "m03.gp"); }, "m03.gp", "the file is missing"},
      {"empty", [](TDataCopy& f) { WriteAll(f.Data / "B02.gp", {}); }, "B02.gp", "the file is empty"},
      {"not zlib", [](TDataCopy& f) { WriteAll(f.Data / "i01.gp", {'G', 'I', 'F', '8', '9', 'a'}); }, "i01.gp",
       "not a zlib stream (incorrect header check)"},
      {"a byte changed",
       [](TDataCopy& f) {
         TBytes b = f.Read("m05.gp");
         b[b.size() / 2] ^= 0x20;
         WriteAll(f.Data / "m05.gp", b);
       },
       "m05.gp", "the checksum does not match the one recorded when the game was built: the data is damaged"},
      {"a byte changed in the last piece read",
       [](TDataCopy& f) {
         TBytes b = f.Read("B01.gp");
         b[b.size() - 5] ^= 0x01;
         WriteAll(f.Data / "B01.gp", b);
       },
       "B01.gp", "the checksum does not match the one recorded when the game was built: the data is damaged"},
      {"cut short",
       [](TDataCopy& f) {
         TBytes b = f.Read("B04.gp");
         b.pop_back();
         WriteAll(f.Data / "B04.gp", b);
       },
       "B04.gp", ""},
      {"level 1 missing", [](TDataCopy& f) { fs::remove(f.Data / "L01.lvl"); }, "L01.lvl", "the file is missing"},
  };
  for (const TCase& c : cases) {
    TDataCopy fresh;
    c.Damage(fresh);
    try {
      fresh.Check();
      ADD_FAILURE() << c.Name << ": accepted";
    } catch (const TDataError& e) {
      EXPECT_EQ(e.FileName, fresh.Data / c.File) << c.Name;
      if (!c.Fault.empty()) EXPECT_EQ(e.Fault, c.Fault) << c.Name;
      else EXPECT_NE(e.Fault.find("bytes; this game was built with"), std::string::npos) << c.Name << ": " << e.Fault;
    }
  }
}

// The check reads each pack through one small buffer: every byte is handed over once,
// in order, whatever the file's size against the buffer's; the reader's errors are
// those of a whole-file read.
TEST(FilePieces, EveryByteIsHandedOverOnceInOrder) {
  TTempDir dir;
  for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{200001}}) {
    TBytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    WriteAll(dir / "f.bin", bytes);
    TBytes got;
    const size_t n = ReadFileInPieces(dir / "f.bin", size, [&](std::span<const uint8_t> p) {
      EXPECT_FALSE(p.empty());
      got.insert(got.end(), p.begin(), p.end());
    });
    EXPECT_EQ(n, size);
    EXPECT_TRUE(got == bytes) << size;
    if (size > 0) {
      try {
        ReadFileInPieces(dir / "f.bin", size - 1, [](std::span<const uint8_t>) {});
        ADD_FAILURE() << size << ": a file over its limit was read";
      } catch (const TDataError& e) {
        EXPECT_EQ(e.Fault, "the file is longer than allowed");
      }
    }
  }
  try {
    ReadFileInPieces(dir / "none.bin", 10, [](std::span<const uint8_t>) {});
    ADD_FAILURE() << "a missing file was read";
  } catch (const TDataError& e) {
    EXPECT_EQ(e.FileName, dir / "none.bin");
    EXPECT_EQ(e.Fault, "the file is missing");
  }
}

TEST_F(DataFolder, WithoutRecordedSumsAnyWellFormedPackIsTaken) {
  // A pack of another build: a whole zlib stream, other bytes.
  WriteAll(Data / "m05.gp", Deflate(TBytes(100, 7), 9));
  EXPECT_THROW(Check(), TDataError);
  EXPECT_NO_THROW(CheckDataFolder(Data.Path(), Data / "L01.lvl", {}));
}

TEST_F(DataFolder, APackIsDecodedWhenFirstUsedAndNamedIfThatFails) {
  // The intro's second pack holds bytes that pass the start-up check (the sums are
  // taken from the damaged file) but whose stream is damaged: the game starts, and the
  // pack is named when the intro first needs it.
  TBytes bad = Read("i01.gp");
  bad[bad.size() - 1] ^= 0xFF;  // the stream's Adler-32
  WriteAll(Data / "i01.gp", bad);
  for (TDataFileSum& s : Sums)
    if (s.Name == std::string("i01.gp")) s.Crc32 = Crc32(bad);
  TRecordingSound sound;
  TRecordingShell shell;
  TMainWindowServices services;
  services.Sound = &sound;
  services.Shell = &shell;
  services.Paths = {Data.Path(), Home.Path()};
  services.DataSums = Sums;
  TfmZVMain m(services);
  EXPECT_TRUE(m.Errors().empty());
  int frames = 0;
  for (; frames < 1000 && m.Errors().empty(); ++frames) m.dxtTimer(1);
  ASSERT_FALSE(m.Errors().empty()) << "the intro never used i01.gp";
  EXPECT_GT(frames, 1);  // not at start: when the intro reached it
  EXPECT_EQ(m.Errors()[0], Data / "i01.gp" + ": the checksum does not match: the data is damaged");
}

}  // namespace
}  // namespace zv::test
