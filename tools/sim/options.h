#pragma once
// Command line of zelvorn-sim. Parsing is kept apart from running so tests can check it.
#include <cstdint>
#include <string>
#include <vector>

namespace zv::sim {

// Frames a --tune game may last when --frames is not given: 20 minutes of play.
constexpr int64_t kTuneFrames = 36000;

struct TFrameFile {
  int64_t Frame = 0;
  std::string Path;
};

struct TCellRef {
  int32_t Row = 0;
  int32_t Col = 0;
};

struct TCommandLine {
  std::string DataDir;   // as given, or the default
  std::string HomeDir = ".";
  int64_t Frames = -1;   // -1: enough for the script and every --shot/--draws
  std::string InputFile;
  int32_t Lag = 1;
  int32_t PlayLevel = 0;  // 0: start as the real program does
  std::string EditFile;   // --edit: the level editor on this file, or "new"
  bool NoSoundDevice = false;
  bool KeepReplays = false;
  std::string StateFile;
  std::string TraceFile;
  std::vector<TFrameFile> Shots;
  std::vector<TFrameFile> Draws;
  std::vector<TCellRef> Cells;
  std::string RecordFile;  // --record: write the run as a replay
  std::string VerifyFile;  // --verify: run a replay and compare its checkpoints
  std::string LevelDir;    // --levels: the level set a verified replay was recorded on ("": DATA's levels)
  std::string GameFile;    // --record-game: a whole game from New game, written as a game's replay
  int64_t GameLevels = 0;  // --game-levels: stop at the summary after this many levels (0: the whole game)
  bool HasBot = false;     // --bot SEED: the scripted player makes the input
  uint64_t BotSeed = 0;
  bool HasSoak = false;    // --soak SEED: random input, with a memory check
  uint64_t SoakSeed = 0;
  std::string ResultServer;  // --result-server: base address of the result server
  bool HasTune = false;    // --tune SEED: the level-tuning player plays one game of the level
  uint64_t TuneSeed = 0;
  bool HasScramble = false;
  std::string ScrambleText;
  bool Help = false;
};

struct TCommandLineResult {
  TCommandLine Line;
  std::string Error;  // empty when the command line is good
};

TCommandLineResult ParseCommandLine(const std::vector<std::string>& args, const std::string& defaultDataDir);
std::string HelpText(const std::string& defaultDataDir);

}  // namespace zv::sim
