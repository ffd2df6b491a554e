#include "app/command_line.h"

#include <utility>

#include "web/result.h"

namespace zv {

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine cl;
  bool help = false, version = false;
  // A fault ends the reading: the command line is an error with its message.
  const auto fail = [&cl](std::string why) {
    cl.Action = TCommandAction::Error;
    cl.Error = std::move(why);
    return cl;
  };
  // The option at i is followed by a word that is not empty.
  const auto hasValue = [&args](size_t i) { return i + 1 < args.size() && !args[i + 1].empty(); };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--frames") {
      // A count of 1 to 9 digits: nothing else is taken.
      const std::string n = i + 1 < args.size() ? args[i + 1] : std::string();
      if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos || std::stoi(n) == 0)
        return fail("--frames needs a number of frames from 1 to 999999999");
      cl.Frames = std::stoi(n);
      ++i;
    } else if (a == "--result-server") {
      const std::string url = i + 1 < args.size() ? args[i + 1] : std::string();
      cl.ResultServer = NormaliseResultServer(url, &cl.Error);
      if (cl.ResultServer.empty())
        return fail(url.empty() ? "--result-server needs an address, e.g. http://127.0.0.1:8080" : cl.Error);
      ++i;
    } else if (a == "--replay") {
      if (!hasValue(i)) return fail("--replay needs the replay file to watch");
      cl.ReplayFile = args[++i];
    } else if (a == "--edit") {
      cl.Edit = true;
      // The file is optional: a following word that is no option is it.
      if (hasValue(i) && args[i + 1][0] != '-') cl.EditFile = args[++i];
    } else if (a == "--levels") {
      if (!hasValue(i)) return fail("--levels needs the folder of a level set (L01.lvl, L02.lvl, ...)");
      cl.LevelsDir = args[++i];
    } else if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--version" || a == "-V") {
      version = true;
    } else if (a == "--windowed" || a == "--fullscreen") {
      cl.Windowed = a == "--windowed";
      cl.DisplayGiven = true;
    } else {
      return fail((!a.empty() && a[0] == '-' ? "unknown option '" : "unexpected argument '") + a + "'");
    }
  }
  if (help)
    cl.Action = TCommandAction::Help;
  else if (version)
    cl.Action = TCommandAction::Version;
  return cl;
}

std::string ResolveResultServer(const TCommandLine& cl, const std::optional<std::string>& env,
                                const std::string& conf, std::string* error) {
  if (!cl.ResultServer.empty()) return cl.ResultServer;
  for (const auto& [value, where] : {std::pair{env.value_or(""), "ZELVORN_RESULT_SERVER"}, std::pair{conf, "result_server in zelvorn.conf"}}) {
    if (value.empty()) continue;
    std::string why;
    const std::string url = NormaliseResultServer(value, &why);
    if (url.empty() && error) *error = std::string(where) + ": " + why;
    return url;
  }
  return DefaultResultServer();
}

std::string UsageText(const std::string& program) {
  return "Usage: " + program +
         " [--windowed | --fullscreen] [--edit [FILE]] [--levels DIR] [--replay FILE]\n"
         "A maze arcade game: eat the dots, take every key, reach the exit.\n"
         "\n"
         "  --windowed    start in a window (F8 switches at any time)\n"
         "  --fullscreen  start in full screen (the default, unless the settings say otherwise)\n"
         "  -h, --help    show this help and exit\n"
         "  -V, --version show the version and exit\n"
         "  --edit [FILE] start in the level editor, on FILE (a level file) or a new\n"
         "                level; the main menu's F4 opens it too. Levels are saved into\n"
         "                the player's level sets (levels/ beside scores.sav), never over\n"
         "                the game's own\n"
         "  --replay FILE watch a recorded game (the saves folder keeps the last 20 in\n"
         "                replays/); Space pauses, Right steps, Up/Down change the speed,\n"
         "                Esc goes back to the menu\n"
         "  --levels DIR  play the level set in DIR (L01.lvl, L02.lvl, ... and set.txt\n"
         "                naming it: \"name = ...\", \"author = ...\"); its top ten and\n"
         "                continue file are kept in DIR. Sets in levels/ beside scores.sav\n"
         "                are offered at New game; a set is shared as its folder\n"
         "  --frames N    end after N frames (about N / 30 seconds); for tests\n"
         "  --result-server URL\n"
         "                the result server F2 in the top-ten window sends to, and whose\n"
         "                games page the help menu opens (http:// or https://; also\n"
         "                ZELVORN_RESULT_SERVER or result_server in zelvorn.conf)\n"
         "\n"
         "Keys: arrows (or H J K L, numeric pad) move, Space fires, Alt lays a bomb,\n"
         "Ctrl holds still, Esc pauses to the menu, F1 help, F3 continue, F7 sound,\n"
         "F8 or Alt+Enter full screen or window, F9 scaling (integer, fit, stretch),\n"
         "[ and ] the music's volume, - and = the sounds'.\n"
         "Gamepad: stick or d-pad move, A fires, B bombs, X holds, Start confirms,\n"
         "Back pauses, Y saves on the level summary, LB and RB the music's volume, L3 and\n"
         "R3 the sounds'; in the name window the d-pad picks\n"
         "letters (up/down change one, right adds one, left removes one), A or Start\n"
         "enters the name, B or Back cancels.\n"
         "\n"
         "Files: a copy run from its build folder keeps DATA, save.lvl and scores.sav\n"
         "beside the program; an installed game keeps save.lvl and scores.sav in\n"
         "$XDG_DATA_HOME/zelvorn (~/.local/share/zelvorn). Settings (sound, display,\n"
         "scaling, every key and pad button): zelvorn.conf beside the program, or\n"
         "$XDG_CONFIG_HOME/zelvorn/zelvorn.conf (~/.config/zelvorn) when installed.\n";
}

}  // namespace zv
