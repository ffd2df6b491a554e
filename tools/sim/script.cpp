#include "sim/script.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/keys.h"
#include "platform/words.h"

namespace zv::sim {

namespace {

struct TNamedKey {
  const char* Name;
  uint8_t Vk;
};

// Names other than letters, digits, F-keys and the number pad.
constexpr TNamedKey kNamedKeys[] = {
    {"Up", vkUp},         {"Down", vkDown},       {"Left", vkLeft},     {"Right", vkRight},
    {"Space", vkSpace},   {"Alt", vkMenu},        {"Ctrl", vkControl},  {"Shift", vkShift},
    {"Enter", vkReturn},  {"Esc", vkEscape},      {"Tab", vkTab},       {"Backspace", vkBack},
    {"Delete", vkDelete}, {"Insert", vkInsert},   {"Home", vkHome},     {"End", vkEnd},
    {"PageUp", vkPrior},  {"PageDown", vkNext},   {"Pause", vkPause},
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Parses a whole decimal number of at most kMaxScriptFrame.
std::optional<int64_t> ParseNumber(std::string_view s) {
  if (s.empty() || s.size() > 10) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > kMaxScriptFrame) return std::nullopt;
  return v;
}

class TLineReader {
 public:
  explicit TLineReader(std::string_view line) : Line(line) {}
  void SkipSpace() {
    while (Pos < Line.size() && IsSpace(Line[Pos])) ++Pos;
  }
  // At the end, or at a comment (a '#' at the start or after white space).
  bool AtEnd() {
    SkipSpace();
    return Pos >= Line.size() || (Line[Pos] == '#' && (Pos == 0 || IsSpace(Line[Pos - 1])));
  }
  std::string_view Word() {
    SkipSpace();
    const size_t start = Pos;
    while (Pos < Line.size() && !IsSpace(Line[Pos])) ++Pos;
    return Line.substr(start, Pos - start);
  }
  std::string_view Rest() const { return Line.substr(Pos); }
  void Advance(size_t n) { Pos += n; }

 private:
  std::string_view Line;
  size_t Pos = 0;
};

std::string Quote(std::string_view s) { return "'" + std::string(s.substr(0, 40)) + (s.size() > 40 ? "...'" : "'"); }

// The frame or range F[-G] that starts an entry; returns "" or the fault.
std::string ParseFrames(std::string_view frames, int64_t& first, int64_t& last, bool& isRange) {
  const size_t dash = frames.find('-');
  const auto from = ParseNumber(frames.substr(0, dash));
  if (!from) return "expected a frame number or range F[-G] from 0 to 2147483647, found " + Quote(frames);
  first = last = *from;
  isRange = dash != std::string_view::npos;
  if (isRange) {
    const auto end = ParseNumber(frames.substr(dash + 1));
    if (!end) return "bad end of frame range " + Quote(frames);
    if (*end < *from) return "frame range " + Quote(frames) + " ends before it starts";
    last = *end;
  }
  return "";
}

// The text after "text": quoted (\" and \\ inside), or up to a comment with
// trailing white space left off. Returns "" or the fault.
std::string ParseText(TLineReader& r, std::string& text) {
  r.SkipSpace();
  std::string_view rest = r.Rest();
  if (!rest.empty() && rest[0] == '"') {
    size_t i = 1;
    bool closed = false;
    for (; i < rest.size(); ++i) {
      if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
        text += rest[++i];
      } else if (rest[i] == '"') {
        closed = true;
        ++i;
        break;
      } else {
        text += rest[i];
      }
    }
    if (!closed) return "quoted text has no closing '\"'";
    r.Advance(i);
    if (!r.AtEnd()) return "unexpected " + Quote(r.Word()) + " after the quoted text";
    return "";
  }
  size_t end = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '#' && (i == 0 || IsSpace(rest[i - 1]))) break;
    if (!IsSpace(rest[i])) end = i + 1;
  }
  text = std::string(rest.substr(0, end));
  if (text.empty()) return "text needs a string to type";
  return "";
}

// "lag N" or "focus off|on" after the frame, into e; returns "" or the fault.
std::string ParseLagOrFocus(TLineReader& r, bool isLag, TScriptEvent& e) {
  if (r.AtEnd()) return isLag ? "lag needs a count from 1 to 1000" : "focus needs 'off' or 'on'";
  const std::string_view arg = r.Word();
  if (isLag) {
    const auto n = ParseNumber(arg);
    if (!n || *n < 1 || *n > kMaxLag) return "lag needs a count from 1 to 1000, found " + Quote(arg);
    e.Kind = TScriptEventKind::Lag;
    e.Lag = static_cast<int32_t>(*n);
  } else {
    if (EqualNoCase(arg, "on")) e.FocusOn = true;
    else if (EqualNoCase(arg, "off")) e.FocusOn = false;
    else return "focus needs 'off' or 'on', found " + Quote(arg);
    e.Kind = TScriptEventKind::Focus;
  }
  if (!r.AtEnd()) return "unexpected " + Quote(r.Word()) + " after the entry";
  return "";
}

