#include "sim/replay.h"

#include <algorithm>

#include "game/game.h"
#include "game/level.h"
#include "menu/menu.h"
#include "platform/errors.h"
#include "sim/runs.h"
#include "sim/simulator.h"

namespace zv::sim {

TStateDigest DigestState(const TfmZVMain& m) {
  return DigestGame(*m.Game, static_cast<uint8_t>(m.Mode()),
                    m.Menu ? static_cast<uint8_t>(m.Menu->MenuState) : uint8_t{0xFF});
}

// Declared in runs.h: every kind of run takes these from the command line.
TSimOptions FolderOptions(const TCommandLine& cl) {
  TSimOptions options;
  options.DataDir = cl.DataDir;
  options.HomeDir = cl.HomeDir;
  options.NoSoundDevice = cl.NoSoundDevice;
  options.KeepReplays = cl.KeepReplays;
  options.LevelDir = cl.LevelDir;
  return options;
}

void RestartLevel(TSimulator& sim, int32_t level) { sim.StartPlay(level); }

void ApplyReplayKeys(TSimulator& sim, uint8_t keys) {
  for (int b = 0; b < kReplayKeyCount; ++b) sim.HoldKey(ReplayKeyVk(b), (keys >> b) & 1u);
}

namespace {

// One frame of a replay's run, the same when recording and verifying.
void RunReplayFrame(TSimulator& sim, const TReplayFrame& f, int32_t level) {
  if (f.Restart) RestartLevel(sim, level);
  ApplyReplayKeys(sim, f.Keys);
  sim.SetLag(f.Lag);
  sim.RunFrame();
  // The recording sound device keeps every wave ever started; a long run only needs
  // the last frame's.
  sim.Sound().Started.clear();
}

bool InPlay(TSimulator& sim) { return !sim.Closed() && sim.Main().Mode() == TAppMode::Play; }

TVerifyResult VerifyGameReplay(const TReplay& replay, const TSimOptions& options) {
  TSimOptions o = options;
  o.PlayLevel = 0;
  o.Script = {};
  o.NoSoundDevice = true;
  TSimulator sim(o);
  TfmZVMain& m = sim.Main();
  const TReplayCheckResult got =
      CheckGameReplay(replay, ComponentsOf(m, nullptr), TGamePaths{m.Game->DataDir, m.Game->HomeDir, m.Game->LevelDir});
  TVerifyResult result;
  result.Ok = got.Ok;
  result.FramesRun = got.FramesRun;
  result.Message = got.Message;
  return result;
}

}  // namespace

TReplayRecorder::TReplayRecorder(const TSimOptions& options, TInputSource& source, int64_t frames)
    : Options(options), Source(source) {
  Simulator = std::make_unique<TSimulator>(Options);
  HashFile(Simulator->Game().LevelFileName(options.PlayLevel), Replay.LevelHash, Replay.LevelSize);
  Replay.Level = options.PlayLevel;
  Replay.Recorder = source.Describe();
  // Reserved up front, so a long soak's memory stays flat from the first frame.
  Replay.Frames.reserve(static_cast<size_t>(std::max<int64_t>(frames, 0)));
  Replay.Checks.reserve(static_cast<size_t>(std::max<int64_t>(frames, 0) / kCheckInterval + 2));
}

void TReplayRecorder::RunFrame() {
  const bool restart = NeedRestart;
  if (restart) {
    RestartLevel(*Simulator, Replay.Level);
    ++RestartCount;
    NeedRestart = false;
  }
  TReplayFrame f = Source.Next(Simulator->Main());
  f.Keys &= kReplayKeyMask;
  f.Lag = std::clamp<uint16_t>(f.Lag, 1, 1000);
  f.Restart = false;  // already done above, with the source seeing the new level
  RunReplayFrame(*Simulator, f, Replay.Level);
  f.Restart = restart;
  Replay.Frames.push_back(f);
  const int64_t frame = FramesRun() - 1;
  if ((frame + 1) % kCheckInterval == 0) Replay.Checks.push_back({frame, DigestState(Simulator->Main())});
  NeedRestart = !InPlay(*Simulator);
}

TReplay TReplayRecorder::Finish() {
  const int64_t last = FramesRun() - 1;
  if (last >= 0 && (Replay.Checks.empty() || Replay.Checks.back().Frame != last))
    Replay.Checks.push_back({last, DigestState(Simulator->Main())});
  return Replay;
}

TVerifyResult VerifyReplay(const TReplay& replay, const TSimOptions& options) {
  if (replay.Version == kReplayVersionGame) return VerifyGameReplay(replay, options);
  TVerifyResult result;
  TSimOptions o = options;
  o.PlayLevel = replay.Level;
  o.Script = {};
  TSimulator sim(o);
  const std::string levelPath = sim.Game().LevelFileName(replay.Level);
  uint64_t hash = 0, size = 0;
  HashFile(levelPath, hash, size);
  if (hash != replay.LevelHash || size != replay.LevelSize) {
    result.Message = levelPath + " is not the level file the replay was recorded on (fnv1a64 " + Hex64(hash) +
                     ", " + std::to_string(size) + " bytes; recorded " + Hex64(replay.LevelHash) + ", " +
                     std::to_string(replay.LevelSize) +
                     " bytes). If the level changed on purpose, re-record with scripts/record-replays.sh";
    return result;
  }
  size_t check = 0;
  const int64_t count = static_cast<int64_t>(replay.Frames.size());
  for (int64_t f = 0; f < count; ++f) {
    RunReplayFrame(sim, replay.Frames[static_cast<size_t>(f)], replay.Level);
    result.FramesRun = f + 1;
    if (check >= replay.Checks.size() || replay.Checks[check].Frame != f) continue;
    const TStateDigest got = DigestState(sim.Main());
    const TStateDigest& want = replay.Checks[check].Digest;
    if (got != want) {
      result.FirstBadCheck = f;
      for (int p = 0; p < spCount; ++p)
        if (got.Parts[static_cast<size_t>(p)] != want.Parts[static_cast<size_t>(p)])
          result.BadParts.push_back(StatePartName(p));
      std::string parts;
      for (const std::string& p : result.BadParts) parts += (parts.empty() ? "" : ", ") + p;
      const int64_t from = result.LastGoodFrame + 1;
      result.Message = "the state differs after frame " + std::to_string(f) + " (it matched after frame " +
                       std::to_string(result.LastGoodFrame) + ", so the first frame that differs is one of " +
                       std::to_string(from) + "-" + std::to_string(f) + "); differing: " +
                       (parts.empty() ? std::string("the whole digest only") : parts);
      return result;
    }
    result.LastGoodFrame = f;
    ++result.ChecksPassed;
    ++check;
  }
  result.Ok = true;
  result.Message = "ok: " + std::to_string(count) + " frames, " + std::to_string(result.ChecksPassed) + " checkpoints";
  return result;
}

}  // namespace zv::sim
