// The program entry: reads the command line, finds the game's files beside the
// program and runs the main window over SDL.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_target.h"
#include "app/main_window.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/startup_problem.h"
#include "platform/account.h"
#include "platform/net/curl_http.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/run_loop.h"
#include "platform/sdl/sdl_memory.h"

namespace {

// The main window as the SDL loop drives it.
class TMainTarget final : public zv::TMainWindowTarget<zv::sdl::TFrameTarget> {
 public:
  TMainTarget(const zv::sdl::TPlatformServices& services, const zv::TGamePaths& paths, int frames,
              zv::TSettingsFile& settings, const std::string& resultServer, zv::THttpClient* http,
              const zv::TCommandLine& cl)
      : FramesLeft(frames), Settings(settings) {
    zv::TMainWindowServices s;
    s.Display = services.Display;
    s.Sound = services.Sound;
    s.Shell = services.Shell;
    s.Paths = paths;
    s.DataSums = zv::BuiltDataFiles();
    s.SoundOn = settings.Settings().Sound;
    s.MusicVolume = settings.Settings().MusicVolume;
    s.SoundVolume = settings.Settings().SoundVolume;
    s.Bindings = zv::sdl::CanonicalNames(settings.Settings().Bindings);
    s.SettingChanged = [this](zv::TKeptSetting k) { Keep(k); };
    s.ResultServer = resultServer;
    s.Attract = settings.Settings().Attract;
    s.ProblemsInGame = true;
    s.Http = http;
    // It holds the 640 x 480 back buffer: whole pages, made at once.
    Main = zv::sdl::MakeMapped<zv::TfmZVMain>(s);
    Window = Main.get();
    Main->dxd.Display = services.Display;
    Main->dxd.Surface.SetPresenter(services.Presenter);
    Main->Results.SettingsFile = settings.Path();
    // The details went to the terminal too; the game shows them once, over its first frames.
    if (const std::string report = settings.ProblemReport(); !report.empty()) Main->ReportError(report);
    if (!cl.LevelsDir.empty()) Main->UseLevelSet(zv::ReadLevelSet(cl.LevelsDir), true);
    // A level that cannot be opened is told as any error is, and the editor opens on a
    // new level instead: the player is not thrown out of the game.
    if (cl.Edit) {
      try {
        Main->OpenEditor(cl.EditFile);
      } catch (const std::exception& e) {
        Main->ReportError(e.what());
        Main->OpenEditor("");
      }
    }
    if (!cl.ReplayFile.empty()) Main->WatchReplay(cl.ReplayFile);
  }

  void WindowClose() override { Main->RequestClose(); }
  void Frame(int32_t lagCount) override {
    Main->dxtTimer(lagCount);
    if (FramesLeft > 0) --FramesLeft;
  }
  bool CloseRequested() const override { return Main->CloseRequested() || FramesLeft == 0; }
  void SoundDeviceFailed() override { Main->SoundDeviceFailed(); }

 private:
  // Writes a changed setting to the settings file; a file that cannot be written is
  // told once, and the game goes on with the setting for this run.
  void Keep(zv::TKeptSetting k) {
    std::string problem;
    switch (k) {
      case zv::TKeptSetting::Sound: problem = Settings.SetSound(Main->SoundWanted); break;
      case zv::TKeptSetting::FullScreen: problem = Settings.SetFullScreen(Main->dxd.FullScreen); break;
      case zv::TKeptSetting::Scale: problem = Settings.SetScale(Main->dxd.Scale); break;
      case zv::TKeptSetting::MusicVolume:
        problem = Settings.SetMusicVolume(Main->Music().Volume(zv::TVolumeKind::Music));
        break;
      case zv::TKeptSetting::SoundVolume:
        problem = Settings.SetSoundVolume(Main->Music().Volume(zv::TVolumeKind::Sound));
        break;
    }
    if (!problem.empty() && !WriteFailed) {
      WriteFailed = true;
      std::fprintf(stderr, "zelvorn: the settings are not kept: %s\n", problem.c_str());
    }
  }

  zv::sdl::TMappedPtr<zv::TfmZVMain> Main;
  int FramesLeft;  // frames until the program ends by itself; negative: no limit
  zv::TSettingsFile& Settings;
  bool WriteFailed = false;
};

std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // Messages name the program as the player knows it, not by the path it was started from.
  const std::string program = "zelvorn";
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
  if (!cl.LevelsDir.empty()) {
    // A folder that holds no set is told before any window opens.
    try {
      zv::ReadLevelSet(cl.LevelsDir);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", program.c_str(), e.what());
      return 2;
    }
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
    // Made on first use; when it cannot be, the main window tells the player at start.
    zv::MakeSaveFolder(choice.Paths.HomeDir);
  }
  const zv::TGamePaths paths = choice.Paths;

  // The player's settings; a bad line is told here, once, and the game goes on.
  zv::TSettingsFile settings(zv::SettingsPath(choice.Installed, paths.HomeDir, Env("XDG_CONFIG_HOME"), Env("HOME")),
                             zv::TKeyNames{zv::sdl::ScancodeFromName, zv::sdl::PadButtonFromName});
  settings.Load();
  for (const std::string& p : settings.Problems()) std::fprintf(stderr, "zelvorn: %s\n", p.c_str());

  // The result server: --result-server, ZELVORN_RESULT_SERVER, the settings file.
  std::string serverProblem;
  const std::string resultServer =
      zv::ResolveResultServer(cl, Env("ZELVORN_RESULT_SERVER"), settings.Settings().ResultServer, &serverProblem);
  if (resultServer.empty()) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), serverProblem.c_str());
    return 2;
  }

  // The game's own requests (F2 sends the result itself): made before the main window,
  // ended after it.
  zv::net::TCurlHttp http;
  zv::sdl::TRunOptions options;
  options.Windowed = cl.DisplayGiven ? cl.Windowed : !settings.Settings().FullScreen;
  options.Scale = settings.Settings().Scale;
  options.Bindings = settings.Settings().Bindings;
  options.Picture = settings.Settings().Picture;
  bool failed = false;
  const int status = zv::sdl::RunGame(
      options, [&](const zv::sdl::TPlatformServices& services) -> std::unique_ptr<zv::sdl::TFrameTarget> {
        const int frames = cl.Frames > 0 ? cl.Frames : -1;
        try {
          return std::make_unique<TMainTarget>(services, paths, frames, settings, resultServer, &http, cl);
        } catch (const std::exception& e) {
          // Told in the game's window, where the pad closes it too; the system's box
          // when it cannot be drawn there.
          auto problem = zv::MakeStartupProblem(services, e.what(), frames);
          if (!problem) throw;
          std::fprintf(stderr, "%s: %s\n", program.c_str(), e.what());
          failed = true;
          return problem;
        }
      });
  return failed ? 1 : status;
}
