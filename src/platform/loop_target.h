#pragma once
// The one loop interface: what a door's frame loop drives. Both doors (the desktop's
// over SDL, platform/sdl/run_loop.h, and the browser's, platform/web/web_loop.h) run
// the main window through it: its window events, its input table, its frame timer and
// its frame. Each door's target adds only what that door alone needs.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dxdraw.h"
#include "platform/input.h"
#include "platform/keys.h"

namespace zv {

// The window events a door delivers: to the main window, or to a test's recorder.
class TEventTarget {
 public:
  virtual ~TEventTarget() = default;
  virtual void KeyDown(uint8_t vk) = 0;
  virtual void TextInput(const std::string& utf8) = 0;
  virtual void FocusChanged(bool active) = 0;
  // Alt+Enter, the desktop's display switch: F8 unless the target tells the chord apart
  // (its Alt may have laid a bomb a moment before).
  virtual void DisplayChord() { KeyDown(vkF8); }
  // A file the player gave the game: chosen in the page's file chooser, or dropped on
  // the window; `name` is its name without a folder.
  virtual void FileChosen(const std::string& name, const std::vector<uint8_t>& bytes) { (void)name, (void)bytes; }
  // Whether the screen in front of the player uses keys that a browser keeps for
  // itself elsewhere (the level editor's Tab, F5, F6 and Ctrl with a letter): the page
  // then gives them to the game.
  virtual bool TakesBrowserKeys() const { return false; }
  // The window's close button (the target decides whether the program ends).
  virtual void WindowClose() {}
  // The program is told to end (SIGTERM, SIGINT): it ends after this returns.
  virtual void Terminate() {}
};

// What the loop drives: the main window, through its events, input table and timer.
class TLoopTarget : public TEventTarget {
 public:
  virtual TDXTimer& Timer() = 0;
  virtual TInput& Input() = 0;
  virtual void Frame(int32_t lagCount) = 0;
  virtual bool FullScreen() const = 0;
  virtual void ToggleFullScreen() = 0;
  // The sound device that was promised at start could not be opened after all: the
  // game plays on silent.
  virtual void SoundDeviceFailed() {}
};

}  // namespace zv
