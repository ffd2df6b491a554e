// Crash-safe saves: the continue file and the score table are written through
// WriteFileAtomic with a backup. Its file-system seam lets the test stop the write dead
// (as a crash or a power cut of the process would) before every step and after every
// byte, and make every step fail (a full disk, a failing fsync, close, link or rename).
// Whatever happens, the file on disk is byte for byte the old or the new one, it loads,
// and the backup is the version before the old one or the old one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "game/game.h"
#include "game/level_writer.h"
#include "game_fixture.h"
#include "menu/score.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/zstream.h"

namespace zv::test {
namespace {

using TBytes = std::vector<uint8_t>;

// Thrown by the seam to stop the write where it is: nothing after it runs, no clean-up.
struct TKilled {};

class TFaultyOps : public TFileOps {
 public:
  enum class TFault { None, KillAtByte, FailAtByte, KillAtStep, FailAtStep };
  TFault Fault = TFault::None;
  size_t At = 0;         // byte offset over all writes, or step number
  int Errno = ENOSPC;    // for the failures
  bool NoHardLinks = false;
  int LinkErrno = EPERM;  // what link() says where there are no hard links
  // Counted by a run without fault, to know how far the loops go.
  size_t Bytes = 0, Steps = 0;

  int CreateTemp(std::string& t) override { return Step() ? TFileOps::CreateTemp(t) : -1; }
  long Write(int fd, const uint8_t* data, size_t size) override {
    if (Fault == TFault::KillAtByte || Fault == TFault::FailAtByte) {
      const size_t room = At > Bytes ? At - Bytes : 0;
      if (room == 0) {
        if (Fault == TFault::KillAtByte) throw TKilled{};
        errno = Errno;
        return -1;
      }
      if (size > room) size = room;  // a short write up to the offset; the next call stops
    }
    const long n = TFileOps::Write(fd, data, size);
    if (n > 0) Bytes += static_cast<size_t>(n);
    return n;
  }
  // Durability against power loss is the kernel's part; what is checked here is the
  // order of the steps, so the flushes are counted as steps but not carried out (the
  // test then runs in a second instead of a minute).
  int Sync(int) override { return Step() ? 0 : -1; }
  int Close(int fd) override {
    if (!Step()) {
      TFileOps::Close(fd);  // a failing close still releases the descriptor
      errno = Errno;
      return -1;
    }
    return TFileOps::Close(fd);
  }
  int Link(const std::string& from, const std::string& to) override {
    if (!Step()) return -1;
    if (NoHardLinks) {
      errno = LinkErrno;
      return -1;
    }
    return TFileOps::Link(from, to);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Step() ? TFileOps::Rename(from, to) : -1;
  }
  int Unlink(const std::string& path) override { return Step() ? TFileOps::Unlink(path) : -1; }
  int SyncFolder(const std::string&) override { return Step() ? 0 : -1; }

 private:
  // False when this step is to fail; throws when the process is to stop here.
  bool Step() {
    const size_t n = Steps++;
    if (Fault == TFault::KillAtStep && n == At) throw TKilled{};
    if (Fault == TFault::FailAtStep && n == At) {
      errno = Errno;
      return false;
    }
    return true;
  }
};

TBytes Read(const std::string& path) { return ReadWholeFile(path, 1u << 20); }

// One saved file and three versions of it: the one before the old one (now the backup),
// the old one (on disk), and the new one being written.
struct TSaveKind {
  const char* Name;
  std::string File;
  TBytes Older, Old, New;
  // Loads the file as the game does; false if it does not load cleanly.
  std::function<bool(const std::string& dir, TBytes& loaded)> Load;
};

TBytes ScoreBytes(const std::vector<std::pair<const char*, int>>& entries) {
  TScore t("unused");
  for (const auto& [name, score] : entries) t.Insert(name, score);
  TBytes raw(480);
  std::memcpy(raw.data(), t.Entries.data(), raw.size());
  return Deflate(raw, 9);
}

class CrashSafeSave : public ::testing::Test {
 protected:
  CrashSafeSave() {
    // The continue file's three versions come from the game's own SaveContinue.
    TGame& g = *F.Game;
    g.Lives = 3;
    g.Hero->ShotRange = 30;
    for (const int32_t level : {3, 5, 8}) {
      g.LevelNo = level;
      g.TotalEaten = level * 100;
      g.Hero->BombPower = static_cast<uint8_t>(level);
      g.SaveContinue();
      Versions.push_back(Read(g.ContinueFileName()));
    }
    std::filesystem::remove(g.ContinueFileName());
    std::filesystem::remove(g.ContinueFileName() + ".bak");
  }

