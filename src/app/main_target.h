#pragma once
// The main window as a door's frame loop drives it: the window events (a file the
// player gives the game among them), the input table, the frame timer and the display
// switch reach the main window alike on the desktop (app/main.cpp) and in the browser
// (app/web_main.cpp). Each program's target derives from this over its door's own
// target and adds what that door alone needs.
#include <cstdint>
#include <string>
#include <vector>

#include "app/main_window.h"

namespace zv {

template <class TDoorTarget>
class TMainWindowTarget : public TDoorTarget {
 public:
  void KeyDown(uint8_t vk) override { Window->FormKeyDown(vk); }
  void TextInput(const std::string& utf8) override { Window->TextInput(utf8); }
  void FileChosen(const std::string& name, const std::vector<uint8_t>& bytes) override {
    Window->FileChosen(name, bytes);
  }
  void FocusChanged(bool active) override { Window->FocusChanged(active); }
  void DisplayChord() override { Window->DisplayChord(); }
  TDXTimer& Timer() override { return Window->dxt; }
  TInput& Input() override { return Window->dxi; }
  bool FullScreen() const override { return Window->dxd.FullScreen; }
  void ToggleFullScreen() override { Window->ToggleFullScreen(); }

 protected:
  // The main window, owned by the derived target, which sets this once it is made.
  TfmZVMain* Window = nullptr;
};

}  // namespace zv
