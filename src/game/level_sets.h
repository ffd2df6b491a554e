#pragma once
// Level sets: a folder of L01.lvl, L02.lvl, ... played in order, with a small text
// file, set.txt, naming the set and its author ("name = ...", "author = ..."). The
// player's sets live in the levels/ folder beside the scores; a set keeps its own top
// ten (scores.sav) and continue file (save.lvl) in its folder, so the campaign's stay
// the campaign's. A set is shared as the folder itself, or as one zip archive of it
// (game/set_archive.h). The sets shipped with the game
// lie in DATA/sets/ (which may be read-only): theirs are kept in the player's folder.
#include <string>
#include <vector>

namespace zv {

struct TLevelSet {
  std::string Dir;     // ending in '/'; the DATA folder for the campaign
  std::string Name;
  std::string Author;
  bool Campaign = false;
};

constexpr const char* kSetInfoFile = "set.txt";
// The shipped sets' folder below DATA, and below the player's folder the one that
// keeps their tables, continue files and games (NAME/ for the set in DATA/sets/NAME/).
constexpr const char* kShippedSetsFolder = "sets/";

// The set in `dir` (its name from set.txt, else the folder's name). Throws TDataError
// naming the folder when it holds no L01.lvl.
TLevelSet ReadLevelSet(const std::string& dir);
// The name and author a set.txt's text gives ("name = ...", "author = ..."); the name
// is `folderName` when the text names none.
TLevelSet ParseSetInfo(const std::string& text, const std::string& folderName);
// The sets below `root` (each folder with an L01.lvl), by name; damaged ones are left out.
std::vector<TLevelSet> FindLevelSets(const std::string& root);
// Where the set keeps its table, continue file and games: the player's folder for the
// campaign, sets/NAME/ in it for a set shipped in `dataDir`/sets/NAME/, else the set's
// own folder. Every folder given ends in '/'.
std::string LevelSetHome(const TLevelSet& set, const std::string& playerHome, const std::string& dataDir);
// The hidden folders beside the set in `dir` that a replace of it uses: the new set
// being put together, and the old one once it has stepped aside.
struct TReplaceFolders {
  std::string Staging, Old;
};
TReplaceFolders ReplaceFoldersOf(const std::string& dir);
// Finishes a replace of the set in `dir` that was cut off between its two renames (the
// set's folder gone, its old copy beside it): the new set, whole by then, takes the
// folder, else the old one steps back. Does nothing when the set's folder is there.
void FinishInterruptedReplace(const std::string& dir);
// Writes set.txt atomically. Throws TWriteError.
void WriteSetInfo(const std::string& dir, const std::string& name, const std::string& author);

}  // namespace zv
