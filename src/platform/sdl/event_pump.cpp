#include "platform/sdl/event_pump.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace zv::sdl {

namespace {
constexpr uint8_t kArrows[4] = {vkUp, vkDown, vkLeft, vkRight};
bool Dir(const TPadDirections& d, int i) { return i == 0 ? d.Up : i == 1 ? d.Down : i == 2 ? d.Left : d.Right; }
}  // namespace

TEventPump::TEventPump(TInput& input, TEventTarget& target) : Input(input), Target(target) {
  SetBindings(TBindings::Defaults());
}

void TEventPump::SetBindings(const TBindings& bindings) {
  ReleaseAll();  // a key held now may mean something else after
  const TKeyTable t = ResolveBindings(bindings);
  VkOf = t.VkOfScancode;
  VkOfButton = t.VkOfButton;
  for (size_t d = 0; d < 4; ++d) Input.SetStateKeys(static_cast<TInputState>(isUp + d), t.MoveKeys[d]);
}

TEventPump::~TEventPump() {
  if (Pad) SDL_GameControllerClose(Pad);
  if (Joy) SDL_JoystickClose(Joy);
}

int TEventPump::LoadUserMappings() {
  std::string dir;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
    dir = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    dir = std::string(h) + "/.config";
  else
    return 0;
  const std::string path = dir + "/zelvorn/gamecontrollerdb.txt";
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return 0;  // no such file: SDL's own database serves
  const int added = SDL_GameControllerAddMappingsFromRW(rw, 1);
  return added < 0 ? 0 : added;
}

bool TEventPump::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      // Only a signal sends it (closing the window is a window event, below).
      Target.Terminate();
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (IsActive) KeyChanged(e.key.keysym.scancode, e.type == SDL_KEYDOWN, e.key.repeat != 0);
      break;
    case SDL_TEXTINPUT:
      if (IsActive) Target.TextInput(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (IsActive) PointerAt(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (IsActive && (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT)) {
        PointerAt(e.button.x, e.button.y);
        Input.SetMouseButton(e.button.button == SDL_BUTTON_LEFT ? kMouseLeft : kMouseRight,
                             e.type == SDL_MOUSEBUTTONDOWN);
      }
      break;
    case SDL_DROPFILE:
      // A file dropped on the window: the level editor imports a set from it.
      if (e.drop.file) {
        FileDropped(e.drop.file);
        SDL_free(e.drop.file);
      }
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) Input.SetMousePosition(0, 0, false);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocus(false);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocus(true);
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) Target.WindowClose();
      break;

    case SDL_CONTROLLERDEVICEADDED:
      DeviceAdded(e.cdevice.which, true);
      break;
    case SDL_JOYDEVICEADDED:
      DeviceAdded(e.jdevice.which, false);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      DeviceRemoved(e.cdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      DeviceRemoved(e.jdevice.which);
      break;

    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Pad && IsActive && Ours(e.cbutton.which))
        PadButtonChanged(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad && IsActive && Ours(e.caxis.which)) ReadPad();
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if (Joy && IsActive && Ours(e.jbutton.which))
        PadButtonChanged(PadButtonFromJoystickButton(e.jbutton.button), e.type == SDL_JOYBUTTONDOWN);
      break;
    case SDL_JOYAXISMOTION:
    case SDL_JOYHATMOTION:
      if (Joy && IsActive && Ours(e.jaxis.which)) ReadPad();
      break;
    default:
      break;
  }
  return true;
}

void TEventPump::KeyChanged(int scancode, bool down, bool repeat) {
  if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return;
  const auto s = static_cast<size_t>(scancode);
  const uint8_t vk = VkOf[s];
  if (vk == 0) return;
  if (Swallowed[s]) {
    // The auto-repeats and the release of a key that made an Alt+Enter; a fresh press
    // (one whose release was missed while another window had the focus) counts again.
    if (!down || repeat) {
      if (!down) Swallowed[s] = false;
      return;
    }
    Swallowed[s] = false;
  }
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  if (down && enter && !ScanDown[s] && (ScanDown[SDL_SCANCODE_LALT] || ScanDown[SDL_SCANCODE_RALT])) {
    // Alt+Enter is the display switch of desktop games. Its Enter never reaches the key
    // table or the window (no menu choice, no name confirmed), and its Alt is let go
    // in the key table until pressed again, so holding it lays no further bombs.
    for (size_t k : {s, static_cast<size_t>(SDL_SCANCODE_LALT), static_cast<size_t>(SDL_SCANCODE_RALT)}) {
      Swallowed[k] = k == s || ScanDown[k];
      ScanDown[k] = false;
    }
    // Whatever the player's keys make of Alt, it is let go.
    Refresh(VkOf[SDL_SCANCODE_LALT]);
    Refresh(VkOf[SDL_SCANCODE_RALT]);
    Target.DisplayChord();
    return;
  }
  ScanDown[s] = down;
  Refresh(vk);
  // The window's key-down event fires for auto-repeats too, as form key events do.
  if (down) Target.KeyDown(vk);
}

void TEventPump::PointerAt(int wx, int wy) {
  int sx = wx, sy = wy;
  bool inside = sx >= 0 && sy >= 0 && sx < 640 && sy < 480;
  if (Map) inside = Map(wx, wy, sx, sy);
  Input.SetMousePosition(sx, sy, inside);
}

