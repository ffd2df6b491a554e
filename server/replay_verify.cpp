#include "server/replay_verify.h"

#include <stdlib.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

#include "platform/charset.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "replay/player.h"
#include "server/game_parts.h"
#include "server/levels.h"
#include "web/record.h"

namespace zv::server {

namespace {
// The folders made and not yet removed, for RemoveTempFoldersNow.
std::mutex TempFoldersLock;
std::set<std::string> TempFolders;
}  // namespace

TTempFolder::TTempFolder(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a folder " + tmpl + ": " + std::strerror(errno));
  Dir = tmpl + "/";
  std::lock_guard<std::mutex> lock(TempFoldersLock);
  TempFolders.insert(Dir);
}

TTempFolder::~TTempFolder() {
  if (Dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(Dir, ec);
  std::lock_guard<std::mutex> lock(TempFoldersLock);
  TempFolders.erase(Dir);
}

void RemoveTempFoldersNow() {
  std::lock_guard<std::mutex> lock(TempFoldersLock);
  std::error_code ec;
  for (const std::string& dir : TempFolders) std::filesystem::remove_all(dir, ec);
  TempFolders.clear();
}

TTempFolder& TTempFolder::operator=(TTempFolder&& o) noexcept {
  if (this != &o) {
    TTempFolder old(std::move(*this));
    Dir = std::move(o.Dir);
    o.Dir.clear();
  }
  return *this;
}

TLevelFolder::TLevelFolder(const std::string& dir, TFileOps* ops) {
  namespace fs = std::filesystem;
  if (dir.empty()) {
    Owned = TTempFolder("zelvorn-server-levels");
    TWriteOptions how;
    how.Ops = ops;
    try {
      for (const TBuiltInFile& f : BuiltInLevels())
        WriteFileAtomic(Owned.Path() + f.Name,
                        {reinterpret_cast<const uint8_t*>(f.Bytes.data()), f.Bytes.size()}, how);
    } catch (const TWriteError& e) {
      throw std::runtime_error("cannot write the built-in levels to " + Owned.Path() + ": " + e.what());
    }
    Dir = Owned.Path();
  } else {
    Dir = dir.back() == '/' ? dir : dir + "/";
    if (!fs::is_regular_file(Dir + "L01.lvl")) throw std::runtime_error("--levels " + dir + ": no level file L01.lvl there");
  }
  // The game looks for its continue file in its home: an empty folder of its own.
  HomeDir = TTempFolder("zelvorn-server-home");
}

namespace {

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The record's name and score, as the game sent them.
struct TClaim {
  std::string Name8;  // Windows-1252, as the game holds names
  int32_t Score = 0;
  bool Ok = false;
};

TClaim ClaimOf(const TReplayInfo& info) {
  TClaim c;
  const TUnscrambled u = UnscrambleResult(info.Record, kMaxResultDigits);
  if (u.Error != TUnscrambleError::None) return c;
  const TResultFields f = ParseResultRecord(u.Text);
  if (f.Error != TRecordError::None) return c;
  c.Name8 = f.Name;
  c.Score = f.Score;
  c.Ok = true;
  return c;
}

TReplayVerdict Unproven(const std::string& why, int64_t frames = 0) { return {TReplayState::Unproven, why, frames}; }

TReplayVerdict Check(const TLevelFolder& levels, const TServerOptions& options, const std::string& body,
                     const TReplayInfo& info, const std::atomic<bool>& stop) {
  const TClaim claim = ClaimOf(info);
  if (!claim.Ok) return Unproven("the result's record cannot be read");
  const std::string name = "replay " + std::to_string(info.Id);
  TReplay replay;
  try {
    replay = ParseReplayBytes({reinterpret_cast<const uint8_t*>(body.data()), body.size()}, name);
  } catch (const TDataError& e) {
    return Unproven(std::string("not a readable replay: ") + e.what());
  }
  if (static_cast<int64_t>(replay.Frames.size()) > options.ReplayMaxFrames)
    return Unproven("the replay holds " + std::to_string(replay.Frames.size()) + " frames, more than the " +
                    std::to_string(options.ReplayMaxFrames) + " this server checks");
  // The name is typed after the game; the replay carries it as the game held it.
  if (replay.PlayerName != claim.Name8 && replay.PlayerName != Cp1252ToUtf8(claim.Name8))
    return Unproven("the replay is of another player's game (\"" + replay.PlayerName + "\", not \"" +
                    Cp1252ToUtf8(claim.Name8) + "\")");
  if (replay.FinalScore != claim.Score)
    return Unproven("the replay's game ends with " + std::to_string(replay.FinalScore) + " points, the result says " +
                    std::to_string(claim.Score));

  // One set of parts per checking thread, reused from replay to replay (the pictures
  // are decoded once).
  thread_local std::unique_ptr<TGameParts> parts;
  if (!parts) parts = std::make_unique<TGameParts>();
  TReplayPlayer player(parts->Components(), TGamePaths{levels.Path(), levels.Home()}, std::move(replay));
  if (!player.Problem().empty()) return Unproven(player.Problem());
  const double start = ThreadCpuSeconds();
  for (int64_t n = 0; player.Step(false); ++n) {
    if ((n & 1023) != 1023) continue;
    if (stop) return {TReplayState::Waiting, "", player.FramesRun()};
    if (ThreadCpuSeconds() - start > options.CheckSeconds)
      return Unproven("checking took more than " + std::to_string(options.CheckSeconds) + " s of CPU time (after " +
                          std::to_string(player.FramesRun()) + " frames)",
                      player.FramesRun());
  }
  if (player.Failed()) return Unproven(player.FailureMessage(), player.FramesRun());
  if (!player.AtEnd()) return Unproven("the replay stops before its end", player.FramesRun());
  return {TReplayState::Proven, "", player.FramesRun()};
}

}  // namespace

TCheckFunction GameReplayCheck(const TServerOptions& options) {
  auto levels = std::make_shared<TLevelFolder>(options.LevelsDir);
  return [levels, options](const std::string& body, const TReplayInfo& info, const std::atomic<bool>& stop) {
    return Check(*levels, options, body, info, stop);
  };
}

}  // namespace zv::server
