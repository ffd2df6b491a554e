#include "app/startup_problem.h"

#include "app/problem_box.h"

namespace zv {

namespace {

class TStartupProblem final : public sdl::TFrameTarget {
 public:
  TStartupProblem(const std::string& message, TPresenter* presenter, int frames, std::string* error)
      : Screen(message, presenter, error), FramesLeft(frames) {}

  void KeyDown(uint8_t vk) override { Screen.KeyDown(vk); }
  void TextInput(const std::string&) override {}
  void FocusChanged(bool) override {}
  void DisplayChord() override {}  // the box stays in its window
  void WindowClose() override { Closed = true; }
  TDXTimer& Timer() override { return Screen.Timer; }
  TInput& Input() override { return Screen.Input; }
  void Frame(int32_t) override {
    Screen.Frame();
    if (FramesLeft > 0) --FramesLeft;
  }
  bool CloseRequested() const override { return Closed || Screen.Done() || FramesLeft == 0; }
  bool FullScreen() const override { return false; }
  void ToggleFullScreen() override {}

 private:
  TProblemScreen Screen;
  int FramesLeft;
  bool Closed = false;
};

}  // namespace

std::unique_ptr<sdl::TFrameTarget> MakeStartupProblem(const sdl::TPlatformServices& services,
                                                      const std::string& message, int frames) {
  std::string error;
  auto target = std::make_unique<TStartupProblem>(message, services.Presenter, frames, &error);
  if (!error.empty()) return nullptr;
  return target;
}

}  // namespace zv