void TEventPump::FileDropped(const char* path) {
  // Read up to one byte past the most a level set's archive may be (game/set_archive.h),
  // so that the reader can refuse a larger file as such; an unreadable one comes empty.
  constexpr size_t kMost = size_t{64} << 20;
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(path, "rb")) {
    uint8_t chunk[1 << 16];
    for (size_t n; bytes.size() <= kMost && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
      bytes.insert(bytes.end(), chunk, chunk + n);
    if (std::ferror(f)) bytes.clear();  // a read cut off is unreadable, not a damaged archive
    std::fclose(f);
  }
  const std::string full = path;
  Target.FileChosen(full.substr(full.find_last_of('/') + 1), bytes);
}

void TEventPump::PadButtonChanged(int button, bool down) {
  if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return;
  if (button == SDL_CONTROLLER_BUTTON_DPAD_UP || button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ||
      button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
    ReadPad();
    return;
  }
  const uint8_t vk = VkOfButton[static_cast<size_t>(button)];
  if (vk == 0) return;
  const bool was = ButtonDown[static_cast<size_t>(button)];
  ButtonDown[static_cast<size_t>(button)] = down;
  Refresh(vk);
  if (down && !was) Target.KeyDown(vk);
}

// The pad's directions feed the direction states, and also hold the arrow keys, so
// the menus and windows that read arrows work from the pad alone. A direction that
// comes on raises its arrow's key-down once, like a key pressed without auto-repeat.
void TEventPump::SetDirections(const TPadDirections& d) {
  const TPadDirections old = Dirs;
  Dirs = d;
  Input.SetJoystick(d.Up, d.Down, d.Left, d.Right);
  for (int i = 0; i < 4; ++i) {
    if (Dir(old, i) == Dir(d, i)) continue;
    Refresh(kArrows[i]);
    if (Dir(d, i)) Target.KeyDown(kArrows[i]);
  }
}

// A virtual-key code is down while any of its sources is: two physical keys (left
// and right Ctrl, both Enters), a pad button or a pad direction.
void TEventPump::Refresh(uint8_t vk) {
  bool down = false;
  for (size_t s = 0; s < ScanDown.size() && !down; ++s) down = ScanDown[s] && VkOf[s] == vk;
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && !down; ++b)
    down = ButtonDown[static_cast<size_t>(b)] && VkOfButton[static_cast<size_t>(b)] == vk;
  for (int i = 0; i < 4 && !down; ++i) down = kArrows[i] == vk && Dir(Dirs, i);
  Input.SetKey(vk, down);
}

void TEventPump::ReleaseAll() {
  ScanDown.fill(false);
  ButtonDown.fill(false);
  Stick = DPad = Dirs = {};
  Input.ReleaseAll();
}

void TEventPump::SetFocus(bool active) {
  if (active == IsActive) return;
  IsActive = active;
  // Keys released while another window had the focus never reach us: nothing may
  // stay held.
  if (!active) ReleaseAll();
  Target.FocusChanged(active);
  if (active && PadOpen()) ReadPad();
}

void TEventPump::DeviceAdded(int deviceIndex, bool controllerEvent) {
  if (PadOpen()) return;
  // A controller announces itself twice (as joystick and as controller): take it
  // once, as a controller.
  if (!controllerEvent && SDL_IsGameController(deviceIndex)) return;
  OpenPad(deviceIndex);
}

void TEventPump::DeviceRemoved(SDL_JoystickID id) {
  if (!Ours(id)) return;
  ClosePad();
  OpenFirstPad();
}

void TEventPump::OpenFirstPad() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (OpenPad(i)) return;
}

bool TEventPump::OpenPad(int deviceIndex) {
  if (SDL_IsGameController(deviceIndex)) {
    Pad = SDL_GameControllerOpen(deviceIndex);
    if (Pad) PadId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Pad));
  } else {
    Joy = SDL_JoystickOpen(deviceIndex);
    if (Joy) PadId = SDL_JoystickInstanceID(Joy);
  }
  if (!PadOpen()) return false;
  ReadPad();
  return true;
}

void TEventPump::ClosePad() {
  if (Pad) SDL_GameControllerClose(Pad);
  if (Joy) SDL_JoystickClose(Joy);
  Pad = nullptr;
  Joy = nullptr;
  PadId = -1;
  // Whatever the pad held is let go.
  ButtonDown.fill(false);
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
    if (uint8_t vk = VkOfButton[static_cast<size_t>(b)]) Refresh(vk);
  Stick = DPad = {};
  SetDirections({});
}

// Reads the directions of the whole pad at once: stick and d-pad (or hat) together.
void TEventPump::ReadPad() {
  if (!IsActive) return;
  if (Pad) {
    Stick = StickDirections(SDL_GameControllerGetAxis(Pad, SDL_CONTROLLER_AXIS_LEFTX),
                            SDL_GameControllerGetAxis(Pad, SDL_CONTROLLER_AXIS_LEFTY));
    DPad = {SDL_GameControllerGetButton(Pad, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0,
            SDL_GameControllerGetButton(Pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0,
            SDL_GameControllerGetButton(Pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0,
            SDL_GameControllerGetButton(Pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0};
  } else if (Joy) {
    Stick = SDL_JoystickNumAxes(Joy) >= 2 ? StickDirections(SDL_JoystickGetAxis(Joy, 0), SDL_JoystickGetAxis(Joy, 1))
                                          : TPadDirections{};
    DPad = SDL_JoystickNumHats(Joy) >= 1 ? HatDirections(SDL_JoystickGetHat(Joy, 0)) : TPadDirections{};
  } else {
    return;
  }
  SetDirections(Stick | DPad);
}

}  // namespace zv::sdl
