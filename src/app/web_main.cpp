// The program entry of the browser version: the main window over the browser backend,
// with the DATA folder packed with the page and the player's files in the browser's
// storage.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/main_target.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "assets/embedded.h"
#include "game/hero.h"
#include "platform/web/web_loop.h"
#include "windows/name_entry.h"
#include "windows/top10.h"

namespace {

// The fields the page's tests compare with the runner's state (same names).
std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);  // the name's Windows-1252 code
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The settings file kept in the browser's storage, read as the desktop reads its own.
// The page has no key names: key lines are ignored here and kept in the file.
zv::TSettingsFile PageSettings() {
  zv::TSettingsFile settings(std::string(zv::web::kWebHomeDir) + "zelvorn.conf",
                             zv::TKeyNames{[](const std::string&) { return 0; }, [](const std::string&) { return -1; }});
  settings.Load();
  return settings;
}

// The result server: the one the page found (its ?server=, the zelvorn-server serving
// it, one kept from an earlier visit), else result_server in the settings file kept in
// the browser's storage, read as the desktop reads its own; "" when none is set.
std::string ResultServerOfPage() {
  std::string why;
  if (const std::string page = zv::web::PageResultServer(); !page.empty()) {
    if (std::string url = zv::NormaliseResultServer(page, &why); !url.empty()) return url;
    std::fprintf(stderr, "zelvorn: %s\n", why.c_str());
  }
  const zv::TSettingsFile settings = PageSettings();
  if (const std::string& conf = settings.Settings().ResultServer; !conf.empty()) {
    if (std::string url = zv::NormaliseResultServer(conf, &why); !url.empty()) return url;
    std::fprintf(stderr, "zelvorn: %s\n", why.c_str());
  }
  return {};
}

// The main window as the browser loop drives it.
class TMainTarget final : public zv::TMainWindowTarget<zv::web::TFrameTarget> {
 public:
  explicit TMainTarget(const zv::web::TPlatformServices& services) {
    zv::TMainWindowServices s;
    s.Display = services.Display;
    s.Sound = services.Sound;
    s.Shell = services.Shell;
    s.Paths = {zv::web::kWebDataDir, zv::web::kWebHomeDir};
    s.Http = services.Http;
    s.ResultServer = ResultServerOfPage();
    // The volumes are kept as on the desktop.
    s.MusicVolume = Settings.Settings().MusicVolume;
    s.SoundVolume = Settings.Settings().SoundVolume;
    s.SettingChanged = [this](zv::TKeptSetting k) {
      if (k == zv::TKeptSetting::MusicVolume) Settings.SetMusicVolume(Main->Music().Volume(zv::TVolumeKind::Music));
      if (k == zv::TKeptSetting::SoundVolume) Settings.SetSoundVolume(Main->Music().Volume(zv::TVolumeKind::Sound));
    };
    Main = std::make_unique<zv::TfmZVMain>(s);
    Window = Main.get();
    Main->Results.NoServerNote =
        "No result server is set\n"
        "A result server is a website that keeps the scores of players online.\n"
        "To use one, add  ?server=its address  to this page's address";
    Main->dxd.Display = services.Display;
    Main->dxd.Surface.SetPresenter(services.Presenter);
    FetchWatchedReplay(services.Http);
  }

  bool TakesBrowserKeys() const override { return Main->TakesBrowserKeys(); }
  void Frame(int32_t lagCount) override {
    Main->dxtTimer(lagCount);
    // Quit: a tab is not the page's to close; it goes to the games page when there is one.
    if (Main->CloseRequested()) {
      Main->CloseHandled();
      if (!Main->Results.Placeholder()) {
        SaveAll();
        zv::web::LeavePage(zv::GamesPageURL(Main->Results.Base()));
      } else {
        Main->ShowNote("Thanks for playing: this tab can simply be closed");
      }
    }
  }
  void ResultServerFound() override {
    if (const std::string url = ResultServerOfPage(); !url.empty()) Main->Results.SetBase(url);
  }
  std::string LetGoForRoom() override { return Main->LetGoOfAKeptGame(); }
  // A page has no end of its own: the table is written whenever it may be the last
  // chance, as the desktop writes it when the program ends.
  void SaveAll() override {
    if (Main->ScoreTable) Main->ScoreTable->Save();
  }

