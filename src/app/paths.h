#pragma once
// Where the game's files live. A build tree or a portable copy keeps everything beside
// the program: DATA/, save.lvl and scores.sav. An installed game reads its DATA from
// the installed data folder, and keeps save.lvl and scores.sav in the player's data
// folder ($XDG_DATA_HOME/zelvorn/, by default ~/.local/share/zelvorn/), because the
// folder of an installed program is not writable and every score written there would
// be lost. The rule is a pure function of the facts the caller gathers.
#include <functional>
#include <optional>
#include <string>

#include "game/game.h"

namespace zv {

struct TPathFacts {
  std::string ProgramDir;       // the folder of the program file, ending in '/'
  std::string DataFromProgram;  // the installed DATA folder relative to the installed program's folder ("" = none)
  std::string InstalledData;    // the installed DATA folder as built, absolute ("" = none)
  std::optional<std::string> XdgDataHome, Home;  // environment variables (nullopt = not set)
  std::optional<std::string> AccountHome;        // the home folder of the user's account, for when HOME is not set
};

struct TPathChoice {
  TGamePaths Paths;     // DataDir and HomeDir, each ending in '/'
  bool Installed = false;
  std::string Warning;  // "" or why the files are kept somewhere unusual
};

// isDir tells whether a folder exists. A DATA folder beside the program always means
// a portable copy; otherwise the installed DATA folder, found relative to the program
// (so that an install into any prefix works) or where it was built to go.
TPathChoice ChooseGamePaths(const TPathFacts& facts, const std::function<bool(const std::string&)>& isDir);

// The player's folder for the game's own files: $XDG_DATA_HOME/zelvorn/ when that is
// an absolute path, else $HOME/.local/share/zelvorn/, else the account's home; "" when
// none is known.
std::string SaveFolder(const TPathFacts& facts);

// Whether a folder exists (the isDir of a real run).
bool IsDirectory(const std::string& path);

// Creates the folder and any missing parents (new ones readable by the player only,
// as the XDG rules ask). Returns "" or the reason it failed.
std::string MakeSaveFolder(const std::string& dir);

}  // namespace zv
