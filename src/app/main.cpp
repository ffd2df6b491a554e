// The program entry: reads the command line, finds the game's files beside the
// program and runs the main window over SDL.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_window.h"
#include "platform/sdl/run_loop.h"

namespace {

// The main window as the SDL loop drives it.
class TMainTarget final : public zv::sdl::TFrameTarget {
 public:
  TMainTarget(const zv::sdl::TPlatformServices& services, const zv::TGamePaths& paths) {
    zv::TMainWindowServices s;
    s.Display = services.Display;
    s.Sound = services.Sound;
    s.Shell = services.Shell;
    s.Paths = paths;
    Main = std::make_unique<zv::TfmZVMain>(s);
    Main->dxd.Display = services.Display;
    Main->dxd.Surface.SetPresenter(services.Presenter);
  }

  void KeyDown(uint8_t vk) override { Main->FormKeyDown(vk); }
  void TextInput(const std::string& utf8) override { Main->TextInput(utf8); }
  void FocusChanged(bool active) override { Main->FocusChanged(active); }
  zv::TDXTimer& Timer() override { return Main->dxt; }
  zv::TInput& Input() override { return Main->dxi; }
  void Frame(int32_t lagCount) override { Main->dxtTimer(lagCount); }
  bool CloseRequested() const override { return Main->CloseRequested(); }
  bool FullScreen() const override { return Main->dxd.FullScreen; }
  void ToggleFullScreen() override { Main->ToggleFullScreen(); }

 private:
  std::unique_ptr<zv::TfmZVMain> Main;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 0 && argv[0] && *argv[0] ? argv[0] : "zelvorn";
  const zv::TCommandLine cl = zv::ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (cl.Action) {
    case zv::TCommandAction::Help:
      std::fputs(zv::UsageText(program).c_str(), stdout);
      return 0;
    case zv::TCommandAction::Version:
      std::printf("zelvorn %s\n", ZELVORN_VERSION);
      return 0;
    case zv::TCommandAction::Error:
      std::fprintf(stderr, "%s: %s\nTry '%s --help' for the options.\n", program.c_str(), cl.Error.c_str(),
                   program.c_str());
      return 2;
    case zv::TCommandAction::Run:
      break;
  }

  // A build-tree or portable game keeps its data, the continue file and the scores
  // beside the program.
  const std::string dir = zv::sdl::ProgramDir();
  const zv::TGamePaths paths{dir + "DATA/", dir};

  zv::sdl::TRunOptions options;
  options.Windowed = cl.Windowed;
  return zv::sdl::RunGame(options, [&](const zv::sdl::TPlatformServices& services) {
    return std::make_unique<TMainTarget>(services, paths);
  });
}