// KEY[+KEY...] into hold.Keys; returns "" or the fault.
std::string ParseKeys(std::string_view what, TKeyHold& hold) {
  size_t start = 0;
  while (true) {
    const size_t plus = what.find('+', start);
    const std::string_view name = what.substr(start, plus == std::string_view::npos ? plus : plus - start);
    if (name.empty()) return "empty key name in " + Quote(what);
    const auto vk = KeyByName(name);
    if (!vk) return "unknown key " + Quote(name) + " (keys: " + KeyNamesHelp() + ")";
    hold.Keys.push_back(*vk);
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  return "";
}

// Parses one entry; returns "" or the fault.
std::string ParseLine(std::string_view line, int32_t lineNo, TInputScript& script) {
  TLineReader r(line);
  if (r.AtEnd()) return "";
  const std::string_view frames = r.Word();
  int64_t first = 0, last = 0;
  bool isRange = false;
  if (std::string fault = ParseFrames(frames, first, last, isRange); !fault.empty()) return fault;
  if (r.AtEnd()) return "nothing after the frame number (keys, lag, text or focus)";
  const std::string_view what = r.Word();

  if (EqualNoCase(what, "text")) {
    if (isRange) return "text is typed in one frame, not a range";
    TScriptEvent e;
    if (std::string fault = ParseText(r, e.Text); !fault.empty()) return fault;
    e.Frame = first;
    e.Kind = TScriptEventKind::Text;
    e.Line = lineNo;
    script.Events.push_back(std::move(e));
    return "";
  }

  if (EqualNoCase(what, "lag") || EqualNoCase(what, "focus")) {
    const bool isLag = EqualNoCase(what, "lag");
    if (isRange) return std::string(isLag ? "lag" : "focus") + " applies to one frame, not a range";
    TScriptEvent e;
    e.Frame = first;
    e.Line = lineNo;
    if (std::string fault = ParseLagOrFocus(r, isLag, e); !fault.empty()) return fault;
    script.Events.push_back(std::move(e));
    return "";
  }

  TKeyHold hold;
  hold.First = first;
  hold.Last = last;
  hold.Line = lineNo;
  if (std::string fault = ParseKeys(what, hold); !fault.empty()) return fault;
  if (!r.AtEnd()) return "unexpected " + Quote(r.Word()) + " after the keys (join keys with '+')";
  script.Holds.push_back(std::move(hold));
  return "";
}

}  // namespace

int64_t TInputScript::LastFrame() const {
  int64_t last = -1;
  for (const auto& h : Holds) last = std::max(last, h.Last);
  for (const auto& e : Events) last = std::max(last, e.Frame);
  return last;
}

std::optional<uint8_t> KeyByName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (const auto& k : kNamedKeys)
    if (EqualNoCase(name, k.Name)) return k.Vk;
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (c >= 'A' && c <= 'Z') return VkLetter(c);
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(vk0 + (c - '0'));
    return std::nullopt;
  }
  if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
    const auto n = ParseNumber(name.substr(1));
    if (n && *n >= 1 && *n <= 12 && name[1] != '0') return static_cast<uint8_t>(vkF1 + (*n - 1));
    return std::nullopt;
  }
  if (name.size() == 7 && EqualNoCase(name.substr(0, 6), "Numpad") && name[6] >= '0' && name[6] <= '9')
    return static_cast<uint8_t>(vkNumpad0 + (name[6] - '0'));
  return std::nullopt;
}

std::string KeyNamesHelp() {
  std::string s = "A..Z 0..9 F1..F12 Numpad0..Numpad9";
  for (const auto& k : kNamedKeys) {
    s += ' ';
    s += k.Name;
  }
  return s;
}

TScriptResult ParseInputScript(std::string_view text) {
  TScriptResult result;
  int32_t lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    ++lineNo;
    std::string fault = ParseLine(text.substr(pos, end - pos), lineNo, result.Script);
    if (!fault.empty()) {
      result.Script = {};
      result.ErrorLine = lineNo;
      result.Error = std::move(fault);
      return result;
    }
    if (end == text.size()) break;
    pos = end + 1;
  }
  return result;
}

}  // namespace zv::sim
