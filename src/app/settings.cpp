#include "app/settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <exception>
#include <utility>

#include "app/paths.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/words.h"

namespace zv {

namespace {
// A settings file is a few hundred bytes; anything near this size is not one.
constexpr size_t kMaxFileBytes = 64 * 1024;

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::optional<bool> OnOff(const std::string& v) {
  const std::string l = LowerAscii(v);
  if (l == "on" || l == "yes" || l == "true" || l == "1") return true;
  if (l == "off" || l == "no" || l == "false" || l == "0") return false;
  return std::nullopt;
}

// A web address the browser can be sent to: http or https, a host, nothing that a
// shell or the browser would read as something else.
bool PlainWebAddress(const std::string& url) {
  const std::string l = LowerAscii(url);
  size_t hostStart = 0;
  if (l.rfind("http://", 0) == 0)
    hostStart = 7;
  else if (l.rfind("https://", 0) == 0)
    hostStart = 8;
  else
    return false;
  if (url.size() <= hostStart || url[hostStart] == '/') return false;
  return std::all_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 32 && u < 127 && c != '"' && c != '\'' && c != '\\' && c != '`' && c != '<' && c != '>';
  });
}

const char* OnOffText(bool on) { return on ? "on" : "off"; }

std::string KeyLine(int a, const TBindings& b) {
  return std::string("key_") + ActionInfo(static_cast<TAction>(a)).Name + " = " + JoinNames(b.Keys[static_cast<size_t>(a)]);
}
std::string PadLine(int a, const TBindings& b) {
  return std::string("pad_") + ActionInfo(static_cast<TAction>(a)).Name + " = " + JoinNames(b.Pad[static_cast<size_t>(a)]);
}

// The file written when there was none: every setting with its current value, and
// what the values may be.
std::string TemplateText(const TSettings& s) {
  std::string t;
  t += "# Zelvorn settings. Lines are `name = value`; lines starting with # are comments.\n";
  t += "# The game writes this file back when F7, F8, F9 or a volume key change a setting; your\n";
  t += "# own lines and comments are kept.\n\n";
  t += "# Sound on or off (F7).\n";
  t += std::string("sound = ") + OnOffText(s.Sound) + "\n\n";
  t += "# Full screen (on) or a window (off) (F8).\n";
  t += std::string("fullscreen = ") + OnOffText(s.FullScreen) + "\n\n";
  t += "# The music's and the sounds' volume, 0-100 (keys [ and ], - and =).\n";
  t += "music_volume = " + std::to_string(s.MusicVolume) + "\n";
  t += "sound_volume = " + std::to_string(s.SoundVolume) + "\n\n";
  t += "# How the picture fills the screen (F9): integer (whole-number scaling, sharp), fit (as\n";
  t += "# large as fits, smoothed), stretch (the whole screen). Without this line the game takes\n";
  t += "# integer when that fills at least 85 % of the screen's height, else fit.\n";
  t += s.Scale ? std::string("scale = ") + ScaleModeName(*s.Scale) + "\n\n" : std::string("# scale = fit\n\n");
  t += "# The result server the top ten's F2 sends the best score to (http:// or https://);\n";
  t += "# empty: the game's own.\n";
  t += "result_server = " + s.ResultServer + "\n\n";
  t += "# The title demo: a recorded game shown when the main menu is left alone for 30 seconds.\n";
  t += std::string("attract = ") + OnOffText(s.Attract) + "\n\n";
  t += "# How the picture reaches the screen: auto (the graphics card's renderer, or straight\n";
  t += "# into the window where the only OpenGL runs on the processor, as in many virtual\n";
  t += "# machines and remote desktops), gpu (always the renderer), software (always the window).\n";
  t += std::string("renderer = ") + PicturePathName(s.Picture) + "\n\n";
  t += "# Keys by their SDL names (the key's place, not its letter: on any layout K is the key\n";
  t += "# right of J on a US keyboard), separated by commas; an empty value leaves the action\n";
  t += "# without a key.\n";
  for (int a = 0; a < acCount; ++a) t += KeyLine(a, s.Bindings) + "\n";
  t += "\n# Pad buttons by SDL's game controller names: a, b, x, y, back, guide, start,\n";
  t += "# leftstick, rightstick, leftshoulder, rightshoulder, misc1, paddle1-4, touchpad.\n";
  t += "# The d-pad and the left stick always move.\n";
  for (int a = acFire; a < acCount; ++a) t += PadLine(a, s.Bindings) + "\n";
  return t;
}
}  // namespace

namespace {
constexpr TWord<TScaleMode> kScaleWords[] = {
    {TScaleMode::Integer, "integer"}, {TScaleMode::Fit, "fit"}, {TScaleMode::Stretch, "stretch"}};
}  // namespace

const char* ScaleModeName(TScaleMode m) { return WordOf(kScaleWords, m); }

std::optional<TScaleMode> ScaleModeFromName(const std::string& name) { return ValueOfWord(kScaleWords, name); }

TSettingsFile::TSettingsFile(std::string path, TKeyNames names) : FilePath(std::move(path)), Names(std::move(names)) {}

