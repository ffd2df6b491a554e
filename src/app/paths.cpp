/*
 * Decides where the game's files live and creates the save folder. ChooseGamePaths works only from
 * the facts passed in and the isDir test, and takes the save folder of an installed game from
 * SaveFolder. IsDirectory and MakeSaveFolder touch the real disk and report trouble through their
 * results.
 */
#include "app/paths.h"

#include <filesystem>
#include <vector>
#include <system_error>

namespace zv {

namespace {
namespace fs = std::filesystem;

// An empty string stays empty: adding a slash would turn "no folder" into the root.
std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// "/usr/bin/../share/zelvorn/DATA" becomes "/usr/share/zelvorn/DATA/", so that messages
// name the folder plainly.
std::string Normal(const std::string& path) { return WithSlash(fs::path(path).lexically_normal().string()); }

bool Usable(const std::optional<std::string>& v) { return v && !v->empty() && v->front() == '/'; }
}  // namespace

std::string SaveFolder(const TPathFacts& facts) {
  // Relative values are invalid by the XDG rules and are ignored.
  if (Usable(facts.XdgDataHome)) return Normal(*facts.XdgDataHome + "/zelvorn");
  // With XdgDataHome "data" (relative) and Home "/home/user" the result is
  // "/home/user/.local/share/zelvorn/".
  if (Usable(facts.Home)) return Normal(*facts.Home + "/.local/share/zelvorn");
  if (Usable(facts.AccountHome)) return Normal(*facts.AccountHome + "/.local/share/zelvorn");
  // ChooseGamePaths takes the empty result as its cue to fall back to "./" with a warning.
  return "";
}

TPathChoice ChooseGamePaths(const TPathFacts& facts, const std::function<bool(const std::string&)>& isDir) {
  TPathChoice c;
  const std::string program = WithSlash(facts.ProgramDir.empty() ? std::string("./") : facts.ProgramDir);
  const std::string beside = program + "DATA/";
  std::string installed;
  // When DATA is beside the program, installed stays empty, and that alone selects the portable
  // branch below.
  if (!isDir(beside)) {
    if (!facts.DataFromProgram.empty() && isDir(Normal(program + facts.DataFromProgram)))
      installed = Normal(program + facts.DataFromProgram);
    else if (!facts.InstalledData.empty() && isDir(Normal(facts.InstalledData)))
      installed = Normal(facts.InstalledData);
  }
  if (installed.empty()) {
    // Portable (or nothing found: the missing DATA beside the program is then named).
    c.Paths = {beside, program};
    return c;
  }
  c.Installed = true;
  c.Paths.DataDir = installed;
  c.Paths.HomeDir = SaveFolder(facts);
  if (c.Paths.HomeDir.empty()) {
    c.Paths.HomeDir = "./";
    c.Warning = "no home folder is known (HOME is not set): save.lvl and scores.sav are kept in the current folder";
  }
  return c;
}

bool IsDirectory(const std::string& path) {
  // The error_code overload does not throw on a file system error; such a path counts as no
  // folder.
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string MakeSaveFolder(const std::string& dir) {
  std::error_code ec;
  fs::path p = fs::path(dir).lexically_normal();
  // A path ending in '/' has an empty file name; its parent is the same folder without the slash.
  // Otherwise the walk below would list that folder twice.
  if (p.has_filename() == false) p = p.parent_path();
  // Returning here leaves the rights of an existing folder as they are.
  if (fs::is_directory(p, ec)) return "";
  // Create from the outermost missing folder inward, so each new one gets its rights.
  std::vector<fs::path> missing;
  for (fs::path q = p; !q.empty() && !fs::exists(q, ec); q = q.parent_path()) {
    missing.push_back(q);
    // The root is its own parent, so without this the walk could go on forever.
    if (q == q.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // create_directory also returns false, with no error, when the folder already exists; only a
    // set ec is a failure.
    if (!fs::create_directory(*it, ec) && ec) return "cannot create the folder " + it->string() + ": " + ec.message();
    fs::permissions(*it, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  // Catches a plain file at p: it exists, so the walk collected nothing to create.
  if (!fs::is_directory(p, ec)) return "cannot create the folder " + p.string() + ": it is not a folder";
  return "";
}

}  // namespace zv
