#pragma once
// The window events the platform delivers: to the main window, or to a test's recorder.
#include <cstdint>
#include <string>

namespace zv::sdl {

class TEventTarget {
 public:
  virtual ~TEventTarget() = default;
  virtual void KeyDown(uint8_t vk) = 0;
  virtual void TextInput(const std::string& utf8) = 0;
  virtual void FocusChanged(bool active) = 0;
  // The window's close button (the target decides whether the program ends).
  virtual void WindowClose() {}
  // The program is told to end (SIGTERM, SIGINT): it ends after this returns.
  virtual void Terminate() {}
};

}  // namespace zv::sdl