  // Runs one faulty write of `kind` in a fresh folder; checks everything the write
  // promises. Returns true when the write completed (the new file is in place).
  bool WriteWithFault(const TSaveKind& kind, TFaultyOps& ops) {
    TTempDir dir;
    const std::string path = dir / kind.File;
    TFaultyOps plain;
    WriteFileAtomic(path, kind.Older, TWriteOptions{.KeepBackup = true, .Ops = &plain});
    WriteFileAtomic(path, kind.Old, TWriteOptions{.KeepBackup = true, .Ops = &plain});
    bool completed = false, failed = false;
    try {
      WriteFileAtomic(path, kind.New, TWriteOptions{.KeepBackup = true, .Ops = &ops});
      completed = true;
    } catch (const TWriteError&) {
      failed = true;
    } catch (const TKilled&) {
    }
    const TBytes now = Read(path);
    const TBytes backup = Read(BackupFileName(path));
    EXPECT_TRUE(now == kind.Old || now == kind.New);
    if (completed) {
      EXPECT_EQ(now, kind.New);
      EXPECT_EQ(backup, kind.Old);
    }
    if (failed) {
      EXPECT_EQ(now, kind.Old);  // a reported failure never replaces the file
    }
    EXPECT_TRUE(backup == kind.Older || backup == kind.Old);
    if (now == kind.New) {
      EXPECT_EQ(backup, kind.Old);  // the new file never comes without its backup
    }
    TBytes loaded;
    EXPECT_TRUE(kind.Load(dir.Path(), loaded));
    EXPECT_EQ(loaded, now);
    if (failed) {
      // A reported failure also cleans up: only the file and its backup are left.
      std::set<std::string> names;
      for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.insert(e.path().filename().string());
      EXPECT_EQ(names, (std::set<std::string>{kind.File, kind.File + ".bak"}));
    }
    return now == kind.New;
  }

  std::vector<TSaveKind> Kinds() {
    std::vector<TSaveKind> kinds;
    kinds.push_back({"scores", "scores.sav", ScoreBytes({{"Ada", 100}}), ScoreBytes({{"Ada", 100}, {"Bob", 300}}),
                     ScoreBytes({{"Ada", 100}, {"Bob", 300}, {"Cy", 200}}),
                     [](const std::string& dir, TBytes& loaded) {
                       TScore t(dir + "scores.sav");
                       if (!t.Load().empty()) return false;
                       TBytes raw(480);
                       std::memcpy(raw.data(), t.Entries.data(), raw.size());
                       loaded = Deflate(raw, 9);
                       return true;
                     }});
    kinds.push_back({"continue", "save.lvl", Versions[0], Versions[1], Versions[2],
                     [this](const std::string& dir, TBytes& loaded) {
                       const std::string path = dir + "save.lvl";
                       try {
                         const TBytes bytes = Read(path);
                         const TContinueData d = ParseContinueFile(bytes, path);
                         for (const TBytes& v : Versions)
                           if (ParseContinueFile(v, "v") == d) loaded = v;
                         return true;
                       } catch (const TDataError&) {
                         return false;
                       }
                     }});
    return kinds;
  }

