#pragma once
// Golden replays: the input and lag of every frame of a run from the start of a level,
// with a digest of the game state every 32 frames and after the last one. Verifying
// runs the same input again and compares the digests, so any change in what the game
// does with the same input shows up at the first checkpoint after it. The format and
// the whole-game replays live in src/replay; this is the runner's side of them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fnv.h"
#include "platform/splitmix.h"
#include "replay/digest.h"
#include "replay/format.h"
#include "replay/player.h"
#include "sim/simulator.h"

namespace zv::sim {

// Digest of everything that decides the rest of the game: the grid bytes; the main
// window's mode and menu state and the game's counters, seed and view; the hero; the
// monsters in roster order; the bombs and the shots in list order.
TStateDigest DigestState(const TfmZVMain& main);

// Where the frames' input comes from while recording.
class TInputSource {
 public:
  virtual ~TInputSource() = default;
  // The keys and lag of the next frame, from the state after the previous one.
  virtual TReplayFrame Next(const TfmZVMain& main) = 0;
  virtual std::string Describe() const = 0;
};

// Runs a level with a source of input and records the run. When play mode ends
// (game over, or the level done) the level starts anew at the next frame, so a
// recording always has `frames` frames of play.
class TReplayRecorder {
 public:
  // Starts options.PlayLevel; `frames` is how many frames the caller means to run.
  TReplayRecorder(const TSimOptions& options, TInputSource& source, int64_t frames);
  void RunFrame();
  int64_t FramesRun() const { return static_cast<int64_t>(Replay.Frames.size()); }
  int64_t Restarts() const { return RestartCount; }
  // Adds the final checkpoint and returns the replay.
  TReplay Finish();
  TSimulator& Sim() { return *Simulator; }

 private:
  TSimOptions Options;
  TInputSource& Source;
  std::unique_ptr<TSimulator> Simulator;
  TReplay Replay;
  int64_t RestartCount = 0;
  bool NeedRestart = false;
};

// Starts the level anew as --play does: a new game, the level, play mode.
void RestartLevel(TSimulator& sim, int32_t level);
// Holds exactly the keys of `keys` for the next frame.
void ApplyReplayKeys(TSimulator& sim, uint8_t keys);

struct TVerifyResult {
  bool Ok = false;
  int64_t FramesRun = 0;
  int64_t ChecksPassed = 0;
  int64_t FirstBadCheck = -1;  // frame of the first checkpoint that differs
  int64_t LastGoodFrame = -1;  // the last frame known to match (-1: none)
  std::vector<std::string> BadParts;
  std::string Message;  // one line for the player of the test
};

// Runs the replay in a new simulator on the level of options.DataDir (the options'
// level and script are not used) and compares every checkpoint. The level file's
// checksum must match: a changed level is reported, not run. A whole game's replay
// (version 2) is played by TReplayPlayer on the simulator's components and its result
// checked too.
TVerifyResult VerifyReplay(const TReplay& replay, const TSimOptions& options);

// The generator of the bot and the soak (splitmix64), apart from the game's own.
class TSplitMix : public TSplitMix64 {
 public:
  using TSplitMix64::TSplitMix64;
  // 0 to n - 1 (n > 0).
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }
  bool Percent(uint32_t p) { return Below(100) < p; }
};

}  // namespace zv::sim
