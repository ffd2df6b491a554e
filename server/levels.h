#pragma once
// The levels replays are checked on: a folder given with --levels, or the level files
// and background packs built into the server (those the game ships), written at start
// into a private folder of their own, since the game reads its levels from files.
#include <string>
#include <string_view>
#include <vector>

namespace zv {
class TFileOps;
}

namespace zv::server {

struct TBuiltInFile {
  const char* Name;
  std::string_view Bytes;
};
// Generated at build time from the game's data folder.
const std::vector<TBuiltInFile>& BuiltInLevels();

// A new folder of its own under the system's temporary folder, removed with all it
// holds when this goes (however the owner's constructor ends).
class TTempFolder {
 public:
  TTempFolder() = default;
  // "<tmp>/<prefix>.XXXXXX"; throws std::runtime_error when it cannot be made.
  explicit TTempFolder(const std::string& prefix);
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  TTempFolder(TTempFolder&& o) noexcept : Dir(std::move(o.Dir)) { o.Dir.clear(); }
  TTempFolder& operator=(TTempFolder&& o) noexcept;
  // The folder, ending in '/'; "" for none.
  const std::string& Path() const { return Dir; }

 private:
  std::string Dir;
};

// Removes every TTempFolder still there, for a process about to end without running
// destructors (std::_Exit on a second SIGTERM or a drain overrun).
void RemoveTempFoldersNow();

class TLevelFolder {
 public:
  // `dir` empty: the built-in levels, in a new private folder removed again by the
  // destructor (or when the constructor fails part way). Throws std::runtime_error
  // when the folder has no level 1 or the files cannot be written. `ops`: the file
  // system the built-in levels are written through (tests make it fail).
  explicit TLevelFolder(const std::string& dir, TFileOps* ops = nullptr);
  TLevelFolder(const TLevelFolder&) = delete;
  TLevelFolder& operator=(const TLevelFolder&) = delete;
  // The folder, ending in '/'.
  const std::string& Path() const { return Dir; }
  // An empty folder for the game's own files (it finds no continue file there).
  const std::string& Home() const { return HomeDir.Path(); }

 private:
  TTempFolder Owned;  // the built-in levels' folder, when they are used
  TTempFolder HomeDir;
  std::string Dir;
};

}  // namespace zv::server