  TGameFixture F;
  std::vector<TBytes> Versions;
};

TEST_F(CrashSafeSave, EveryByteEveryStepEveryFailureLeavesTheOldOrTheNewFile) {
  for (const bool noHardLinks : {false, true}) {
    for (const TSaveKind& kind : Kinds()) {
      SCOPED_TRACE(std::string(kind.Name) + (noHardLinks ? " without hard links" : ""));
      TFaultyOps clean;
      clean.NoHardLinks = noHardLinks;
      ASSERT_TRUE(WriteWithFault(kind, clean));
      // Without hard links the backup is copied, so more bytes are written.
      ASSERT_GE(clean.Bytes, kind.New.size());
      int runs = 0, newFiles = 0;
      auto run = [&](TFaultyOps::TFault fault, size_t at, int err) {
        TFaultyOps ops;
        ops.NoHardLinks = noHardLinks;
        ops.Fault = fault;
        ops.At = at;
        ops.Errno = err;
        ++runs;
        if (WriteWithFault(kind, ops)) ++newFiles;
      };
      for (size_t at = 0; at <= clean.Bytes; ++at) {
        run(TFaultyOps::TFault::KillAtByte, at, 0);
        run(TFaultyOps::TFault::FailAtByte, at, ENOSPC);  // the disk is full from this byte on
        run(TFaultyOps::TFault::FailAtByte, at, EIO);
      }
      for (size_t at = 0; at < clean.Steps; ++at) {
        run(TFaultyOps::TFault::KillAtStep, at, 0);
        run(TFaultyOps::TFault::FailAtStep, at, EIO);  // create, fsync, close, link, rename ...
        run(TFaultyOps::TFault::FailAtStep, at, ENOSPC);
      }
      std::printf("[ %s%s: %zu bytes, %zu steps: %d faulty writes, %d left the new file, all others the old ]\n",
                  kind.Name, noHardLinks ? " (copied backup)" : "", clean.Bytes, clean.Steps, runs, newFiles);
    }
  }
}

TEST_F(CrashSafeSave, AFullDiskIsReportedAndTheOldFileStays) {
  TTempDir dir;
  const std::string path = dir / "scores.sav";
  const TBytes old = ScoreBytes({{"Ada", 100}});
  WriteFileAtomic(path, old, TWriteOptions{.KeepBackup = true});
  TFaultyOps ops;
  ops.Fault = TFaultyOps::TFault::FailAtByte;
  ops.At = 0;
  try {
    WriteFileAtomic(path, ScoreBytes({{"Bob", 300}}), TWriteOptions{.KeepBackup = true, .Ops = &ops});
    FAIL() << "a full disk must be reported";
  } catch (const TWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write " + path + ": write: " + std::strerror(ENOSPC));
  }
  EXPECT_EQ(Read(path), old);
}

// File systems without hard links refuse link() with their own error, and some refuse
// it before looking for the file at all (the browser's in-memory one says EMLINK), so
// the very first save, with no old file to keep, must not stop there.
TEST_F(CrashSafeSave, WithoutHardLinksTheFirstSaveWorksAndTheSecondKeepsABackup) {
  for (const int err : {EPERM, EMLINK, EXDEV, EOPNOTSUPP}) {
    SCOPED_TRACE(std::strerror(err));
    TTempDir dir;
    const std::string path = dir / "scores.sav";
    TFaultyOps ops;
    ops.NoHardLinks = true;
    ops.LinkErrno = err;
    const TBytes first = ScoreBytes({{"Ada", 100}}), second = ScoreBytes({{"Bob", 300}});
    ASSERT_NO_THROW(WriteFileAtomic(path, first, TWriteOptions{.KeepBackup = true, .Ops = &ops}));
    EXPECT_EQ(Read(path), first);
    EXPECT_FALSE(FileExists(BackupFileName(path)));
    ASSERT_NO_THROW(WriteFileAtomic(path, second, TWriteOptions{.KeepBackup = true, .Ops = &ops}));
    EXPECT_EQ(Read(path), second);
    EXPECT_EQ(Read(BackupFileName(path)), first);
    // Nothing but the file and its backup is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
  }
}

}  // namespace
}  // namespace zv::test