void TSettingsFile::Load() {
  Lines.clear();
  ProblemList.clear();
  BadLines.clear();
  Current = TSettings{};
  FromFile = false;
  if (FilePath.empty() || !FileExists(FilePath)) return;
  try {
    const std::vector<uint8_t> bytes = ReadWholeFile(FilePath, kMaxFileBytes);
    Parse(std::string(bytes.begin(), bytes.end()));
  } catch (const std::exception& e) {
    // Unreadable or far too long: the defaults serve, and the file is left alone.
    ProblemList.push_back(std::string(e.what()) + "; the default settings are used");
    Lines.clear();
    FromFile = false;
    FilePath.clear();  // never written over: it may hold what the player wants back
  }
}

std::string TSettingsFile::ProblemNote() const {
  if (BadLines.empty()) return ProblemList.empty() ? "" : "zelvorn.conf could not be read";
  std::string note = std::string("zelvorn.conf: line") + (BadLines.size() > 1 ? "s " : " ");
  for (size_t i = 0; i < BadLines.size() && i < 4; ++i) note += (i ? ", " : "") + std::to_string(BadLines[i]);
  if (BadLines.size() > 4) note += "...";
  return note + " ignored";
}

std::string TSettingsFile::ProblemReport() const {
  if (ProblemList.empty()) return "";
  if (BadLines.empty()) return "Your settings file could not be read; the game uses its own settings.\n" + ProblemList[0];
  std::string report = BadLines.size() > 1 ? "Some lines of your settings file are ignored" : "A line of your settings file is ignored";
  // Each problem reads "PATH line N: why; the line is ignored": the line and the why.
  for (size_t i = 0; i < ProblemList.size() && i < 4; ++i) {
    std::string p = ProblemList[i];
    if (const size_t at = p.find(" line "); at != std::string::npos) p = p.substr(at + 1);
    if (const size_t end = p.rfind("; the line is ignored"); end != std::string::npos) p.erase(end);
    p[0] = 'L';
    report += "\n" + p + ".";
  }
  if (ProblemList.size() > 4) report += "\n(and " + std::to_string(ProblemList.size() - 4) + " more)";
  return report + "\n" + FilePath;
}

void TSettingsFile::Problem(size_t lineNo, const std::string& what) {
  BadLines.push_back(lineNo);
  ProblemList.push_back(FilePath + " line " + std::to_string(lineNo) + ": " + what + "; the line is ignored");
}

void TSettingsFile::Parse(const std::string& text) {
  Lines.clear();
  ProblemList.clear();
  BadLines.clear();
  Current = TSettings{};
  FromFile = true;
  // Which actions the file binds itself: a key the file gives an action is taken
  // from a default binding quietly, but not from another line of the file.
  std::array<bool, acCount> keysFromFile{}, padFromFile{};
  std::vector<std::string> seen;
  size_t start = 0, lineNo = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    TLine line{raw, ""};
    const std::string t = Trim(raw);
    if (!t.empty() && t[0] != '#') {
      const size_t eq = t.find('=');
      if (eq == std::string::npos) {
        Problem(lineNo, "expected `name = value`");
      } else {
        const std::string name = LowerAscii(Trim(t.substr(0, eq)));
        const std::string value = Trim(t.substr(eq + 1));
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
          Problem(lineNo, "'" + name + "' is set on an earlier line");
        } else {
          // Bindings are checked against the file's other bindings here.
          bool ok = false;
          const bool isKey = name.rfind("key_", 0) == 0, isPad = name.rfind("pad_", 0) == 0;
          if (isKey || isPad) {
            int action = -1;
            for (int a = 0; a < acCount; ++a)
              if (name.substr(4) == ActionInfo(static_cast<TAction>(a)).Name) action = a;
            if (action < 0 || (isPad && IsMove(static_cast<TAction>(action)))) {
              Problem(lineNo, "unknown setting '" + name + "'");
            } else {
              auto& table = isKey ? Current.Bindings.Keys : Current.Bindings.Pad;
              auto& fromFile = isKey ? keysFromFile : padFromFile;
              const auto& lookup = isKey ? Names.Key : Names.Button;
              const std::vector<std::string> names = SplitNames(value);
              std::string bad;
              std::vector<int> codes;
              for (const std::string& n : names) {
                const int code = lookup ? lookup(n) : -1;
                if (code <= 0 && !(isPad && code == 0)) {
                  bad = "'" + n + "' is not a " + (isKey ? "key" : "pad button") + " name";
                  break;
                }
                if (std::find(codes.begin(), codes.end(), code) != codes.end()) continue;
                codes.push_back(code);
                for (int other = 0; other < acCount && bad.empty(); ++other) {
                  if (other == action || !fromFile[static_cast<size_t>(other)]) continue;
                  for (const std::string& o : table[static_cast<size_t>(other)])
                    if (lookup(o) == code)
                      bad = "'" + n + "' is already bound to " + ActionInfo(static_cast<TAction>(other)).Name;
                }
                if (!bad.empty()) break;
              }
              if (!bad.empty()) {
                Problem(lineNo, bad);
              } else {
                // Taken from the defaults of other actions, so no key does two things.
                for (int other = 0; other < acCount; ++other) {
                  if (other == action) continue;
                  auto& list = table[static_cast<size_t>(other)];
                  std::erase_if(list, [&](const std::string& o) {
                    return std::find(codes.begin(), codes.end(), lookup(o)) != codes.end();
                  });
                }
                table[static_cast<size_t>(action)] = names;
                fromFile[static_cast<size_t>(action)] = true;
                ok = true;
              }
            }
          } else {
            ok = ParseLine(lineNo, name, value);
          }
          if (ok) {
            line.Name = name;
            seen.push_back(name);
          }
        }
      }
    }
    Lines.push_back(std::move(line));
  }
}