  std::string StateJson() const override {
    const zv::TfmZVMain& m = *Main;
    const zv::TGame& g = *m.Game;
    std::string j = "{\"Mode\":" + std::to_string(static_cast<int>(m.Mode()));
    if (m.Menu) {
      j += ",\"MenuState\":" + std::to_string(m.Menu->MenuState) + ",\"Page\":" + std::to_string(m.Menu->Page);
      j += std::string(",\"CanResume\":") + (m.Menu->CanResume ? "true" : "false");
    }
    j += ",\"LevelNo\":" + std::to_string(g.LevelNo) + ",\"Lives\":" + std::to_string(g.Lives);
    j += ",\"Dots\":" + std::to_string(g.Dots) + ",\"KeysLeft\":" + std::to_string(g.KeysLeft);
    j += ",\"RandSeed\":" + std::to_string(g.Rand.RandSeed) + ",\"SoundOn\":" + (g.SoundOn ? "true" : "false");
    j += std::string(",\"FullScreen\":") + (m.dxd.FullScreen ? "true" : "false");
    j += std::string(",\"ImportAsked\":") + (m.ImportAsked() ? "true" : "false");
    if (g.Hero) j += ",\"Hero\":{\"X\":" + std::to_string(g.Hero->X) + ",\"Y\":" + std::to_string(g.Hero->Y) + "}";
    j += ",\"PlayerName\":" + JsonText(m.PlayerName) + ",\"Note\":" + JsonText(m.Note());
    j += ",\"ResultServer\":" + JsonText(m.Results.Placeholder() ? std::string() : m.Results.Base());
    if (const zv::TReplayWatch* w = m.Watching()) {
      // The watched game, to set against the runner's run of the same replay.
      const zv::TReplayPlayer& p = w->Play();
      const zv::TGame& wg = p.Game();
      j += ",\"Watch\":{\"Frames\":" + std::to_string(p.FramesRun()) + ",\"Of\":" + std::to_string(p.FrameCount());
      j += std::string(",\"AtEnd\":") + (p.AtEnd() ? "true" : "false") + ",\"Failed\":" + (p.Failed() ? "true" : "false");
      j += ",\"LevelNo\":" + std::to_string(wg.LevelNo) + ",\"Lives\":" + std::to_string(wg.Lives);
      j += ",\"FinalScore\":" + std::to_string(wg.FinalScore()) + ",\"RandSeed\":" + std::to_string(wg.Rand.RandSeed);
      if (wg.Hero) j += ",\"Hero\":{\"X\":" + std::to_string(wg.Hero->X) + ",\"Y\":" + std::to_string(wg.Hero->Y) + "}";
      j += "}";
    }
    const zv::TModalWindow* modal = m.Modal && !m.Modal->IsClosed() ? m.Modal.get() : nullptr;
    const char* kind = !modal ? "none" : dynamic_cast<const zv::TForm2*>(modal) ? "top10" : dynamic_cast<const zv::TForm3*>(modal) ? "name" : "other";
    j += std::string(",\"Modal\":\"") + kind + "\"";
    j += ",\"Scores\":[";
    if (m.ScoreTable)
      for (size_t i = 0; i < m.ScoreTable->Entries.size(); ++i) {
        const zv::TScoreEntry& e = m.ScoreTable->Entries[i];
        j += (i ? "," : "") + std::string("{\"Name\":") +
             JsonText(std::string(e.Name, e.NameLength <= sizeof e.Name ? e.NameLength : sizeof e.Name)) +
             ",\"Score\":" + std::to_string(e.Score) + "}";
      }
    return j + "]}";
  }

 private:
  // /play/?replay=ID, the games page's "Watch": the proven replay is fetched from the
  // result server that serves this page (one folder up) and played as the desktop's
  // --replay plays a file, with the same keys.
  void FetchWatchedReplay(zv::THttpClient* http) {
    const std::string id = zv::web::PageQuery("replay");
    if (id.empty() || !http) return;
    if (id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos) {
      Main->ReportError("The address asks for replay \"" + id + "\", which is not a replay's number.");
      return;
    }
    zv::THttpRequest request;
    request.Url = "../api/v1/replays/" + id + "/replay";
    request.TimeoutMs = 20000;
    http->Send(std::move(request), [this, id](const zv::THttpAnswer& a) {
      if (a.Status != 200) {
        Main->ReportError("Replay " + id + " could not be fetched from the result server (" +
                          (a.Status == 0 ? a.Error : a.Status == 404 ? std::string("it has no proven replay of that number")
                                                                     : "HTTP status " + std::to_string(a.Status)) +
                          ").");
        return;
      }
      // Outside the save folder: a watched replay is not one of the player's kept games.
      const std::string path = "/tmp/replay-" + id + ".replay";
      std::ofstream(path, std::ios::binary).write(a.Body.data(), static_cast<std::streamsize>(a.Body.size()));
      Main->WatchReplay(path);
    });
  }

  zv::TSettingsFile Settings = PageSettings();
  std::unique_ptr<zv::TfmZVMain> Main;
};

}  // namespace

int main() {
  // The music is not in the browser build's program but in files beside the page, so
  // that the first visit waits only for what the first frame needs.
  std::vector<std::string> music;
  for (int k = 0; k < zv::EmbeddedTrackCount(); ++k) music.push_back(std::string("music/") + zv::EmbeddedTrack(k).Name + ".ogg");
  zv::web::SetMusicFiles(music);
  zv::web::RunGame([](const zv::web::TPlatformServices& services) { return std::make_unique<TMainTarget>(services); });
  return 0;
}
