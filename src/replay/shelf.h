#pragma once
// The kept games: replays/ in the saves folder holds the last kKeptGames games and the
// game of every entry of the top ten while the entry stays there. The link from an
// entry to its game is the game's player name and final score, so it survives the
// table's merge between two copies of the game sharing the folder (each writes its own
// games there). Files are NNNNNN.replay, numbered in the order they were kept, and
// written atomically; a damaged one is moved aside (.bad) and told once.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "replay/format.h"

namespace zv {

constexpr size_t kKeptGames = 20;

// An entry of the top ten as the shelf links it: name and score.
struct TRankedGame {
  std::string Name;
  int32_t Score = 0;
};

struct TKeptReplay {
  std::string Path;
  int64_t Number = 0;
  std::string Player;
  int32_t Score = 0;
  TGameEnding Ending = TGameEnding::Abandoned;
  int64_t Frames = 0;
};

class TReplayShelf {
 public:
  explicit TReplayShelf(std::string folder);  // with or without the trailing '/'
  const std::string& Folder() const { return Dir; }

  // Writes `replay` as the next kept game and lets go of the games no longer kept.
  // Returns its path. Throws TWriteError when it cannot be written.
  std::string Keep(const TReplay& replay, std::span<const TRankedGame> top);
  // Writes a kept game again (its player's name was entered after it ended).
  void Rewrite(const std::string& path, const TReplay& replay);
  // Removes the games that are neither among the last kKeptGames nor an entry's.
  void Prune(std::span<const TRankedGame> top);
  // The kept games, oldest first. A damaged file is moved aside; what happened is
  // added to `notes` (one line each).
  std::vector<TKeptReplay> List(std::vector<std::string>* notes = nullptr);
  // Lets go of the oldest kept game that is no entry's (the storage is full); returns
  // its path, "" when every game left is an entry's.
  std::string LetGoOfOldest(std::span<const TRankedGame> top);
  // The kept game of the entry (name and score), "" when there is none. Damaged files
  // are moved aside and told in `notes`, as List does.
  std::string FindFor(const TRankedGame& entry, std::vector<std::string>* notes = nullptr);

 private:
  std::string Dir;
  // What was read of each file already (the folder is listed afresh each time, since
  // another copy may have kept games meanwhile).
  std::vector<TKeptReplay> Known;
};

}  // namespace zv