bool TSettingsFile::ParseLine(size_t lineNo, const std::string& name, const std::string& value) {
  if (name == "sound" || name == "fullscreen" || name == "attract") {
    const std::optional<bool> on = OnOff(value);
    if (!on) {
      Problem(lineNo, "'" + name + "' takes on or off, not '" + value + "'");
      return false;
    }
    (name == "sound" ? Current.Sound : name == "fullscreen" ? Current.FullScreen : Current.Attract) = *on;
    return true;
  }
  if (name == "scale") {
    const std::optional<TScaleMode> m = ScaleModeFromName(value);
    if (!m) {
      Problem(lineNo, "'scale' takes integer, fit or stretch, not '" + value + "'");
      return false;
    }
    Current.Scale = m;
    return true;
  }
  if (name == "renderer") {
    const std::optional<TPicturePath> p = PicturePathFromName(value);
    if (!p) {
      Problem(lineNo, "'renderer' takes auto, gpu or software, not '" + value + "'");
      return false;
    }
    Current.Picture = *p;
    return true;
  }
  if (name == "music_volume" || name == "sound_volume") {
    int v = -1;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (ec != std::errc() || end != value.data() + value.size() || v < 0 || v > 100) {
      Problem(lineNo, "'" + name + "' takes a number from 0 to 100, not '" + value + "'");
      return false;
    }
    (name == "music_volume" ? Current.MusicVolume : Current.SoundVolume) = v;
    return true;
  }
  if (name == "result_server") {
    if (!value.empty() && !PlainWebAddress(value)) {
      Problem(lineNo, "'result_server' takes an http:// or https:// address");
      return false;
    }
    Current.ResultServer = value;
    while (!Current.ResultServer.empty() && Current.ResultServer.back() == '/') Current.ResultServer.pop_back();
    return true;
  }
  Problem(lineNo, "unknown setting '" + name + "'");
  return false;
}

std::string TSettingsFile::Text() const {
  if (!FromFile) return TemplateText(Current);
  std::string t;
  for (const TLine& l : Lines) t += l.Raw + "\n";
  return t;
}

std::string TSettingsFile::Set(const std::string& name, const std::string& value) {
  if (FilePath.empty()) return "";
  const bool fresh = !FromFile;
  if (fresh) {
    // No file yet: the whole commented file, with this value already in it.
    Parse(TemplateText(Current));
    ProblemList.clear();
    BadLines.clear();
  }
  const std::string text = name + " = " + value;
  auto it = std::find_if(Lines.begin(), Lines.end(), [&](const TLine& l) { return l.Name == name; });
  if (it != Lines.end()) {
    if (Trim(it->Raw) == text && !fresh) return "";
    it->Raw = text;
  } else {
    Lines.push_back({text, name});
  }
  const std::string folder = DirectoryOf(FilePath);
  if (!folder.empty()) {
    const std::string problem = MakeSaveFolder(folder);
    if (!problem.empty()) return problem;
  }
  try {
    const std::string t = Text();
    WriteFileAtomic(FilePath, std::vector<uint8_t>(t.begin(), t.end()));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::string TSettingsFile::SetSound(bool on) {
  Current.Sound = on;
  return Set("sound", OnOffText(on));
}

std::string TSettingsFile::SetFullScreen(bool on) {
  Current.FullScreen = on;
  return Set("fullscreen", OnOffText(on));
}

std::string TSettingsFile::SetScale(TScaleMode mode) {
  Current.Scale = mode;
  return Set("scale", ScaleModeName(mode));
}

std::string TSettingsFile::SetMusicVolume(int percent) {
  Current.MusicVolume = percent;
  return Set("music_volume", std::to_string(percent));
}

std::string TSettingsFile::SetSoundVolume(int percent) {
  Current.SoundVolume = percent;
  return Set("sound_volume", std::to_string(percent));
}

std::string SettingsPath(bool installed, const std::string& homeDir, const std::optional<std::string>& xdgConfigHome,
                         const std::optional<std::string>& home) {
  if (!installed) return homeDir + "zelvorn.conf";
  // Relative values are invalid by the XDG rules and are ignored.
  if (xdgConfigHome && !xdgConfigHome->empty() && xdgConfigHome->front() == '/')
    return *xdgConfigHome + "/zelvorn/zelvorn.conf";
  if (home && !home->empty() && home->front() == '/') return *home + "/.config/zelvorn/zelvorn.conf";
  return "";
}

}  // namespace zv
