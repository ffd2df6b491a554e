#pragma once
// Golden replays: the input and lag of every frame of a run from the start of a level,
// with a digest of the game state every 32 frames and after the last one. Verifying
// runs the same input again and compares the digests, so any change in what the game
// does with the same input shows up at the first checkpoint after it. The text format
// is described in docs/formats.md ("Replays").
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fnv.h"
#include "sim/simulator.h"

namespace zv::sim {

// The play keys a replay carries, one bit each. These are every key the hero reads
// in play mode; each bit is held down through the key it names.
enum TReplayKey : uint8_t {
  rkUp = 1,      // Up arrow
  rkDown = 2,    // Down arrow
  rkLeft = 4,    // Left arrow
  rkRight = 8,   // Right arrow
  rkBomb = 16,   // Alt
  rkFire = 32,   // Space
  rkHold = 64,   // Ctrl
};
constexpr int kReplayKeyCount = 7;
constexpr uint8_t kReplayKeyMask = 0x7F;
// The letters of the keys in a replay file, bit 0 first.
constexpr std::string_view kReplayKeyLetters = "UDLRBFH";
// The virtual key each bit holds down.
uint8_t ReplayKeyVk(int bit);

constexpr int32_t kReplayVersion = 1;
constexpr int64_t kCheckInterval = 32;
constexpr int64_t kMaxReplayFrames = 10'000'000;


// The parts of the state a digest covers, in the order they are hashed.
enum TStatePart : int { spGrid, spGame, spHero, spMonsters, spBombs, spShots, spCount };
const char* StatePartName(int part);

struct TStateDigest {
  uint64_t Whole = 0;  // FNV-1a 64 over every part's bytes, in part order
  std::array<uint32_t, spCount> Parts{};  // low 32 bits of each part's own FNV-1a 64
  bool operator==(const TStateDigest&) const = default;
};

// Digest of everything that decides the rest of the game: the grid bytes; the main
// window's mode and menu state and the game's counters, seed and view; the hero; the
// monsters in roster order; the bombs and the shots in list order.
TStateDigest DigestState(const TfmZVMain& main);

struct TReplayFrame {
  uint8_t Keys = 0;      // TReplayKey bits
  uint16_t Lag = 1;      // 1-1000
  bool Restart = false;  // the level starts anew (a new game on it) before this frame
  bool operator==(const TReplayFrame&) const = default;
};

struct TReplayCheck {
  int64_t Frame = 0;  // the digest is taken after this frame (0-based)
  TStateDigest Digest;
  bool operator==(const TReplayCheck&) const = default;
};

struct TReplay {
  int32_t Level = 1;
  uint64_t LevelHash = 0;  // FNV-1a 64 of the level file's bytes
  uint64_t LevelSize = 0;  // bytes of the level file
  std::string Recorder;    // how the input was made (free text, one line)
  std::vector<TReplayFrame> Frames;
  std::vector<TReplayCheck> Checks;
  bool operator==(const TReplay&) const = default;
};

// Checkpoints fall after frames 31, 63, ... and after the last frame.
bool IsCheckFrame(int64_t frame, int64_t frameCount);

std::string WriteReplay(const TReplay& replay);
// Throws TDataError naming `fileName` and the line for anything malformed.
TReplay ParseReplay(std::string_view text, const std::string& fileName);

// FNV-1a 64 and size of a file; throws TDataError when it cannot be read.
void HashFile(const std::string& path, uint64_t& hash, uint64_t& size);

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
// checksum must match: a changed level is reported, not run.
TVerifyResult VerifyReplay(const TReplay& replay, const TSimOptions& options);

// splitmix64: the generator of the bot and the soak, apart from the game's own.
class TSplitMix {
 public:
  explicit TSplitMix(uint64_t seed) : State(seed) {}
  uint64_t Next() {
    uint64_t z = (State += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1 (n > 0).
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }
  bool Percent(uint32_t p) { return Below(100) < p; }

 private:
  uint64_t State;
};

}  // namespace zv::sim
