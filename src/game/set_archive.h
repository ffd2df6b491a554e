#pragma once
// A level set as one file, to share it: a zip archive of the set's folder (its
// set.txt and its L01.lvl, L02.lvl, ...), the files stored whole under the folder's
// name, so that any unzip tool gives back the folder as the game keeps it. Reading
// takes what other zip tools write too (stored or deflated files, with or without the
// one folder around them) and checks every level with the game's own reader before
// anything is written. docs/formats.md describes the file.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zv {

class TFileOps;

// The most a set's archive may be, and hold.
constexpr size_t kMaxSetArchiveBytes = size_t{64} * 1024 * 1024;
constexpr size_t kMaxSetLevels = 200;

struct TSetArchive {
  std::string Folder;  // the folder the set goes into: the archive's folder, else its name
  std::string Name, Author;
  // set.txt (when the archive has one) and the levels, in the order of their numbers.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> Files;
  size_t Levels() const;
};

// The set in `dir` as a zip archive: set.txt and every LNN.lvl in the folder, under the
// folder's name. Throws TDataError naming a file that cannot be read, and when the
// folder holds no L01.lvl.
std::vector<uint8_t> ExportLevelSet(const std::string& dir);
// The archive `fileName` (its name as the player gave it). Every level is read as the
// game reads it and must carry the number its name gives; L01.lvl must be there.
// Files other than set.txt and the levels are left out. Throws TDataError naming the
// archive, and the file inside it, that is at fault.
TSetArchive ReadSetArchive(std::span<const uint8_t> bytes, const std::string& fileName);
// A folder name made of the characters every file system and the browser's storage
// keep (letters, digits, space, '.', '_', '-'), never empty nor starting with '.'.
std::string SafeFolderName(const std::string& wanted);
// Writes the set into `dir` whole or not at all: the new levels go into a hidden folder
// beside it, the set's own files (its top ten, its saved game, its kept games) move
// over, and the folder is swapped in; the old set's levels are gone, none left over.
// On any failure the old set stays as it was and the new folder is removed. Throws
// TWriteError. `ops`: the file system calls (nullptr: the real one).
void InstallLevelSet(const TSetArchive& set, const std::string& dir, TFileOps* ops = nullptr);

}  // namespace zv
