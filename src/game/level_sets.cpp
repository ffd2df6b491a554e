#include "game/level_sets.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/errors.h"
#include "platform/files.h"

namespace zv {

namespace {

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

}  // namespace

TLevelSet ParseSetInfo(const std::string& text, const std::string& folderName) {
  TLevelSet set;
  set.Name = folderName;
  // A few short lines at most; anything else in the file is no concern of the game.
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1)).substr(0, 60);
    if (key == "name" && !value.empty()) set.Name = value;
    if (key == "author") set.Author = value;
  }
  return set;
}

TLevelSet ReadLevelSet(const std::string& folder) {
  const std::string dir = WithSlash(folder);
  if (!FileExists(dir + "L01.lvl")) throw TDataError(dir, "no level set here (it has no L01.lvl)");
  std::string text;
  if (FileExists(dir + kSetInfoFile)) {
    const std::vector<uint8_t> bytes = ReadWholeFile(dir + kSetInfoFile, 4096);
    text.assign(bytes.begin(), bytes.end());
  }
  TLevelSet set = ParseSetInfo(text, std::filesystem::path(dir).parent_path().filename().string());
  set.Dir = dir;
  return set;
}

TReplaceFolders ReplaceFoldersOf(const std::string& dir) {
  const std::filesystem::path setPath = std::filesystem::path(WithSlash(dir)).parent_path();
  const std::filesystem::path besides = setPath.parent_path();
  const std::string name = setPath.filename().string();
  return {(besides / ("." + name + ".import")).string(), (besides / ("." + name + ".old")).string()};
}

void FinishInterruptedReplace(const std::string& dir) {
  const std::string setFolder = std::filesystem::path(WithSlash(dir)).parent_path().string();
  const TReplaceFolders f = ReplaceFoldersOf(dir);
  if (FolderExists(setFolder) || !FolderExists(f.Old)) return;
  // The old copy steps aside only once the new set is whole (levels, and the table,
  // continue file and games moved across), so the new one wins where it is there.
  if (FolderExists(f.Staging) && std::rename(f.Staging.c_str(), setFolder.c_str()) == 0) return;
  std::rename(f.Old.c_str(), setFolder.c_str());
}

std::vector<TLevelSet> FindLevelSets(const std::string& root) {
  std::vector<TLevelSet> sets;
  std::error_code ec;
  // A set whose replace was cut off shows again, finished.
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 5 && name.starts_with('.') && name.ends_with(".old"))
      FinishInterruptedReplace((entry.path().parent_path() / name.substr(1, name.size() - 5)).string());
  }
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
    // Hidden folders are no sets: an import being put together is one.
    if (!entry.is_directory(ec) || entry.path().filename().string().starts_with('.')) continue;
    try {
      sets.push_back(ReadLevelSet(entry.path().string()));
    } catch (const TDataError&) {
      // A folder that is no set (yet): the editor's set before its first level.
    }
  }
  std::sort(sets.begin(), sets.end(), [](const TLevelSet& a, const TLevelSet& b) { return a.Name < b.Name; });
  return sets;
}

std::string LevelSetHome(const TLevelSet& set, const std::string& playerHome, const std::string& dataDir) {
  if (set.Campaign) return playerHome;
  namespace fs = std::filesystem;
  // The same folder however it was named (--levels takes any path to it).
  auto folder = [](const std::string& s) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(s), ec);
    if (ec) p = fs::path(s).lexically_normal();
    return p.has_filename() ? p : p.parent_path();
  };
  const fs::path dir = folder(set.Dir);
  if (dir.has_parent_path() && dir.parent_path() == folder(WithSlash(dataDir) + kShippedSetsFolder))
    return playerHome + kShippedSetsFolder + dir.filename().string() + "/";
  return set.Dir;
}

void WriteSetInfo(const std::string& dir, const std::string& name, const std::string& author) {
  const std::string text = "name = " + name + "\nauthor = " + author + "\n";
  WriteFileAtomic(WithSlash(dir) + kSetInfoFile, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace zv
