#pragma once
// Turns SDL events into what the main window and the input table expect: key presses
// (auto-repeats included) raise the window's key-down event and hold their
// virtual-key code in the live key table; typed text and focus changes are passed
// on; joystick 0 (a game controller, or a plain joystick) drives the four direction
// states and presses keys with its buttons, and may be plugged in or out at any time.
// Alt+Enter switches the display as F8 does (the target hears it as the chord), and is
// nothing else.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/input.h"
#include "platform/sdl/event_target.h"
#include "platform/sdl/keymap.h"

namespace zv::sdl {

class TEventPump {
 public:
  // Starts with today's keys (TBindings::Defaults).
  TEventPump(TInput& input, TEventTarget& target);
  ~TEventPump();
  TEventPump(const TEventPump&) = delete;
  TEventPump& operator=(const TEventPump&) = delete;

  // Puts the player's keys and buttons in force (and the input's direction keys).
  void SetBindings(const TBindings& bindings);

  // Maps a point of the window to the surface's 640 x 480 pixels; false when it lies
  // outside the picture (on a border the scaling leaves). Without one, window pixels
  // are surface pixels.
  using TPointerMap = std::function<bool(int wx, int wy, int& sx, int& sy)>;
  void SetPointerMap(TPointerMap map) { Map = std::move(map); }

  // Handles one event; false when the program is asked to end.
  bool Handle(const SDL_Event& e);

  bool Active() const { return IsActive; }
  bool PadOpen() const { return Pad != nullptr || Joy != nullptr; }

  // Loads $XDG_CONFIG_HOME/zelvorn/gamecontrollerdb.txt (or ~/.config/...) when it
  // exists, on top of SDL's own controller database. Returns the mappings added.
  static int LoadUserMappings();

 private:
  void KeyChanged(int scancode, bool down, bool repeat);
  void PointerAt(int wx, int wy);
  void FileDropped(const char* path);
  void PadButtonChanged(int button, bool down);
  void SetDirections(const TPadDirections& d);
  void Refresh(uint8_t vk);
  void ReleaseAll();
  void SetFocus(bool active);
  void DeviceAdded(int deviceIndex, bool controllerEvent);
  void DeviceRemoved(SDL_JoystickID id);
  void OpenFirstPad();
  bool OpenPad(int deviceIndex);
  void ClosePad();
  void ReadPad();
  bool Ours(SDL_JoystickID id) const { return PadOpen() && id == PadId; }

  TInput& Input;
  TEventTarget& Target;
  TPointerMap Map;
  bool IsActive = true;

  std::array<uint8_t, SDL_NUM_SCANCODES> VkOf{};
  std::array<uint8_t, SDL_CONTROLLER_BUTTON_MAX> VkOfButton{};
  std::array<bool, SDL_NUM_SCANCODES> ScanDown{};
  std::array<bool, SDL_NUM_SCANCODES> Swallowed{};  // keys of an Alt+Enter, ignored until released
  std::array<bool, SDL_CONTROLLER_BUTTON_MAX> ButtonDown{};
  TPadDirections Stick, DPad, Dirs;

  SDL_GameController* Pad = nullptr;  // joystick 0 with a controller mapping
  SDL_Joystick* Joy = nullptr;        // or without one
  SDL_JoystickID PadId = -1;
};

}  // namespace zv::sdl
