#include "platform/web/web_input.h"

#include <cmath>

#include "platform/bindings.h"
#include "platform/keys.h"

namespace zv::web {

namespace {

struct TCodeKey {
  std::string_view Code;
  uint8_t Vk;
};

// KeyboardEvent.code names the key's place (a US layout's names), as the desktop's
// scancodes do: the hero's H J K L stay where they are on any layout.
constexpr TCodeKey kNamed[] = {
    {"Enter", vkReturn}, {"NumpadEnter", vkReturn}, {"Escape", vkEscape}, {"Backspace", vkBack},
    {"Tab", vkTab}, {"Space", vkSpace}, {"ShiftLeft", vkShift}, {"ShiftRight", vkShift},
    {"ControlLeft", vkControl}, {"ControlRight", vkControl}, {"AltLeft", vkMenu}, {"AltRight", vkMenu},
    {"Pause", vkPause}, {"CapsLock", 20}, {"PageUp", vkPrior}, {"PageDown", vkNext}, {"End", vkEnd},
    {"Home", vkHome}, {"ArrowLeft", vkLeft}, {"ArrowUp", vkUp}, {"ArrowRight", vkRight},
    {"ArrowDown", vkDown}, {"Insert", vkInsert}, {"Delete", vkDelete}, {"NumpadMultiply", 106},
    {"NumpadAdd", vkSoundUp}, {"NumpadSubtract", vkSoundDown}, {"NumpadDecimal", 110}, {"NumpadDivide", 111},
    // Punctuation by the positions of a US keyboard (the OEM codes).
    {"Semicolon", 186}, {"Equal", 187}, {"Comma", 188}, {"Minus", 189}, {"Period", 190}, {"Slash", 191},
    {"Backquote", 192}, {"BracketLeft", 219}, {"Backslash", 220}, {"BracketRight", 221}, {"Quote", 222},
    {"IntlBackslash", 226},
};

// A stable small index for every code the game knows, for the down table.
int CodeIndex(std::string_view code) {
  auto suffix = [&](std::string_view prefix, char lo, char hi) -> int {
    if (code.size() != prefix.size() + 1 || code.substr(0, prefix.size()) != prefix) return -1;
    const char c = code.back();
    return c >= lo && c <= hi ? c - lo : -1;
  };
  if (int i = suffix("Key", 'A', 'Z'); i >= 0) return i;              // 0-25
  if (int i = suffix("Digit", '0', '9'); i >= 0) return 26 + i;       // 26-35
  if (int i = suffix("Numpad", '0', '9'); i >= 0) return 36 + i;      // 36-45
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {       // 46-57
    int n = 0;
    for (char c : code.substr(1)) {
      if (c < '0' || c > '9') return -1;
      n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 12 ? 45 + n : -1;
  }
  for (size_t i = 0; i < std::size(kNamed); ++i)
    if (kNamed[i].Code == code) return 58 + static_cast<int>(i);
  return -1;
}

uint8_t VkOfIndex(int i) {
  if (i < 0) return 0;
  if (i < 26) return static_cast<uint8_t>(vkA + i);
  if (i < 36) return static_cast<uint8_t>(vk0 + (i - 26));
  if (i < 46) return static_cast<uint8_t>(vkNumpad0 + (i - 36));
  if (i < 58) return static_cast<uint8_t>(vkF1 + (i - 46));
  const size_t n = static_cast<size_t>(i - 58);
  return n < std::size(kNamed) ? kNamed[n].Vk : 0;
}

constexpr int kAltIndices[] = {58 + 10, 58 + 11};  // AltLeft, AltRight in kNamed
constexpr uint8_t kArrows[4] = {vkUp, vkDown, vkLeft, vkRight};
// Standard mapping: d-pad up, down, left, right.
constexpr int kDPad[4] = {12, 13, 14, 15};
// The stick counts as pushed past a quarter of its way, as on the desktop.
constexpr double kDeadZone = 0.25;

}  // namespace

uint8_t VirtualKeyFromCode(std::string_view code) { return VkOfIndex(CodeIndex(code)); }

bool GameTakesKey(uint8_t vk, bool ctrl, bool meta) {
  if (meta) return false;
  switch (vk) {
    case vkUp: case vkDown: case vkLeft: case vkRight:  // page scrolling
    case vkSpace: case vkReturn: case vkEscape: case vkBack:
    case vkMenu: case vkControl: case vkShift:
    case vkF1: case vkF2: case vkF3: case vkF7: case vkF8:  // help, find, caret browsing
    case vkNumpad0 + 2: case vkNumpad0 + 4: case vkNumpad0 + 6: case vkNumpad0 + 8:
      return true;
    case vkMusicDown: case vkMusicUp: case vkSoundDown: case vkSoundUp:
      return !ctrl;  // the volume keys; with Ctrl, - and = zoom the page
    default:
      // Letters and digits are the hero's keys and the name's characters; with Ctrl
      // they are the browser's.
      return !ctrl && ((vk >= vkA && vk <= vkZ) || (vk >= vk0 && vk <= vk9));
  }
}

bool EditorTakesKey(uint8_t vk, bool ctrl, bool meta) {
  if (meta) return false;
  if (vk == vkTab || vk == vkF5 || vk == vkF6) return true;
  if (ctrl && vk >= vkA && vk <= vkZ) return true;
  return GameTakesKey(vk, ctrl, meta);
}

uint8_t VirtualKeyFromPadButton(int button) {
  // The standard mapping's buttons by SDL's names, so that the default bindings say
  // what each one does (the d-pad, 12-15, is a direction).
  static constexpr const char* kNames[17] = {"a", "b", "x", "y", "leftshoulder", "rightshoulder", "", "",
                                             "back", "start", "leftstick", "rightstick", "", "", "", "", "guide"};
  static const std::array<uint8_t, 17> kVks = [] {
    std::array<uint8_t, 17> vks{};
    for (size_t b = 0; b < vks.size(); ++b) vks[b] = DefaultVkOfPadButton(kNames[b]);
    return vks;
  }();
  return button >= 0 && button < 17 ? kVks[static_cast<size_t>(button)] : 0;
}

bool TWebInput::Key(const TKeyEvent& e) {
  const int index = CodeIndex(e.Code);
  const uint8_t vk = VkOfIndex(index);
  if (!Active()) return false;
  if (vk == 0) return false;
  const auto s = static_cast<size_t>(index);
  const bool ctrl = e.Ctrl && vk != vkControl;
  const bool take = Target.TakesBrowserKeys() ? EditorTakesKey(vk, ctrl, e.Meta) : GameTakesKey(vk, ctrl, e.Meta);
  if (Swallowed[s]) {
    // The auto-repeats and the release of a key that made an Alt+Enter; a fresh press
    // (its release was missed while the page had no focus) counts again.
    if (!e.Down || e.Repeat) {
      if (!e.Down) Swallowed[s] = false;
      return take;
    }
    Swallowed[s] = false;
  }
  const bool altHeld = CodeDown[kAltIndices[0]] || CodeDown[kAltIndices[1]];
  if (e.Down && vk == vkReturn && !CodeDown[s] && altHeld) {
    // Alt+Enter switches the display; its Enter reaches neither the key table nor the
    // window, and its Alt is let go until pressed again.
    for (int k : {index, kAltIndices[0], kAltIndices[1]}) {
      const auto u = static_cast<size_t>(k);
      Swallowed[u] = k == index || CodeDown[u];
      CodeDown[u] = false;
    }
    Refresh(vkMenu);
    Target.DisplayChord();
    return true;
  }
  CodeDown[s] = e.Down;
  Refresh(vk);
  if (e.Down) {
    Target.KeyDown(vk);
    // A character the key types goes to the name window; a key that only names
    // itself ("Enter", "ArrowUp") types nothing, nor does a shortcut.
    if (!e.Ctrl && !e.Meta && !e.Key.empty()) {
      size_t chars = 0;
      for (unsigned char c : e.Key) chars += (c & 0xC0) != 0x80;
      if (chars == 1) Target.TextInput(std::string(e.Key));
    }
  }
  return take;
}

void TWebInput::Pointer(const TPointerEvent& e) {
  if (!Active()) return;
  // The canvas shows the 640 x 480 picture whole, stretched to its size on the page.
  int32_t sx = 0, sy = 0;
  bool inside = false;
  if (e.OnCanvas && e.Width > 0 && e.Height > 0) {
    const double fx = std::floor(e.X * 640.0 / e.Width), fy = std::floor(e.Y * 480.0 / e.Height);
    inside = fx >= 0 && fy >= 0 && fx < 640 && fy < 480;
    if (inside) sx = static_cast<int32_t>(fx), sy = static_cast<int32_t>(fy);
  }
  Input.SetMousePosition(sx, sy, inside);
  constexpr std::pair<int, uint8_t> kButtons[] = {{1, kMouseLeft}, {2, kMouseRight}};
  for (const auto& [bit, button] : kButtons) {
    const bool down = (e.Buttons & bit) != 0, was = (MouseDown & button) != 0;
    // A button goes down in the table only as it is pressed over the picture, not when
    // it comes onto the picture already held.
    const bool pressed = down && !(PointerButtons & bit) && inside;
    if (down ? !pressed || was : !was) continue;
    MouseDown = static_cast<uint8_t>(down ? MouseDown | button : MouseDown & ~button);
    Input.SetMouseButton(button, down);
  }
  PointerButtons = e.Buttons;
}

void TWebInput::Pad(const TPadReading& pad) {
  if (!Active()) return;
  std::array<bool, 17> buttons = pad.Connected ? pad.Buttons : std::array<bool, 17>{};
  for (int b = 0; b < 17; ++b) {
    const uint8_t vk = VirtualKeyFromPadButton(b);
    if (vk == 0) continue;
    const auto u = static_cast<size_t>(b);
    const bool was = ButtonDown[u];
    ButtonDown[u] = buttons[u];
    if (was == buttons[u]) continue;
    Refresh(vk);
    if (buttons[u]) Target.KeyDown(vk);
  }
  std::array<bool, 4> dirs{};
  if (pad.Connected) {
    dirs = {pad.AxisY < -kDeadZone, pad.AxisY > kDeadZone, pad.AxisX < -kDeadZone, pad.AxisX > kDeadZone};
    for (int i = 0; i < 4; ++i) dirs[static_cast<size_t>(i)] = dirs[static_cast<size_t>(i)] || buttons[static_cast<size_t>(kDPad[i])];
  }
  SetDirections(dirs);
}

// The pad's directions feed the direction states and also hold the arrow keys, so
// the menus and windows that read arrows work from the pad alone; a direction that
// comes on raises its arrow's key-down once.
void TWebInput::SetDirections(const std::array<bool, 4>& dirs) {
  const std::array<bool, 4> old = Dirs;
  Dirs = dirs;
  Input.SetJoystick(dirs[0], dirs[1], dirs[2], dirs[3]);
  for (size_t i = 0; i < 4; ++i) {
    if (old[i] == dirs[i]) continue;
    Refresh(kArrows[i]);
    if (dirs[i]) Target.KeyDown(kArrows[i]);
  }
}

// A virtual-key code is down while any of its sources is: two physical keys (left
// and right Ctrl, both Enters), a pad button or a pad direction.
void TWebInput::Refresh(uint8_t vk) {
  bool down = false;
  for (size_t i = 0; i < kCodes && !down; ++i) down = CodeDown[i] && VkOfIndex(static_cast<int>(i)) == vk;
  for (int b = 0; b < 17 && !down; ++b) down = ButtonDown[static_cast<size_t>(b)] && VirtualKeyFromPadButton(b) == vk;
  for (size_t i = 0; i < 4 && !down; ++i) down = kArrows[i] == vk && Dirs[i];
  Input.SetKey(vk, down);
}

void TWebInput::ReleaseAll() {
  CodeDown.fill(false);
  ButtonDown.fill(false);
  Dirs = {};
  MouseDown = 0;
  PointerButtons = 0;
  Input.ReleaseAll();
}

void TWebInput::ActiveChanged(bool wasActive) {
  if (wasActive == Active()) return;
  // Keys released while the page had no focus never reach it: nothing may stay held.
  if (!Active()) ReleaseAll();
  Target.FocusChanged(Active());
}

void TWebInput::SetFocus(bool focused) {
  const bool was = Active();
  Focused = focused;
  ActiveChanged(was);
}

void TWebInput::SetVisible(bool visible) {
  const bool was = Active();
  Visible = visible;
  ActiveChanged(was);
}

}  // namespace zv::web
