#pragma once
// Recording a whole game and playing it again through the game library alone (no
// window, no SDL): the main window records every game, the watcher and the title demo
// show one, the runner and the result server check one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/input.h"
#include "replay/format.h"

namespace zv {

// The game's version as replays carry it.
const char* GameVersion();
// The keys of the frame the input table holds (its snapshot), as replay bits.
uint8_t ReplayKeysOf(const TInput& input);

// Items kept in blocks of a fixed room: when one is full the next is made, so what is
// kept is never copied while more comes, and only one block in so many items allocates.
template <class T>
class TBlockList {
 public:
  explicit TBlockList(size_t room) : Room(room) {}
  void Clear() {
    Blocks.clear();
    Count = 0;
  }
  // Makes the next block now, when the last is full or there is none.
  void Ready() {
    if (Blocks.empty() || Blocks.back().size() == Room) {
      Blocks.emplace_back();
      Blocks.back().reserve(Room);
    }
  }
  void PushBack(const T& item) {
    Ready();
    Blocks.back().push_back(item);
    ++Count;
  }
  size_t Size() const { return Count; }
  bool Empty() const { return Count == 0; }
  const T& Back() const { return Blocks.back().back(); }
  // Everything kept, in order, as one list; the blocks are let go.
  std::vector<T> Take() {
    std::vector<T> all;
    all.reserve(Count);
    for (const std::vector<T>& b : Blocks) all.insert(all.end(), b.begin(), b.end());
    Clear();
    return all;
  }

 private:
  size_t Room;
  std::vector<std::vector<T>> Blocks;
  size_t Count = 0;
};

// Records the game in progress: the main window calls Begin when a game starts, Frame
// after each play frame's think and draw, and Finish when the game ends. Memory is
// made ready at Begin and then once in so many frames; each level's file is named by
// the mark the game took as it loaded the level, so a frame reads no file.
class TGameRecorder {
 public:
  TGameRecorder();
  // A new game, or (fromContinue) the game just continued from the continue file.
  void Begin(const TGame& game, bool fromContinue);
  bool Recording() const { return Active; }
  // False when the recording stopped at this frame: the level begun was read from no
  // level file, so no replay could be checked; Problem() says so.
  bool Frame(const TGame& game, const TInput& input, int32_t lag);
  const std::string& Problem() const { return Stopped; }
  // The checkpoint of the last frame played, from the state that frame left (Finish
  // adds it otherwise): game over banks the level's counts after the last frame, and a
  // replay played again compares that frame before banking.
  void Seal(const TGame& game);
  // The game ended; the replay holds its frames (none when no play frame ran) and result.
  TReplay Finish(const TGame& game, TGameEnding ending, const std::string& playerName);
  // Play frames recorded in the current game.
  int64_t FrameCount() const { return static_cast<int64_t>(Frames.Size()); }

  // Frames made ready at a time: ten minutes of play.
  static constexpr size_t kReserveFrames = 18000;

 private:
  TReplay Replay;  // the header and the levels; frames and checks are kept below until Finish
  TBlockList<TReplayFrame> Frames;
  TBlockList<TReplayCheck> Checks;
  bool Active = false;
  std::string Stopped;
};

// Plays a whole game's replay (version 2) on a game object of its own, with its own
// input table, over the components it is given (the surface and picture lists it draws
// with; no sound device for silence). Nothing is written: no continue file, no scores.
class TReplayPlayer {
 public:
  TReplayPlayer(const TGameComponents& components, const TGamePaths& paths, TReplay replay);
  ~TReplayPlayer();
  TReplayPlayer(const TReplayPlayer&) = delete;
  TReplayPlayer& operator=(const TReplayPlayer&) = delete;

  // Why the replay cannot be played here (another version, other levels), one line;
  // empty when it can.
  const std::string& Problem() const { return Why; }
  // Plays the next frame (drawing it with `render`) and compares its checkpoint. False
  // when nothing was played: the end was reached, or the replay diverged or cannot be played.
  bool Step(bool render);
  bool AtEnd() const { return Next >= static_cast<int64_t>(Tape.Frames.size()); }
  // The game diverged from the recording, or its end does not give the recorded result.
  bool Failed() const { return !Failure.empty(); }
  const std::string& FailureMessage() const { return Failure; }
  int64_t FramesRun() const { return Next; }
  int64_t FrameCount() const { return static_cast<int64_t>(Tape.Frames.size()); }
  // Seconds of play shown so far (the lag counts of the frames run, 33 ms each).
  int64_t PlayMilliseconds() const { return LagSum * 33; }
  const TReplay& Replay() const { return Tape; }
  TGame& Game() { return *Play; }
  const TGame& Game() const { return *Play; }

 private:
  void Fail(const std::string& why);
  void CheckResult();

  TReplay Tape;
  TInput Input;
  std::unique_ptr<TGame> Play;
  std::string Why;
  std::string Failure;
  int64_t Next = 0;
  size_t NextLevel = 0;
  size_t NextCheck = 0;
  int64_t LagSum = 0;
};

struct TReplayCheckResult {
  bool Ok = false;
  std::string Message;  // "ok: ..." or what differs, one line;
  int64_t FramesRun = 0;
  int32_t FinalScore = 0;  // what the game gave
};

// Plays a whole game's replay to its end without drawing: every checkpoint and the
// recorded ending and score must come out of the input (the runner's --verify and the
// result server's proof).
TReplayCheckResult CheckGameReplay(const TReplay& replay, const TGameComponents& components, const TGamePaths& paths);

}  // namespace zv
