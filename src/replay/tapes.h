#pragma once
// Every game recorded and kept: the main window tells the tapes when a game begins,
// after each play frame, when it ends and when its player's name is entered; the
// finished game goes to the shelf (replays/ in the saves folder).
#include <span>
#include <string>

#include "replay/player.h"
#include "replay/shelf.h"

namespace zv {

class TGameTapes {
 public:
  // keep: finished games are written to the shelf (the runner keeps them only when asked).
  TGameTapes(const std::string& saveFolder, bool keep);

  // A game begins (a game still being recorded ends first, abandoned).
  std::string Begin(const TGame& game, bool fromContinue, const std::string& playerName,
                    std::span<const TRankedGame> top);
  // After each play frame; "" or, once, why the game stopped being recorded, for the player.
  std::string Frame(const TGame& game, const TInput& input, int32_t lag) {
    return Recorder.Frame(game, input, lag) ? std::string() : Recorder.Problem();
  }
  // The last frame's checkpoint, before anything after the frames changes the game.
  void Seal(const TGame& game) { Recorder.Seal(game); }
  bool Recording() const { return Recorder.Recording(); }
  // The game ended; it is kept. Returns "" or what went wrong, for the player.
  std::string End(const TGame& game, TGameEnding ending, const std::string& playerName, std::span<const TRankedGame> top);
  // The score of the last game was entered under `name`: its kept file says so.
  std::string Named(const std::string& name, int32_t score, std::span<const TRankedGame> top);

  const TReplay& LastGame() const { return Last; }
  const std::string& LastPath() const { return LastFile; }
  TReplayShelf& Shelf() { return Kept; }
  // Games are kept beside the table they rank in: a level set's in its own folder.
  void UseSaveFolder(const std::string& saveFolder) { Kept = TReplayShelf(saveFolder + "replays/"); }
  bool Keeping() const { return Keep; }
  void SetKeeping(bool keep) { Keep = keep; }

 private:
  TGameRecorder Recorder;
  TReplayShelf Kept;
  bool Keep;
  TReplay Last;
  std::string LastFile;
};

}  // namespace zv
