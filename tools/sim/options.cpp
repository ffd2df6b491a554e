#include "sim/options.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "game/types.h"
#include "sim/script.h"
#include "web/result.h"

namespace zv::sim {

namespace {

bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
  int64_t v = 0;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, v);
  if (s.empty() || ec != std::errc() || ptr != end || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseFrameFile(const std::string& s, TFrameFile& out) {
  const size_t colon = s.find(':');
  if (colon == std::string::npos || colon + 1 >= s.size()) return false;
  if (!ParseInt(s.substr(0, colon), 0, kMaxScriptFrame, out.Frame)) return false;
  out.Path = s.substr(colon + 1);
  return true;
}

}  // namespace

namespace {

// What the parse has found so far.
struct TParsed {
  TCommandLine& Line;
  bool FramesGiven = false;
};

// How an option takes its value: `value` is the value given (options with none get
// ""); returns an error message, empty when the value is good.
using TApply = std::string (*)(TParsed& p, const std::string& opt, const std::string& value);

struct TOption {
  const char* Name;
  const char* Value;  // the value's name in the help; nullptr: a flag, which takes none
  // The help's lines: the first follows the option, each "\n" starts another line under
  // it; "{data}" stands for the default DATA folder.
  const char* Help;
  TApply Apply;
};

std::string NonEmpty(std::string& field, const std::string& opt, const std::string& value) {
  if (value.empty()) return opt + " needs a non-empty value";
  field = value;
  return "";
}

std::string Seed(bool& has, uint64_t& seed, const std::string& opt, const std::string& value) {
  int64_t n = 0;
  if (!ParseInt(value, 0, INT64_MAX, n)) return opt + " needs a seed from 0, not '" + value + "'";
  has = true;
  seed = static_cast<uint64_t>(n);
  return "";
}

std::string FrameFile(std::vector<TFrameFile>& list, const std::string& opt, const std::string& value) {
  TFrameFile ff;
  if (!ParseFrameFile(value, ff)) return opt + " needs FRAME:FILE with a frame number from 0, not '" + value + "'";
  list.push_back(std::move(ff));
  return "";
}

// Every option, in the order the help lists them.
const TOption kOptions[] = {
    {"--data", "DIR", "the DATA folder with levels and picture packs\n(default: {data})",
     [](TParsed& p, const std::string& o, const std::string& v) { return NonEmpty(p.Line.DataDir, o, v); }},
    {"--home", "DIR",
     "the folder that stands for \"beside the program\": save.lvl and\nscores.sav are read and written there (default: "
     "the current one)",
     [](TParsed& p, const std::string& o, const std::string& v) { return NonEmpty(p.Line.HomeDir, o, v); }},
    {"--frames", "N",
     "frames to run (default: up to the last frame the script, --shot\nor --draws names, at least 1). The run ends "
     "early when the game\ncloses (Quit in the main menu).",
     [](TParsed& p, const std::string&, const std::string& v) -> std::string {
       int64_t n = 0;
       if (!ParseInt(v, 0, kMaxScriptFrame, n)) return "--frames needs a count from 0 to 2147483647, not '" + v + "'";
       p.Line.Frames = n;
       p.FramesGiven = true;
       return "";
     }},
    {"--input", "FILE", "the input script (below)",
     [](TParsed& p, const std::string& o, const std::string& v) { return NonEmpty(p.Line.InputFile, o, v); }},
    {"--lag", "N",
     "lag count of every frame, 1-1000 (default 1); \"F lag N\" in the\nscript overrides it for one frame",
     [](TParsed& p, const std::string&, const std::string& v) -> std::string {
       int64_t n = 0;
       if (!ParseInt(v, 1, kMaxLag, n)) return "--lag needs a count from 1 to 1000, not '" + v + "'";
       p.Line.Lag = static_cast<int32_t>(n);
       return "";
     }},
    {"--play", "LEVEL",
     "skip the menus: a new game, then level LEVEL when it is not 1,\nin play mode. Without it the program starts as "
     "the real one\ndoes: intro first.",
     [](TParsed& p, const std::string&, const std::string& v) -> std::string {
       int64_t n = 0;
       if (!ParseInt(v, 1, 0x7FFFFFFF, n)) return "--play needs a level number of 1 or more, not '" + v + "'";
       p.Line.PlayLevel = static_cast<int32_t>(n);
       return "";
     }},
    {"--edit", "FILE|new",
     "start in the level editor on a level file, or on a new level;\nit saves into HOME's levels/ folder as the game's does",
     [](TParsed& p, const std::string&, const std::string& v) {
       p.Line.EditFile = v;
       return std::string();
     }},
    {"--no-sound-device", nullptr,
     "run as on a machine without audio: the sound device fails to\nstart, so sound stays off",
     [](TParsed& p, const std::string&, const std::string&) {
       p.Line.NoSoundDevice = true;
       return std::string();
     }},
    {"--keep-replays", nullptr,
     "keep every finished game in HOME/replays/ as the game does\n(--verify also checks a whole game's replay, "
     "version 2)",
     [](TParsed& p, const std::string&, const std::string&) {
       p.Line.KeepReplays = true;
       return std::string();
     }},
    {"--state", "FILE", "JSON of the whole state after the last frame",
     [](TParsed& p, const std::string& o, const std::string& v) { return NonEmpty(p.Line.StateFile, o, v); }},
    {"--trace", "FILE", "one compact JSON line per frame",
     [](TParsed& p, const std::string& o, const std::string& v) { return NonEmpty(p.Line.TraceFile, o, v); }},
    {"--shot", "F:FILE.png",
     "the screen after frame F as a PNG, with an open top-ten or name\nwindow drawn over it as the player sees it "
     "(repeatable)",
     [](TParsed& p, const std::string& o, const std::string& v) { return FrameFile(p.Line.Shots, o, v); }},
    {"--draws", "F:FILE",
     "every drawing operation of frame F, one JSON line each\n(repeatable):\n"
     "  {\"op\":\"draw\",\"list\":\"ilS\",\"item\":3,\"pattern\":0,\"x\":96,\"y\":56}\n"
     "  {\"op\":\"alpha\",\"list\":\"ilP\",\"item\":0,\"pattern\":1,\"rect\":[l,t,r,b],\"alpha\":128}\n"
     "  {\"op\":\"clear\"}",
     [](TParsed& p, const std::string& o, const std::string& v) { return FrameFile(p.Line.Draws, o, v); }},
    {"--cell", "R,C", "add the cell at row R (0-100), column C (0-140) to the state's\n\"Cells\" (repeatable)",
     [](TParsed& p, const std::string&, const std::string& v) -> std::string {
       const size_t comma = v.find(',');
       int64_t row = 0, col = 0;
       if (comma == std::string::npos || !ParseInt(v.substr(0, comma), 0, kLevelRows - 1, row) ||
           !ParseInt(v.substr(comma + 1), 0, kLevelCols - 1, col))
         return "--cell needs ROW,COL with row 0-100 and column 0-140, not '" + v + "'";
       p.Line.Cells.push_back({static_cast<int32_t>(row), static_cast<int32_t>(col)});
       return "";
     }},
    {"--result-server", "URL",
     "the result server's base address (http:// or https://), as\nthe game's --result-server; the addresses F2 and "
     "the games page\nwould open are in the state's \"Urls\"",
     [](TParsed& p, const std::string&, const std::string& v) {
       std::string error;
       p.Line.ResultServer = NormaliseResultServer(v, &error);
       return error;
     }},
    {"--scramble", "TEXT",
     "print the scrambled form of a result record (TEXT in UTF-8, taken\nto the game's 8-bit character set first, as "
     "the game holds names)\nand exit; e.g. --scramble \"$(printf '120\\t0\\tAnn\\tzel\\texe')\"",
     [](TParsed& p, const std::string&, const std::string& v) {
       p.Line.HasScramble = true;
       p.Line.ScrambleText = v;
       return std::string();
     }},
    {"--bot", "SEED",
     "the input comes from the scripted player (seeded with SEED),\nwhich walks to keys and dots, fires at monsters in "
     "line and\nbombs breakable walls; needs --play and --frames. When play\nmode ends (game over, level done) the "
     "level starts anew.",
     [](TParsed& p, const std::string& o, const std::string& v) { return Seed(p.Line.HasBot, p.Line.BotSeed, o, v); }},
    {"--soak", "SEED",
     "the input is random play keys held for random spans, with a lag\nof 2 or 3 now and then; the run checks that "
     "the memory in use\ndoes not grow after a warm-up (exit status 4 if it does) and\nthat the game reports no error. "
     "Needs --play and --frames.",
     [](TParsed& p, const std::string& o, const std::string& v) { return Seed(p.Line.HasSoak, p.Line.SoakSeed, o, v); }},
    {"--tune", "SEED",
     "the level-tuning player (seeded with SEED) plays one game of\nthe level from a new game (5 lives) until the level "
     "is done,\nthe game is over or --frames (default 36000, 20 minutes) run\nout, and prints one JSON line: done, "
     "frames, lives lost, and\neach death's screen, cell and cause. Needs --play.",
     [](TParsed& p, const std::string& o, const std::string& v) { return Seed(p.Line.HasTune, p.Line.TuneSeed, o, v); }},
    {"--record", "FILE",
     "write the run (--bot, by default seed 1, --soak or --tune) as a replay:\nthe input and lag of every frame and a "
     "state digest every 32\nframes and after the last (format in docs/formats.md)",
     [](TParsed& p, const std::string& o, const std::string& v) { return NonEmpty(p.Line.RecordFile, o, v); }},
    {"--record-game", "FILE",
     "a whole game from New game, played by the scripted player (--bot)\nor the level-tuning player (--tune), recorded "
     "as the game\nrecords games (version 2), until it ends, --frames ran or\n--game-levels levels are done",
     [](TParsed& p, const std::string& o, const std::string& v) { return NonEmpty(p.Line.GameFile, o, v); }},
    {"--game-levels", "N",
     "with --record-game: stop at the summary after the N-th level\n(default 0: the whole game)",
     [](TParsed& p, const std::string& o, const std::string& v) {
       int64_t n = 0;
       if (!ParseInt(v, 0, 9999, n)) return o + " needs a count of levels from 0, not '" + v + "'";
       p.Line.GameLevels = n;
       return std::string();
     }},
    {"--verify", "FILE",
     "run a replay and compare every checkpoint; reports the first\ncheckpoint that differs and which parts of the "
     "state differ\n(exit status 3)",
     [](TParsed& p, const std::string& o, const std::string& v) { return NonEmpty(p.Line.VerifyFile, o, v); }},
    {"--levels", "DIR",
     "with --verify: the level set's folder a game was recorded on, as\nthe game watches a set's kept games on the set's levels",
     [](TParsed& p, const std::string& o, const std::string& v) { return NonEmpty(p.Line.LevelDir, o, v); }},
    {"--help", nullptr, "this text",
     [](TParsed& p, const std::string&, const std::string&) {
       p.Line.Help = true;
       return std::string();
     }},
};

const TOption* FindOption(const std::string& name) {
  const std::string n = name == "-h" ? "--help" : name;
  for (const TOption& o : kOptions)
    if (n == o.Name) return &o;
  return nullptr;
}

// The help's list of options, from the table: the option and its value in a column of
// 19, the help beside it, further lines under the help.
std::string OptionsHelp(const std::string& defaultDataDir) {
  constexpr size_t kColumn = 19;
  std::string out;
  for (const TOption& o : kOptions) {
    std::string head = std::string(o.Name) + (o.Value ? std::string(" ") + o.Value : "");
    head.resize(std::max(head.size() + 1, kColumn), ' ');
    std::string help = o.Help;
    if (const size_t at = help.find("{data}"); at != std::string::npos) help.replace(at, 6, defaultDataDir);
    out += "  " + head;
    for (size_t from = 0;;) {
      const size_t nl = help.find('\n', from);
      out += help.substr(from, nl == std::string::npos ? std::string::npos : nl - from) + "\n";
      if (nl == std::string::npos) break;
      out += std::string(2 + kColumn, ' ');
      from = nl + 1;
    }
  }
  return out;
}

// The options may each be right and still not go together.
std::string CheckCombination(TCommandLine& c, bool framesGiven) {
  if (!c.LevelDir.empty() && c.VerifyFile.empty()) return "--levels goes with --verify";
  if (!c.GameFile.empty()) {
    if (!framesGiven || c.PlayLevel != 0 || !c.InputFile.empty() || c.HasSoak || !c.RecordFile.empty() ||
        !c.VerifyFile.empty() || (c.HasBot && c.HasTune))
      return "--record-game plays a whole game from New game: it needs --frames N and --bot SEED or --tune SEED, and "
             "takes no --play, --input, --soak, --record or --verify";
    return "";
  }
  const bool recording = !c.RecordFile.empty() || c.HasBot || c.HasSoak || c.HasTune;
  if (!c.VerifyFile.empty() && (recording || !c.InputFile.empty() || c.PlayLevel != 0))
    return "--verify runs the replay's own level and input: it takes no --record, --bot, --soak, --tune, --input or --play";
  if (!c.VerifyFile.empty() && (!c.StateFile.empty() || !c.TraceFile.empty() || !c.Shots.empty() || !c.Draws.empty()))
    return "--verify only compares: it writes no --state, --trace, --shot or --draws (run the replay's level with "
           "--play and --bot to look at it)";
  if (c.HasTune) {
    if (c.HasBot || c.HasSoak) return "--tune makes its own input: it takes no --bot or --soak";
    if (c.PlayLevel == 0 || !c.InputFile.empty()) return "--tune needs --play LEVEL, and no --input";
    if (!framesGiven) c.Frames = kTuneFrames;
  } else if (recording) {
    if (c.HasBot && c.HasSoak) return "--bot and --soak are two sources of input: give one";
    if (c.PlayLevel == 0 || !framesGiven || !c.InputFile.empty())
      return "--record, --bot and --soak need --play LEVEL and --frames N, and no --input";
  }
  if (framesGiven)
    for (const auto* list : {&c.Shots, &c.Draws})
      for (const auto& ff : *list)
        if (ff.Frame >= c.Frames)
          return "frame " + std::to_string(ff.Frame) + " of '" + ff.Path + "' is never run (--frames " +
                 std::to_string(c.Frames) + " runs frames 0 to " + std::to_string(c.Frames - 1) + ")";
  return "";
}

}  // namespace

TCommandLineResult ParseCommandLine(const std::vector<std::string>& args, const std::string& defaultDataDir) {
  TCommandLineResult r;
  r.Line.DataDir = defaultDataDir;
  TParsed parsed{r.Line};
  for (size_t i = 0; i < args.size(); ++i) {
    std::string opt = args[i], value;
    bool hasValue = false;
    if (const size_t eq = opt.find('='); opt.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = opt.substr(eq + 1);
      opt = opt.substr(0, eq);
      hasValue = true;
    }
    const TOption* o = FindOption(opt);
    if (!o) {
      r.Error = "unknown argument '" + args[i] + "' (see --help)";
      return r;
    }
    if (!o->Value && hasValue) {
      r.Error = opt + " takes no value";
      return r;
    }
    if (o->Value && !hasValue) {
      if (i + 1 >= args.size()) {
        r.Error = opt + " needs a value (see --help)";
        return r;
      }
      value = args[++i];
    }
    r.Error = o->Apply(parsed, opt, value);
    if (!r.Error.empty()) return r;
  }
  r.Error = CheckCombination(r.Line, parsed.FramesGiven);
  return r;
}

std::string HelpText(const std::string& defaultDataDir) {
  return R"~(zelvorn-sim: runs Zelvorn headless. The same main window, game and menus as the
game, with no window and no audio device: frames run back to back, input comes from
a script, and the state can be written out at the end and frame by frame.

Usage:
  zelvorn-sim [--data DIR] [--home DIR] [--frames N] [--input FILE] [--lag N]
              [--play LEVEL | --edit FILE|new] [--no-sound-device] [--keep-replays]
              [--state FILE] [--trace FILE] [--shot F:FILE.png]... [--draws F:FILE]...
              [--cell R,C]... [--scramble TEXT] [--result-server URL]
  zelvorn-sim --play LEVEL --frames N [--bot SEED | --soak SEED] [--record FILE]
              [--state FILE] [--trace FILE] [--shot F:FILE.png]... [--draws F:FILE]...
  zelvorn-sim --verify FILE [--levels DIR]
  zelvorn-sim --record-game FILE --frames N [--bot SEED | --tune SEED] [--game-levels N]

Options (each also as --option=VALUE):
)~" + OptionsHelp(defaultDataDir) + R"~(
Input script: one entry per line; '#' starts a comment (at the start of a line or
after white space). Frame numbers count from 0.
  F[-G] KEY[+KEY...]  hold the keys down during frames F to G (only F without -G)
  F lag N             frame F runs with lag count N (1-1000)
  F text STRING       the player types STRING before frame F (the name window);
                      the rest of the line, trailing spaces dropped
  F text "STRING"     the same, keeping spaces and '#'; \" and \\ inside
  F focus off|on      the window loses or regains the focus before frame F
Key names (case does not matter):
  )~" + KeyNamesHelp() + R"~(
Before each frame, in this order: focus changes; keys whose hold ended are released;
keys whose hold starts go down in the order written and each raises the window's
key-down event, as on the real platform; text is typed. Then the frame runs. While
the window has no focus nothing reaches it and no frame runs (the timer runs only
while the window is active); keys still held go down again when the focus returns.

Example:
  # walk right for a second, lay a bomb, then pause the game
  0-29    Right
  30      Space
  40      Esc
  60-62   Up+Ctrl

State JSON: the system's own names, enumerations as numbers: Frames, Closed, Active,
Mode, MenuState, Page, Counter, KeyDelay, CanResume, PlayerName, Note (the note on
screen, empty when none), LevelNo, Lives, Dots, Spent, StartCol, StartRow, ExitCol, ExitRow, KeysLeft, LevelDone, Banked,
KillBase, TotalEaten, TotalSpent, TotalKills, Kills, LevelScore, FinalScore, SoundOn, RandSeed, View
{Left,Top,Right,Bottom}, Hero {the actor and hero fields, Home {X,Y}, ShieldLife},
Monsters [{Code, Class, actor fields, Move, Shot, Trap, Parts for clusters}], Bombs
[...], Shots [...], Scores [{Name, Score}], Sounds (waves started in the last frame,
in order), GridHash (FNV-1a 64 of the grid bytes, hex), Cells [...], Modal ("none",
"top10" or "name"), Urls (web addresses opened), Errors (messages the game showed).
Trace lines: Frame, Ran, Mode, MenuState, LevelNo, Lives, Dots, KeysLeft, Hero {X,Y,
State}, Monsters, Bombs, Shots (counts), RandSeed, Sounds.

Exit status: 0 done; 1 the game's data is missing or bad, or a file could not be
written or read; 2 a bad command line or input script; 3 a replay differs; 4 the
soak saw the memory grow or the game report an error.
)~";
}

}  // namespace zv::sim
