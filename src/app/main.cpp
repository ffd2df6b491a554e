// The program entry: reads the command line, finds the game's files beside the
// program and runs the main window over SDL.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/paths.h"
#include "platform/account.h"
#include "platform/sdl/run_loop.h"

namespace {

// The main window as the SDL loop drives it.
class TMainTarget final : public zv::sdl::TFrameTarget {
 public:
  TMainTarget(const zv::sdl::TPlatformServices& services, const zv::TGamePaths& paths, int frames,
              const std::string& resultServer)
      : FramesLeft(frames) {
    zv::TMainWindowServices s;
    s.Display = services.Display;
    s.Sound = services.Sound;
    s.Shell = services.Shell;
    s.Paths = paths;
    s.ResultServer = resultServer;
    Main = std::make_unique<zv::TfmZVMain>(s);
    Main->dxd.Display = services.Display;
    Main->dxd.Surface.SetPresenter(services.Presenter);
  }

  void KeyDown(uint8_t vk) override { Main->FormKeyDown(vk); }
  void TextInput(const std::string& utf8) override { Main->TextInput(utf8); }
  void FocusChanged(bool active) override { Main->FocusChanged(active); }
  zv::TDXTimer& Timer() override { return Main->dxt; }
  zv::TInput& Input() override { return Main->dxi; }
  void Frame(int32_t lagCount) override {
    Main->dxtTimer(lagCount);
    if (FramesLeft > 0) --FramesLeft;
  }
  bool CloseRequested() const override { return Main->CloseRequested() || FramesLeft == 0; }
  bool FullScreen() const override { return Main->dxd.FullScreen; }
  void ToggleFullScreen() override { Main->ToggleFullScreen(); }

 private:
  std::unique_ptr<zv::TfmZVMain> Main;
  int FramesLeft;  // frames until the program ends by itself; negative: no limit
};

std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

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
  // beside the program; an installed one keeps the player's files in the player's
  // data folder.
  zv::TPathFacts facts;
  facts.ProgramDir = zv::sdl::ProgramDir();
  facts.DataFromProgram = ZELVORN_INSTALL_DATA_FROM_BIN;
  facts.InstalledData = ZELVORN_INSTALL_DATA_DIR;
  facts.XdgDataHome = Env("XDG_DATA_HOME");
  facts.Home = Env("HOME");
  if (!facts.Home || facts.Home->empty()) facts.AccountHome = zv::AccountHomeDir();
  const zv::TPathChoice choice = zv::ChooseGamePaths(facts, [](const std::string& d) { return zv::IsDirectory(d); });
  if (!choice.Warning.empty()) std::fprintf(stderr, "zelvorn: %s\n", choice.Warning.c_str());
  if (choice.Installed) {
    // Made on first use; when it cannot be, saving names the file that failed.
    const std::string problem = zv::MakeSaveFolder(choice.Paths.HomeDir);
    if (!problem.empty()) std::fprintf(stderr, "zelvorn: %s\n", problem.c_str());
  }
  const zv::TGamePaths paths = choice.Paths;

  // The settings file's result_server line joins here once the settings file is read.
  std::string serverProblem;
  const std::string resultServer = zv::ResolveResultServer(cl, Env("ZELVORN_RESULT_SERVER"), "", &serverProblem);
  if (resultServer.empty()) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), serverProblem.c_str());
    return 2;
  }

  zv::sdl::TRunOptions options;
  options.Windowed = cl.Windowed;
  return zv::sdl::RunGame(options, [&](const zv::sdl::TPlatformServices& services) {
    return std::make_unique<TMainTarget>(services, paths, cl.Frames > 0 ? cl.Frames : -1, resultServer);
  });
}
