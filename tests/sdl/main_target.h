#pragma once
// The main window as the program's event loop drives it, for tests that feed it SDL
// events through the real pump.
#include <cstdint>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/sdl/event_target.h"

namespace zv::test {

class TMainTarget : public sdl::TEventTarget {
 public:
  explicit TMainTarget(TfmZVMain& main) : Main(main) {}
  void KeyDown(uint8_t vk) override { Main.FormKeyDown(vk); }
  void TextInput(const std::string& utf8) override { Main.TextInput(utf8); }
  void FileChosen(const std::string& name, const std::vector<uint8_t>& bytes) override { Main.FileChosen(name, bytes); }
  void FocusChanged(bool active) override { Main.FocusChanged(active); }
  void DisplayChord() override { Main.DisplayChord(); }
  void WindowClose() override { Main.RequestClose(); }

 private:
  TfmZVMain& Main;
};

}  // namespace zv::test
