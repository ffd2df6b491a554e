#include "app/main_window.h"

#include <cstdio>

#include "assets/embedded.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/pack.h"
#include "windows/name_entry.h"
#include "windows/top10.h"

namespace zv {

TfmZVMain::TfmZVMain(const TMainWindowServices& services)
    : wl(services.Sound),
      dxs(services.Sound),
      Results(services.Shell, services.ResultServer.empty() ? DefaultResultServer() : services.ResultServer),
      DisplayDoor(services.Display),
      ShellDoor(services.Shell),
      Paths(services.Paths),
      SettingChanged(services.SettingChanged) {
  Keys = services.Bindings;
  SoundWanted = services.SoundOn;
  // While no real result server is set, F2 and the games page say so on screen.
  Results.Note = [this](const std::string& text) { ShowNote(text); };
  // The pictures and sounds stored in the program.
  ilS.Assign(LoadLevelPictures());
  ilP.Assign(LoadActorPictures());
  ilD.Assign(LoadDeskPictures());
  wl.Assign(LoadWaves());
  // The surface initialises itself while the window is created, before FormCreate; the
  // frame timer runs exactly while the surface is initialised.
  dxd.Display = DisplayDoor;
  dxd.OnInitialize = [this] { dxt.SetEnabled(true); };
  dxd.OnFinalize = [this] { dxt.SetEnabled(false); };
  dxd.Initialize();
  FormCreate();
}

TfmZVMain::~TfmZVMain() { FormDestroy(); }

namespace {

// Every file the game cannot do without. Checked at start-up so that a missing or
// damaged DATA folder is named at once instead of in the middle of a game.
void CheckDataFolder(const TGame& game) {
  static const char* const kPacks[] = {"B00", "B01", "B02", "B03", "B04", "m00", "m01", "m02", "m03", "m04",
                                       "m05", "m06", "m07", "i00", "i01", "i02", "i03", "i04"};
  for (const char* pack : kPacks) ReadPackFile(game.DataDir + pack + ".gp");
  const std::string first = game.LevelFileName(1);
  if (!FileExists(first)) throw TDataError(first, "the file is missing");
}

}  // namespace

void TfmZVMain::FormCreate() {
  if (DisplayDoor) DisplayDoor->SetCursorVisible(false);
  Game = std::make_unique<TGame>(ComponentsOf(*this, dxs), Paths);
  if (!SoundWanted) Game->SetSound(false);  // the player's setting
  if (DisplayDoor) dxd.Scale = DisplayDoor->ScaleMode();
  CheckDataFolder(*Game);
  Game->NewGame();
  ScoreTable = std::make_unique<TScore>(Game->HomeDir + "scores.sav");
  Menu = std::make_unique<TzvMenu>(Game.get(), ScoreTable.get(), &Results);
  const std::string problem = ScoreTable->Load();
  if (!problem.empty()) ReportError(problem);
  Mode = 1;
}

void TfmZVMain::FormDestroy() {
  Modal.reset();
  if (ScoreTable) {
    try {
      ScoreTable->Save();
    } catch (const std::exception& e) {
      ReportError(e.what());
    }
  }
  ScoreTable.reset();
  Menu.reset();
  Game.reset();
}

void TfmZVMain::ReportError(const std::string& message) {
  ErrorLog.push_back(message);
  if (DisplayDoor)
    DisplayDoor->ShowError(message);
  else
    std::fprintf(stderr, "zelvorn: %s\n", message.c_str());
}

template <class F>
void TfmZVMain::ModalEvent(F&& event) {
  // A window's closing can fail (a menu pack that no longer loads): the error is shown
  // as the platform's handler would, and a closed window goes all the same instead of
  // staying over the game with nothing left to close it.
  try {
    event(*Modal);
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  if (Modal && Modal->IsClosed()) Modal.reset();
}

void TfmZVMain::dxtTimer(int32_t lagCount) {
  if (!dxd.Surface.CanDraw()) return;
  dxi.Update();
  try {
    if (Mode == 1)
      MenuFrame();
    else if (Mode == 2)
      PlayFrame(lagCount);
  } catch (const std::exception& e) {
    // As on the original platform: the error is shown, the rest of this frame is
    // dropped and the game goes on with the next one.
    ReportError(e.what());
    return;
  }
  if (Mode == 1 && Menu->MenuState == msHelp1 && Keys != TBindings::Defaults()) DrawKeysInForce();
  if (Modal) Modal->Draw(dxd.Surface);
  Notes.DrawAndTick(dxd.Surface);
  dxd.Surface.Flip();
}

void TfmZVMain::MenuFrame() {
  const uint32_t saves = Menu->Saves;
  Menu->HandleKeys();
  if (Menu->Saves != saves) ShowNote("Game saved");
  bool draw = true;
  switch (Menu->MenuState) {
    case msNewGame:
      Game->NewGame();
      Mode = 2;
      break;
    case msQuit:
      Closing = true;
      break;
    case msAskName:
      Menu->SetMenuState(msNameEntry);
      ShowNameEntry();
      break;
    case msShowTop10:
      Menu->SetMenuState(msMain);
      Menu->Page = 2;
      ShowTop10();
      break;
    case msNextLevel:
      Menu->SetMenuState(msMain);
      Mode = 2;
      draw = false;
      break;
    default:
      break;
  }
  if (draw) Menu->DrawMenu();
}

void TfmZVMain::PlayFrame(int32_t lagCount) {
  if (Game->Lives < 0) {
    // Game over is seen one frame after the last life went, so that frame was drawn.
    Game->BankLevel();
    Mode = 1;
    Menu->SetMenuState(msGameOver);
    Menu->CanResume = false;
    return;
  }
  Game->Think(lagCount);
  Game->Draw();
  if (Game->LevelDone) {
    Mode = 1;
    Menu->SetMenuState(Game->LevelExists(Game->LevelNo + 1) ? msLevelDone : msVictory);
    Menu->CanResume = Menu->MenuState == msLevelDone;
  }
}

void TfmZVMain::FormKeyDown(uint8_t vk) {
  if (Modal) {
    // A modal window has the keyboard focus.
    ModalEvent([vk](TModalWindow& w) { w.KeyDown(vk); });
    return;
  }
  try {
    switch (vk) {
      case vkReturn:
        if (Mode == 1 && Menu->MenuState == msMain) {
          if (Menu->Page == 1) {
            if (const std::string note = Game->LoadContinue(); !note.empty()) ReportError(note);  // fell back to the backup
            Mode = 2;
            Menu->CanResume = false;
          } else if (Menu->Page == 2) {
            ShowTop10();
          }
        }
        break;
      case vkEscape:
        if (Mode == 2) {
          Mode = 1;
          Menu->SetMenuState(msMain);
          Menu->CanResume = true;
        } else if (Mode == 1 && Menu->CanResume && Menu->MenuState == msMain) {
          Mode = 2;
          Menu->CanResume = false;
        }
        break;
      case vkF1: {
        const TMenuState s = Menu->MenuState;
        if (s != msIntro && s != msLevelDone && s != msGameOver && s != msVictory) {
          if (!Menu->CanResume) Menu->CanResume = Mode == 2;
          Mode = 1;
          Menu->SetMenuState(msHelp);
        }
        break;
      }
      case vkF3:
        if (const std::string note = Game->LoadContinue(); !note.empty()) ReportError(note);  // fell back to the backup
        Mode = 2;
        Menu->CanResume = false;
        break;
      case vkF7:
        SoundWanted = !Game->SoundOn;
        Game->SetSound(SoundWanted);
        ShowNote(Game->SoundOn ? "Sound on" : SoundWanted ? "No sound device" : "Sound off");
        if (SettingChanged) SettingChanged(TKeptSetting::Sound);
        break;
      case vkF8:
        ToggleFullScreen();
        ShowNote(dxd.FullScreen ? "Full screen" : "Window");
        if (SettingChanged) SettingChanged(TKeptSetting::FullScreen);
        break;
      case vkF9:
        NextScaleMode();
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
}

void TfmZVMain::TextInput(const std::string& utf8) {
  if (!Modal) return;
  ModalEvent([&utf8](TModalWindow& w) { w.TextInput(utf8); });
}

void TfmZVMain::FocusChanged(bool active) {
  IsActive = active;
  if (active) return;
  dxi.ReleaseAll();
  if (Modal) ModalEvent([](TModalWindow& w) { w.FormDeactivate(); });
}

void TfmZVMain::ShowNote(const std::string& text) {
  // Without a font the note still runs its time (the runner reports it); the player
  // is told once why no text shows.
  if (const std::string problem = Notes.Show(text); !problem.empty() && !NoteFontReported) {
    NoteFontReported = true;
    ReportError(problem);
  }
}

void TfmZVMain::DrawKeysInForce() {
  if (KeyLines.empty()) {
    std::string error;
    KeyLines.push_back(PanelLine("Your keys", true, &error));
    for (int a = 0; a < acCount; ++a) {
      const auto action = static_cast<TAction>(a);
      const auto& keys = Keys.Keys[static_cast<size_t>(a)];
      const auto& pad = Keys.Pad[static_cast<size_t>(a)];
      std::string which = keys.empty() ? "no key" : JoinNames(keys);
      if (!pad.empty()) which += "   pad: " + JoinNames(pad);
      KeyLines.push_back(PanelLine(ActionInfo(action).Label, false, &error));
      KeyLines.push_back(PanelLine(which, false, &error));
    }
    if (!error.empty() && !NoteFontReported) {
      NoteFontReported = true;
      ReportError(error);
    }
  }
  // Over the page's two columns, which list today's keys; the title and the footer
  // of the page stay in sight.
  constexpr int32_t kLeft = 28, kTop = 76, kRight = 612, kBottom = 426, kKeysX = 300, kRow = 20;
  const TRect clip = DrawPlate(dxd.Surface, kLeft, kTop, kRight, kBottom);
  DrawPanelText(dxd.Surface, KeyLines[0], (kLeft + kRight) / 2 - KeyLines[0].Advance / 2, kTop + 8, true, clip);
  int32_t y = kTop + 36;
  for (size_t i = 1; i + 1 < KeyLines.size(); i += 2, y += kRow) {
    DrawPanelText(dxd.Surface, KeyLines[i], kKeysX - 16 - KeyLines[i].Advance, y, false, clip);
    DrawPanelText(dxd.Surface, KeyLines[i + 1], kKeysX, y, true, clip);
  }
}

void TfmZVMain::ToggleFullScreen() {
  dxd.Finalize();
  if (dxd.FullScreen) {
    if (DisplayDoor) {
      DisplayDoor->RestorePlacement();
      DisplayDoor->SetCursorVisible(true);
    }
    dxd.FullScreen = false;
    if (DisplayDoor) DisplayDoor->CentreWindow();
  } else {
    if (DisplayDoor) {
      DisplayDoor->StorePlacement();
      DisplayDoor->SetCursorVisible(false);
    }
    dxd.FullScreen = true;
  }
  dxd.Initialize();
}

void TfmZVMain::NextScaleMode() {
  dxd.Scale = zv::NextScaleMode(dxd.Scale);
  if (DisplayDoor) DisplayDoor->SetScaleMode(dxd.Scale);
  ShowNote(dxd.Scale == TScaleMode::Integer ? "Scaling: integer"
           : dxd.Scale == TScaleMode::Fit   ? "Scaling: fit"
                                            : "Scaling: stretch");
  if (SettingChanged) SettingChanged(TKeptSetting::Scale);
}

void TfmZVMain::ShowTop10() {
  Modal = std::make_unique<TForm2>(this);
  Modal->FormShow();
}

void TfmZVMain::ShowNameEntry() {
  Modal = std::make_unique<TForm3>(this);
  Modal->FormShow();
}

}  // namespace zv
