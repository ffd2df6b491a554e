#pragma once
// Level sets: a folder of L01.lvl, L02.lvl, ... played in order, with a small text
// file, set.txt, naming the set and its author ("name = ...", "author = ..."). The
// player's sets live in the levels/ folder beside the scores; a set keeps its own top
// ten (scores.sav) and continue file (save.lvl) in its folder, so the campaign's stay
// the campaign's. A set is shared as the folder itself, or as one zip archive of it
// (game/set_archive.h).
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

// The set in `dir` (its name from set.txt, else the folder's name). Throws TDataError
// naming the folder when it holds no L01.lvl.
TLevelSet ReadLevelSet(const std::string& dir);
// The name and author a set.txt's text gives ("name = ...", "author = ..."); the name
// is `folderName` when the text names none.
TLevelSet ParseSetInfo(const std::string& text, const std::string& folderName);
// The sets below `root` (each folder with an L01.lvl), by name; damaged ones are left out.
std::vector<TLevelSet> FindLevelSets(const std::string& root);
// Writes set.txt atomically. Throws TWriteError.
void WriteSetInfo(const std::string& dir, const std::string& name, const std::string& author);

}  // namespace zv
