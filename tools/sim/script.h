#pragma once
// The runner's input script: what the player does, frame by frame.
//
//   # comment                     whole-line comments; '#' after an entry too
//   F[-G] KEY[+KEY...]            hold the keys down during frames F..G (F when no G)
//   F lag N                       frame F runs with lag count N (1-1000)
//   F text STRING                 the player types STRING before frame F
//   F text "STRING"               the same, quoted: keeps spaces and '#'; \" and \\ escape
//   F focus off|on                the window loses or regains the focus before frame F
//
// Frame numbers count from 0. Parsing is pure: no file, no game, so it can be fuzzed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::sim {

constexpr int64_t kMaxScriptFrame = 0x7FFFFFFF;
constexpr int32_t kMaxLag = 1000;  // the platform timer's own ceiling

struct TKeyHold {
  int64_t First = 0;
  int64_t Last = 0;  // inclusive
  std::vector<uint8_t> Keys;  // virtual-key codes, in the order written
  int32_t Line = 0;
  bool operator==(const TKeyHold&) const = default;
};

enum class TScriptEventKind : uint8_t { Lag, Text, Focus };

struct TScriptEvent {
  int64_t Frame = 0;
  TScriptEventKind Kind = TScriptEventKind::Lag;
  int32_t Lag = 1;      // Lag
  std::string Text;     // Text, UTF-8
  bool FocusOn = true;  // Focus
  int32_t Line = 0;
  bool operator==(const TScriptEvent&) const = default;
};

struct TInputScript {
  std::vector<TKeyHold> Holds;      // in line order
  std::vector<TScriptEvent> Events;  // in line order
  // Last frame any entry touches, or -1 for an empty script.
  int64_t LastFrame() const;
};

struct TScriptResult {
  TInputScript Script;
  int32_t ErrorLine = 0;  // 1-based line of the first fault; 0 when the script is good
  std::string Error;
  bool Ok() const { return ErrorLine == 0; }
};

TScriptResult ParseInputScript(std::string_view text);

// Virtual-key code of a key name (case-insensitive), if the name is known.
std::optional<uint8_t> KeyByName(std::string_view name);
// The names the script accepts, for --help.
std::string KeyNamesHelp();

}  // namespace zv::sim
