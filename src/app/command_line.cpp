#include "app/command_line.h"

namespace zv {

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine cl;
  bool help = false, version = false;
  for (const std::string& a : args) {
    if (a == "--help")
      help = true;
    else if (a == "--version")
      version = true;
    else if (a == "--windowed")
      cl.Windowed = true;
    else if (a == "--fullscreen")
      cl.Windowed = false;
    else {
      cl.Action = TCommandAction::Error;
      cl.Error = (!a.empty() && a[0] == '-' ? "unknown option '" : "unexpected argument '") + a + "'";
      return cl;
    }
  }
  if (help)
    cl.Action = TCommandAction::Help;
  else if (version)
    cl.Action = TCommandAction::Version;
  return cl;
}

std::string UsageText(const std::string& program) {
  return "Usage: " + program +
         " [--windowed | --fullscreen]\n"
         "A maze arcade game: eat the dots, take every key, reach the exit.\n"
         "\n"
         "  --windowed    start in a window (F8 switches at any time)\n"
         "  --fullscreen  start in full screen (the default)\n"
         "  --help        show this help and exit\n"
         "  --version     show the version and exit\n"
         "\n"
         "Keys: arrows (or H J K L, numeric pad) move, Space fires, Alt lays a bomb,\n"
         "Ctrl holds still, Esc pauses to the menu, F1 help, F3 continue, F7 sound,\n"
         "F8 full screen or window.\n"
         "Gamepad: stick or d-pad move, A fires, B bombs, X holds, Start confirms,\n"
         "Back pauses, Y saves on the level summary.\n";
}

}  // namespace zv
