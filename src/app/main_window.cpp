#include "app/main_window.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "assets/data_folder.h"
#include "assets/embedded.h"

#include "app/menu_overlay.h"
#include "platform/charset.h"
#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/pack.h"
#include "platform/zstream.h"
#include "windows/name_entry.h"
#include "windows/top10.h"

namespace zv {

TfmZVMain::TfmZVMain(const TMainWindowServices& services)
    : TGameParts(services.Sound),
      dxs(services.Sound),
      Results(services.Shell, services.ResultServer.empty() ? DefaultResultServer() : services.ResultServer),
      DisplayDoor(services.Display),
      ShellDoor(services.Shell),
      HttpDoor(services.Http),
      Paths(services.Paths),
      DataSums(services.DataSums),
      Director(services.Sound),
      ProblemsInGame(services.ProblemsInGame),
      SettingChanged(services.SettingChanged),
      GameTapes(services.Paths.HomeDir, services.KeepReplays),
      Attract(services.Attract) {
  KeysPage = TKeysInForce(services.Bindings);
  SoundWanted = services.SoundOn;
  Director.SetVolume(TVolumeKind::Music, services.MusicVolume);
  Director.SetVolume(TVolumeKind::Sound, services.SoundVolume);
  // While no real result server is set, F2 and the games page say so on screen.
  Results.Note = [this](const std::string& text) { ShowNote(text); };
  Results.SetHttp(HttpDoor);
  Results.BeforeBrowser = [this] {
    if (dxd.FullScreen && DisplayDoor) ToggleFullScreen();  // for this run; the kept setting stays
  };
  // F2 sends the kept game of the best entry after its result: the server proves the
  // result with it. It travels compressed; a game that cannot be read is told, not sent.
  Results.ReplayFor = [this](const std::string& name, int32_t score) {
    const std::string path = GameTapes.Shelf().FindFor({name, score});
    if (path.empty()) return std::string();
    try {
      std::vector<uint8_t> bytes = ReadWholeFile(path, kMaxReplayFileBytes);
      if (!LooksLikeZlib(bytes)) bytes = Deflate(bytes, 9);
      return std::string(bytes.begin(), bytes.end());
    } catch (const std::exception& e) {
      ReportError(e.what());
      return std::string();
    }
  };
  // The pictures and sounds stored in the program, decoded when first needed: the
  // pictures when play first starts, the waves when one is first played or readied
  // with sound on. A failure then is reported like any other and the game goes on.
  const auto problem = [this](const std::string& message) { ReportError(message); };
  UseStoredPictures(problem);
  wl.AssignOnFirstUse(LoadWaves, problem);
  // The surface initialises itself while the window is created, before FormCreate; the
  // frame timer runs exactly while the surface is initialised.
  dxd.Display = DisplayDoor;
  dxd.OnInitialize = [this] { dxt.SetEnabled(true); };
  dxd.OnFinalize = [this] { dxt.SetEnabled(false); };
  dxd.Initialize();
  FormCreate();
}

TfmZVMain::~TfmZVMain() { FormDestroy(); }

void TfmZVMain::FormCreate() {
  if (DisplayDoor) DisplayDoor->SetCursorVisible(false);
  Game = std::make_unique<TGame>(ComponentsOf(*this, dxs), Paths);
  if (!SoundWanted) Game->SetSound(false);  // the player's setting
  if (DisplayDoor) dxd.Scale = DisplayDoor->ScaleMode();
  // Named at once when missing or damaged; each pack is decoded when first used.
  CheckDataFolder(Game->DataDir, Game->LevelFileName(1), DataSums);
  Game->NewGame();
  ScoreTable = std::make_unique<TScore>(Game->HomeDir + "scores.sav");
  Menu = std::make_unique<TzvMenu>(Game.get(), ScoreTable.get(), &Results);
  // A folder that cannot hold the scores is told now, once, not at the end of a game.
  if (const std::string why = FolderWriteProblem(Game->HomeDir); !why.empty()) {
    SavesBroken = true;
    ReportError(Game->HomeDir + ": " + why + "; scores will not be kept this time.");
  }
  const std::string problem = ScoreTable->Load();
  if (!problem.empty()) ReportError(problem);
  AppMode = TAppMode::Menu;
}

void TfmZVMain::FormDestroy() {
  // A name being typed when the program ends is entered as it stands.
  if (Modal && !Modal->IsClosed() && dynamic_cast<TForm3*>(Modal.get())) {
    const std::string typed = static_cast<TForm3&>(*Modal).Text();
    Modal.reset();
    try {
      EnterScore(typed);
    } catch (const std::exception& e) {
      ReportError(e.what());
    }
  }
  Modal.reset();
  // A game still going when the program ends is kept as abandoned.
  if (Game) EndTape(TGameEnding::Abandoned);
  // Nothing is written when the table did not change this run.
  if (ScoreTable && ScoreTable->Unsaved() && !SavesBroken) SaveScores();
  ScoreTable.reset();
  Menu.reset();
  Game.reset();
}

void TfmZVMain::SoundDeviceFailed() {
  if (!Game || !Game->SoundOn) return;
  Game->SetSound(false);
  ShowNote("No sound device");
}

void TfmZVMain::ReportError(const std::string& message) {
  ErrorLog.push_back(message);
  if (ProblemsInGame || !DisplayDoor) std::fprintf(stderr, "zelvorn: %s\n", message.c_str());
  if (ProblemsInGame) {
    if (const std::string problem = Problems.Show(message); !problem.empty() && !NoteFontReported) {
      NoteFontReported = true;
      std::fprintf(stderr, "zelvorn: %s\n", problem.c_str());
    }
  } else if (DisplayDoor) {
    DisplayDoor->ShowError(message);
  }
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
  if (Modal && Modal->IsClosed()) {
    Modal.reset();
    Menu->HoldOffKeys();  // the key that closed the window is not a menu key
  }
}

void TfmZVMain::RepeatPadDirections(int32_t lagCount) {
  // About the pace of a held key: half a second, then some seven steps a second, counted
  // in the frames that the timer says have passed, so a late machine keeps the pace.
  constexpr int32_t kPause = 15, kEvery = 4;
  constexpr uint8_t kArrows[4] = {vkUp, vkDown, vkLeft, vkRight};
  const auto steps = [](int32_t held) { return held < kPause ? 0 : (held - kPause) / kEvery + 1; };
  for (size_t d = 0; d < PadHeld.size(); ++d) {
    const bool held = Modal && Modal->RepeatsHeldDirections() && !Problems.Open() &&
                      dxi.PadState(static_cast<TInputState>(isUp + d));
    const int32_t before = PadHeld[d];
    PadHeld[d] = held ? before + std::max(lagCount, 1) : 0;
    if (held && steps(PadHeld[d]) > steps(before)) ModalEvent([&](TModalWindow& w) { w.KeyDown(kArrows[d]); });
  }
}

void TfmZVMain::dxtTimer(int32_t lagCount) {
  if (HttpDoor) HttpDoor->Poll();  // answers to the game's requests, on the frame thread
  if (!dxd.Surface.CanDraw()) return;
  dxi.Update();
  Problems.SeeEnter(dxi.Key(vkReturn));
  bool watching = false;
  try {
    if (Watch && !Problems.Open()) {
      // A replay or the demo over everything; the menu and any paused game wait.
      watching = true;
      PadHeld = {};  // a direction held through a watched game starts its pause afresh
      Watch->Frame();
      const int32_t level = Watch->Play().Game().LevelNo;
      if (Watch->Done()) EndWatch();
      Notes.DrawAndTick(dxd.Surface);
      dxd.Surface.Flip();
      // The watched game's music, as if it were played.
      Director.Frame(MusicScene(Watch ? TAppMode::Play : AppMode, *Menu, Watch ? level : Game->LevelNo), Game->SoundOn);
      return;
    }
    CountIdle(lagCount);  // may start the title demo
    RepeatPadDirections(lagCount);
    // Play waits while a problem is shown, as it did behind the system's message box.
    if (AppMode == TAppMode::Menu)
      MenuFrame();
    else if (AppMode == TAppMode::Play && !Problems.Open())
      PlayFrame(lagCount);
    else if (AppMode == TAppMode::Edit)
      EditFrame();
  } catch (const std::exception& e) {
    // As on the original platform: the error is shown, the rest of this frame is
    // dropped and the game goes on with the next one. A watched game or demo that
    // failed goes back to where the player was.
    if (watching && Watch) EndWatch();
    ReportError(e.what());
    return;
  }
  if (AppMode == TAppMode::Menu && Menu->MenuState == msHelp1 && KeysPage.Custom())
    if (const std::string error = KeysPage.Draw(dxd.Surface); !error.empty() && !NoteFontReported) {
      NoteFontReported = true;
      ReportError(error);
    }
  if (AppMode == TAppMode::Menu && Menu->MenuState == msMain && !FileExists(Game->ContinueFileName()))
    DimMainEntry(dxd.Surface, ilM, ilM1, PageOf(TMainEntry::Continue));
  if (AppMode == TAppMode::Menu && Menu->MenuState == msMain && !Modal) DrawEditorHint();
  if (Modal) Modal->Draw(dxd.Surface);
  if (SetPick >= 0) DrawSetChooser();
  Question.Draw(dxd.Surface);
  Notes.DrawAndTick(dxd.Surface, AppMode == TAppMode::Menu ? NotePlaceOver(Menu->MenuState) : TNotePlace{});
  Problems.Draw(dxd.Surface);
  dxd.Surface.Flip();
  Director.Frame(MusicScene(AppMode, *Menu, Game->LevelNo), Game->SoundOn);
}

void TfmZVMain::MenuFrame() {
  // While a window or the question is open it has the keys; the menu only draws.
  if (Question.Open()) Question.SeeEnter(dxi.Key(vkReturn));
  const uint32_t saves = Menu->Saves;
  if (!Modal && !Question.Open() && !Problems.Open() && SetPick < 0) Menu->HandleKeys();
  if (Menu->Saves != saves) ShowNote(Menu->SaveNote.empty() ? "Game saved" : Menu->SaveNote);
  bool draw = true;
  const auto backToMain = [this](TMainEntry entry) {
    Menu->SetMenuState(msMain);
    Menu->Page = PageOf(entry);
  };
  switch (Menu->MenuState) {
    case msNewGame:
      if (GameInProgress()) {
        backToMain(TMainEntry::NewGame);
        Abandon(TAbandonFor::NewGame);
        break;
      }
      StartNewGame();
      break;
    case msQuit:
      if (GameInProgress()) {
        backToMain(TMainEntry::Quit);
        Abandon(TAbandonFor::Quit);
        break;
      }
      Closing = true;
      break;
    case msAskName:
      Menu->SetMenuState(msNameEntry);
      ShowNameEntry();
      break;
    case msShowTop10:
      backToMain(TMainEntry::Top10);
      ShowTop10();
      break;
    case msNextLevel:
      Menu->SetMenuState(msMain);
      EnterPlay();
      draw = false;
      break;
    default:
      break;
  }
  if (draw) Menu->DrawMenu();
}

void TfmZVMain::PlayFrame(int32_t lagCount) {
  if (PlayingFromEditor && (Game->Lives < 0 || Game->LevelDone)) {
    BackToEditor(Game->LevelDone ? "Level done" : "Game over");
    return;
  }
  if (Game->Lives < 0) {
    // Game over is seen one frame after the last life went, so that frame was drawn.
    // The tape's last checkpoint is that frame's state, before the level is banked, as
    // a replay played again sees it.
    GameTapes.Seal(*Game);
    Game->BankLevel();
    EndTape(TGameEnding::GameOver);
    EndPlay(msGameOver);
    return;
  }
  if (!PlayStarted) {
    // Play's own pictures and sounds, made before the first play frame rather than
    // while the program starts; a failure is reported here, outside the game passes.
    PlayStarted = true;
    for (const TImageList* il : {&ilS, &ilP, &ilD}) il->Decode();
    if (Game->SoundOn) wl.Prepare();
  }
  Game->Think(lagCount);
  Game->Draw();
  if (const std::string problem = GameTapes.Frame(*Game, dxi, lagCount); !problem.empty()) ReportError(problem);
  if (Game->LevelDone) {
    EndPlay(Game->LevelExists(Game->LevelNo + 1) ? msLevelDone : msVictory);
    if (Menu->MenuState == msVictory) EndTape(TGameEnding::Victory);
  }
}

bool TfmZVMain::GameInProgress() const { return AppMode == TAppMode::Play || (Menu && Menu->CanResume); }

void TfmZVMain::EnterPlay() {
  AppMode = TAppMode::Play;
  Menu->CanResume = false;
}

void TfmZVMain::Pause() {
  AppMode = TAppMode::Menu;
  Menu->SetMenuState(msMain);
  Menu->CanResume = true;
}

void TfmZVMain::PauseForHelp() {
  // CanResume first: a help pack that fails to load must not cost the game in play.
  if (!Menu->CanResume) Menu->CanResume = AppMode == TAppMode::Play;
  AppMode = TAppMode::Menu;
  Menu->SetMenuState(msHelp);
}

void TfmZVMain::EndPlay(TMenuState state) {
  AppMode = TAppMode::Menu;
  Menu->SetMenuState(state);
  Menu->CanResume = Menu->MenuState == msLevelDone;
}

bool TfmZVMain::AskForSet() {
  if (SetFixed || SetChosen) return false;
  TLevelSet campaign{Game->DataDir, "The campaign", "", true};
  SetChoices = {campaign};
  // The player's own sets after the campaign, then those shipped with the game.
  for (const std::string& root : {Paths.HomeDir + "levels/", Game->DataDir + kShippedSetsFolder})
    for (const TLevelSet& s : FindLevelSets(root)) SetChoices.push_back(s);
  if (SetChoices.size() < 2) return false;
  SetPick = 0;
  for (size_t i = 0; i < SetChoices.size(); ++i)
    if (SetChoices[i].Dir == PlayedSet.Dir) SetPick = static_cast<int32_t>(i);
  RenderSetLines();
  Menu->SetMenuState(msMain);
  Menu->Page = PageOf(TMainEntry::NewGame);
  return true;
}

void TfmZVMain::RenderSetLines() {
  SetLines.clear();
  std::string error;
  SetLines.push_back(PanelLine("Which levels?", true, &error));
  for (size_t i = 0; i < SetChoices.size(); ++i) {
    const TLevelSet& s = SetChoices[i];
    const std::string name = s.Author.empty() ? s.Name : s.Name + " by " + s.Author;
    // The choice is marked as the menus mark theirs, in the title's colour and weight.
    const bool picked = static_cast<int32_t>(i) == SetPick;
    SetLines.push_back(PanelLine(picked ? "> " + name + " <" : name, picked, &error));
  }
  SetLines.push_back(PanelLine("Up, Down - choose      Enter - play      Esc - back", false, &error));
  if (!error.empty() && !NoteFontReported) {
    NoteFontReported = true;
    ReportError(error);
  }
}

void TfmZVMain::SetKey(uint8_t vk) {
  const auto n = static_cast<int32_t>(SetChoices.size());
  if (vk == vkUp) SetPick = (SetPick + n - 1) % n;
  if (vk == vkDown) SetPick = (SetPick + 1) % n;
  if (vk == vkUp || vk == vkDown) RenderSetLines();
  if (vk == vkEscape) SetPick = -1;
  if (vk == vkReturn) {
    const TLevelSet chosen = SetChoices[static_cast<size_t>(SetPick)];
    SetPick = -1;
    UseLevelSet(chosen);
    SetChosen = true;
    StartNewGame();
  }
  Menu->HoldOffKeys();
}

void TfmZVMain::DrawSetChooser() {
  std::vector<const TTextMask*> lines;
  for (const TTextMask& m : SetLines) lines.push_back(&m);
  DrawPanel(dxd.Surface, lines, TSurface::Width / 2, TSurface::Height / 2);
}

void TfmZVMain::UseLevelSet(const TLevelSet& set, bool fixed) {
  PlayedSet = set;
  SetFixed = SetFixed || fixed;
  const std::string home = LevelSetHome(set, Paths.HomeDir, Game->DataDir);
  // A shipped set's table lives in a folder of the player's that may not exist yet.
  if (home != set.Dir && !set.Campaign)
    if (const std::string why = FolderWriteProblem(home); !why.empty())
      ReportError(home + ": " + why + "; scores will not be kept this time.");
  // A game under way ends on its own set's shelf, ranked by its own table.
  if (home != Game->HomeDir) EndTape(TGameEnding::Abandoned);
  Game->LevelDir = set.Campaign ? std::string() : set.Dir;
  // The set's own table, continue file and kept games, beside its levels.
  Game->HomeDir = home;
  if (ScoreTable && ScoreTable->Unsaved() && !SavesBroken) SaveScores();
  *ScoreTable = TScore(Game->HomeDir + "scores.sav");
  GameTapes.UseSaveFolder(Game->HomeDir);
  if (const std::string problem = ScoreTable->Load(); !problem.empty()) ReportError(problem);
}

void TfmZVMain::StartNewGame() {
  if (AskForSet()) return;
  SetChosen = false;
  Menu->CanResume = false;
  Menu->SetMenuState(msNewGame);
  EndTape(TGameEnding::Abandoned);
  Game->NewGame();
  BeginTape(false);
  EnterPlay();
}

void TfmZVMain::EnterEditor() {
  CloseAfterEditor = false;
  AppMode = TAppMode::Edit;
  if (DisplayDoor) DisplayDoor->SetCursorVisible(true);
}

void TfmZVMain::LeaveEditor() {
  LevelEditor.reset();
  if (DisplayDoor) DisplayDoor->SetCursorVisible(false);
  AppMode = TAppMode::Menu;
  Menu->SetMenuState(msMain);
  Menu->HoldOffKeys();
}

void TfmZVMain::StartPlay(int32_t level) {
  if (!Game->LevelExists(level))
    throw TDataError(Game->LevelFileName(level),
                     "no level " + std::to_string(level) + " here (missing, or it holds another level)");
  // As a new game from the main menu leaves things: the menu on msNewGame, the new
  // game, play mode.
  Menu->SetMenuState(msNewGame);
  EndTape(TGameEnding::Abandoned);
  Game->NewGame();
  if (level != 1) Game->LoadLevel(level);
  // A game from level 1 is a game like any other; one begun further on is a test run.
  if (level == 1) BeginTape(false);
  EnterPlay();
}

void TfmZVMain::ContinueSavedGame() {
  if (!FileExists(Game->ContinueFileName())) {
    ShowNote("No saved game");
    return;
  }
  // The later save wins: the player whose own save was replaced meanwhile is told.
  const bool elsewhere = Game->ContinueSavedElsewhere();
  EndTape(TGameEnding::Abandoned);  // the game left for the saved one
  if (const std::string note = Game->LoadContinue(); !note.empty()) ReportError(note);  // fell back to the backup
  if (elsewhere) ShowNote("Continuing the game saved by another copy");
  BeginTape(true);
  EnterPlay();
}

void TfmZVMain::Abandon(TAbandonFor what) {
  if (!GameInProgress()) {
    CarryOut(what);
    return;
  }
  if (Question.Open()) {
    // Asked twice: the second close request goes through; anything else waits for the answer.
    if (what == TAbandonFor::CloseWindow) CarryOut(what);
    return;
  }
  // Continuing needs a saved game: without one there is nothing to ask about.
  if (what == TAbandonFor::Continue && !FileExists(Game->ContinueFileName())) {
    ShowNote("No saved game");
    return;
  }
  if (AppMode == TAppMode::Play) Pause();  // the game waits behind the main menu
  // An Enter down now (the one that chose the entry, seen by this frame or only just
  // pressed) must be let go before Enter answers.
  const bool enterDown = dxi.Key(vkReturn) || dxi.LiveKey(vkReturn);
  if (const std::string problem = Question.Ask(what, enterDown); !problem.empty()) ReportError(problem);
}

void TfmZVMain::CarryOut(TAbandonFor what) {
  switch (what) {
    case TAbandonFor::NewGame:
      StartNewGame();
      break;
    case TAbandonFor::Continue:
      ContinueSavedGame();
      break;
    case TAbandonFor::Quit:
    case TAbandonFor::CloseWindow:
      Closing = true;
      break;
  }
}

void TfmZVMain::AnswerQuestion(bool yes) {
  const TAbandonFor what = Question.Subject();
  Question.Close();
  Menu->HoldOffKeys();
  if (yes) {
    CarryOut(what);
  } else if (Menu->MenuState == msMain && Menu->CanResume) {
    EnterPlay();  // back to the game, as Esc on the paused main menu
  }
}

void TfmZVMain::RequestClose() {
  if (PlayingFromEditor) BackToEditor("");
  if (AppMode == TAppMode::Edit) {
    // Unsaved work is asked about first; asked twice, the window closes.
    CloseAfterEditor = true;
    LevelEditor->Leave();
    EditorRequests();
    return;
  }
  if (Modal && !Modal->IsClosed() && !GameInProgress()) {
    Closing = true;  // an open name window enters its name as the window goes
    return;
  }
  try {
    Abandon(TAbandonFor::CloseWindow);
  } catch (const std::exception& e) {
    ReportError(e.what());
    Closing = true;  // the menu could not be shown: the window closes as asked
  }
}

void TfmZVMain::FormKeyDown(uint8_t vk) {
  IdleFrames = 0;
  if (Problems.Open()) {
    // The problem has the keys until the player has read it.
    if (Problems.KeyDown(vk) && Menu) Menu->HoldOffKeys();
    return;
  }
  if (Watch) {
    // The watch has every key: nothing the player changes while watching is kept.
    Watch->KeyDown(vk);
    return;
  }
  if (SetPick >= 0 && !Modal) {
    // The level set question has the keys while it is open.
    if (vk != vkF7 && vk != vkF8 && vk != vkF9) {
      try {
        SetKey(vk);
      } catch (const std::exception& e) {
        ReportError(e.what());
      }
      return;
    }
  }
  if (Modal) {
    // A modal window has the keyboard focus.
    ModalEvent([vk](TModalWindow& w) { w.KeyDown(vk); });
    return;
  }
  if (PlayingFromEditor) {
    // Trying the level: Esc goes back to the editor, the menus stay away.
    if (vk == vkEscape) BackToEditor("");
    if (vk != vkF7 && vk != vkF8 && vk != vkF9) return;
  }
  if (AppMode == TAppMode::Edit) {
    if (ImportKey(vk)) return;
    try {
      const bool taken = LevelEditor->KeyDown(vk);
      EditorRequests();
      if (taken) return;
    } catch (const std::exception& e) {
      ReportError(e.what());
      return;
    }
    // The display and sound keys work in the editor too; nothing else of the game's.
    if (vk != vkF7 && vk != vkF8 && vk != vkF9) return;
  }
  try {
    if (vk == vkF4 && AppMode == TAppMode::Menu && Menu->MenuState == msMain && !Question.Open()) {
      if (GameInProgress())
        ShowNote("End the game in progress first");
      else
        OpenEditor("");
      return;
    }
    if (Question.Open()) {
      if (vk == vkReturn && Question.EnterCounts()) AnswerQuestion(true);
      else if (vk == vkEscape) AnswerQuestion(false);
      if (vk != vkF7 && vk != vkF8) return;
    }
    switch (vk) {
      case vkEscape:
        if (AppMode == TAppMode::Play) {
          Pause();
        } else if (AppMode == TAppMode::Menu && Menu->CanResume && Menu->MenuState == msMain) {
          EnterPlay();  // the paused game resumes
        }
        break;
      case vkF1: {
        const TMenuState s = Menu->MenuState;
        if (s != msIntro && s != msLevelDone && s != msGameOver && s != msVictory) PauseForHelp();
        break;
      }
      case vkReturn:
        // The main menu's continue and top-ten entries act here, as the key goes down,
        // not through the menu's key delay; the menu leaves Enter on them alone.
        if (AppMode == TAppMode::Menu && Menu->MenuState == msMain) {
          if (Menu->Page == PageOf(TMainEntry::Continue)) Abandon(TAbandonFor::Continue);
          else if (Menu->Page == PageOf(TMainEntry::Top10)) ShowTop10();
        }
        break;
      case vkF3:
        Abandon(TAbandonFor::Continue);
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
      case vkMusicDown: case vkMusicUp: case vkSoundDown: case vkSoundUp: {
        const bool music = vk == vkMusicDown || vk == vkMusicUp;
        ShowNote(Director.Step(music ? TVolumeKind::Music : TVolumeKind::Sound,
                               vk == vkMusicUp || vk == vkSoundUp ? 1 : -1));
        if (SettingChanged) SettingChanged(music ? TKeptSetting::MusicVolume : TKeptSetting::SoundVolume);
        break;
      }
      default:
        break;
    }
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
}

void TfmZVMain::DisplayChord() {
  const bool playing = AppMode == TAppMode::Play && !Modal && !Question.Open();
  FormKeyDown(vkF8);
  if (!playing) return;
  // A bomb laid by the chord's Alt waits with the game behind the main menu.
  Pause();
  if (!ChordNoted) {
    ChordNoted = true;
    ShowNote("Paused: F8 switches the display without a bomb");
  }
}

void TfmZVMain::TextInput(const std::string& utf8) {
  if (!Modal || Problems.Open()) return;
  ModalEvent([&utf8](TModalWindow& w) { w.TextInput(utf8); });
}

void TfmZVMain::FocusChanged(bool active) {
  IsActive = active;
  Director.FocusChanged(active);
  if (active) return;
  dxi.ReleaseAll();
  if (Modal) ModalEvent([](TModalWindow& w) { w.FormDeactivate(); });
}

void TfmZVMain::ShowNote(const std::string& text) {
  // A note of several lines is an explanation to read at leisure (where to set a result
  // server): on the desktop it waits in the problems' panel for the player to close it.
  if (ProblemsInGame && text.find('\n') != std::string::npos) {
    Problems.Show(text);
    return;
  }
  // Without a font the note still runs its time (the runner reports it); the player
  // is told once why no text shows.
  if (const std::string problem = Notes.Show(text); !problem.empty() && !NoteFontReported) {
    NoteFontReported = true;
    ReportError(problem);
  }
}

void TfmZVMain::OpenEditor(const std::string& path) {
  TEditorServices door;
  door.Surface = &dxd.Surface;
  door.Input = &dxi;
  door.ilS = &ilS;
  door.ilP = &ilP;
  door.DataDir = Game->DataDir;
  // The player's own levels live beside the campaign's scores, never among the shipped
  // ones (nor in the folder of a set played before).
  door.SaveDir = EditorSetDir();
  auto editor = std::make_unique<TLevelEditor>(door);
  if (!path.empty()) editor->Open(path);
  LevelEditor = std::move(editor);
  EnterEditor();
}

void TfmZVMain::EditFrame() {
  LevelEditor->Frame();
  EditorRequests();
  if (!LevelEditor) return;
  const std::string& ask = LevelEditor->Question();
  if (PendingImport) {
    DrawPanel(dxd.Surface, {&ImportAsk, &EditorAskKeys}, TSurface::Width / 2, TSurface::Height / 2);
    return;
  }
  if (ask.empty()) {
    DrawSetKeys();
    return;
  }
  if (ask != EditorAskText) {
    std::string error;
    EditorAskText = ask;
    EditorAsk = PanelLine(ask, true, &error);
    if (EditorAskKeys.Height == 0) EditorAskKeys = PanelLine("Enter - yes      Esc - back to the editor", false, &error);
    if (!error.empty() && !NoteFontReported) {
      NoteFontReported = true;
      ReportError(error);
    }
  }
  DrawPanel(dxd.Surface, {&EditorAsk, &EditorAskKeys}, TSurface::Width / 2, TSurface::Height / 2);
}

std::string TfmZVMain::EditorSetDir() const { return Paths.HomeDir + "levels/My levels/"; }

bool TfmZVMain::ImportKey(uint8_t vk) {
  try {
    if (PendingImport) {
      // The question has the keys, but for the display's and the sound's.
      if (vk == vkReturn) {
        InstallImport();
      } else if (vk == vkEscape) {
        PendingImport.reset();
        ShowNote("Not imported: the set here stays as it was");
      }
      return vk != vkF7 && vk != vkF8 && vk != vkF9;
    }
    if (!LevelEditor->Question().empty() || (vk != vkF2 && vk != vkF3)) return false;
    vk == vkF2 ? ExportSet() : ImportSet();
  } catch (const std::exception& e) {
    PendingImport.reset();
    ReportError(e.what());
  }
  return true;
}

void TfmZVMain::ExportSet() {
  const std::string dir = EditorSetDir();
  if (!FileExists(TGame::LevelFileName(dir, 1))) {
    ShowNote("Nothing to export yet: level 1 of the set is saved with Ctrl+S");
    return;
  }
  const std::vector<uint8_t> zip = ExportLevelSet(dir);
  const std::string name = SafeFolderName(ReadLevelSet(dir).Name) + ".zip";
  std::string note;
  if (ShellDoor && ShellDoor->OfferFile(name, zip)) {
    note = "Exported " + name;
  } else {
    // No download here: the file goes beside the player's sets.
    const std::string path = Paths.HomeDir + "exports/" + name;
    std::error_code ec;
    std::filesystem::create_directories(DirectoryOf(path), ec);
    if (ec) throw TWriteError(DirectoryOf(path) + ": cannot create the folder: " + ec.message());
    WriteFileAtomic(path, zip);
    note = "Exported to " + path;
  }
  if (LevelEditor->Model().Unsaved()) note += " (as saved: this level's changes are not)";
  ShowNote(note);
}

void TfmZVMain::ImportSet() {
  if (ShellDoor && ShellDoor->CanChooseFile()) {
    ShellDoor->ChooseFile(".zip");
    ShowNote("Choose the level set's .zip file");
  } else {
    ShowNote("Drop the level set's .zip file on the window");
  }
}

void TfmZVMain::FileChosen(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (AppMode != TAppMode::Edit || PendingImport || !LevelEditor->Question().empty()) {
    ShowNote("Level sets are imported in the level editor: F4, then F3");
    return;
  }
  try {
    if (bytes.empty()) throw TDataError(name, "the file is empty or cannot be read");
    // Every level is read before anything is written; a bad file is named and nothing changes.
    PendingImport = std::make_unique<TSetArchive>(ReadSetArchive(bytes, name));
    const std::string dir = Paths.HomeDir + "levels/" + PendingImport->Folder;
    if (FolderExists(dir)) {
      // The set as the player knows it: the name its set.txt gives, else its folder's.
      std::string shown = PendingImport->Folder;
      try {
        shown = ReadLevelSet(dir).Name;
      } catch (const TDataError&) {
        // A folder with no levels (yet): its name is all it has.
      }
      std::string error;
      ImportQuestionText = "Replace the levels of \"" + shown + "\"?";
      ImportAsk = PanelLine(ImportQuestionText, true, &error);
      if (EditorAskKeys.Height == 0) EditorAskKeys = PanelLine("Enter - yes      Esc - back to the editor", false, &error);
      return;  // the player is asked first
    }
    InstallImport();
  } catch (const std::exception& e) {
    PendingImport.reset();
    ReportError(e.what());
    ShowNote("Not imported");
  }
}

void TfmZVMain::InstallImport() {
  const std::unique_ptr<TSetArchive> set = std::move(PendingImport);
  InstallLevelSet(*set, Paths.HomeDir + "levels/" + set->Folder + "/");
  const size_t n = set->Levels();
  ShowNote("Imported " + set->Folder + ": " + std::to_string(n) + (n == 1 ? " level" : " levels") +
           ", offered at New game");
}

void TfmZVMain::DrawSetKeys() {
  if (SetKeys.Height == 0) {
    std::string error;
    SetKeys = PanelLine("F2 - export the set   F3 - import a set", false, &error);
  }
  // At the right of the editor's status bar, beside its first line; on a plate just
  // above the bar when that line is too long to leave the room.
  const int32_t x = TSurface::Width - 12 - SetKeys.Advance;
  const TRect screen{0, 0, TSurface::Width, TSurface::Height};
  if (LevelEditor->BarTextRight() + 16 <= x) {
    DrawPanelText(dxd.Surface, SetKeys, x, 439, false, screen);
  } else {
    const TRect inside = DrawPlate(dxd.Surface, x - 8, 408, TSurface::Width - 4, 434);
    DrawPanelText(dxd.Surface, SetKeys, x, 411, false, inside);
  }
}

void TfmZVMain::PlayEditorLevel(bool fromCursor) {
  const TPoint start = fromCursor ? TPoint{LevelEditor->CursorCol(), LevelEditor->CursorRow()} : TPoint{-1, -1};
  Game->PlayLevelFile(LevelEditor->Model().File(), start);
  PlayingFromEditor = true;
  AppMode = TAppMode::Play;
  if (DisplayDoor) DisplayDoor->SetCursorVisible(false);
}

void TfmZVMain::BackToEditor(const std::string& note) {
  // The editor waited as it was: its level, history, cursor and view.
  PlayingFromEditor = false;
  AppMode = TAppMode::Edit;
  if (DisplayDoor) DisplayDoor->SetCursorVisible(true);
  if (!note.empty()) ShowNote(note);
}

void TfmZVMain::EditorRequests() {
  const TEditorRequest asked = LevelEditor->TakeRequest();
  switch (asked) {
    case TEditorRequest::Leave:
      LeaveEditor();
      if (CloseAfterEditor) Closing = true;
      break;
    case TEditorRequest::PlayNow:
    case TEditorRequest::PlayFromEntrance:
      PlayEditorLevel(asked == TEditorRequest::PlayNow);
      break;
    case TEditorRequest::None:
      // A close that was asked about and answered no is forgotten.
      if (LevelEditor->Question().empty()) CloseAfterEditor = false;
      break;
  }
}

void TfmZVMain::DrawEditorHint() {
  if (EditorHint.Height == 0) {
    std::string error;
    EditorHint = PanelLine("F4 - level editor", false, &error);
  }
  DrawPanelText(dxd.Surface, EditorHint, TSurface::Width - 16 - EditorHint.Advance, TSurface::Height - 22, false,
                TRect{0, 0, TSurface::Width, TSurface::Height});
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
  // A set's table stays the player's own: only the campaign's scores go to the result server.
  const TResultLink* results = Game->LevelDir.empty() ? &Results : nullptr;
  auto top10 = std::make_unique<TForm2>(ScoreTable->Entries, results, [this](const std::string& m) { ReportError(m); });
  top10->NewRow = std::exchange(EnteredRow, -1);
  // The rows whose game is kept can be watched from here.
  std::array<bool, 10> rows{};
  std::vector<std::string> notes;
  GameTapes.Shelf().List(&notes);
  for (const std::string& n : notes) ReportError(n);
  for (size_t k = 0; k < rows.size(); ++k) {
    const TScoreEntry& e = ScoreTable->Entries[k];
    rows[k] = e.Score > 0 && !GameTapes.Shelf().FindFor({Cp1252ToUtf8(e.NameText()), e.Score}).empty();
  }
  top10->SetReplayRows(rows, std::exchange(WatchedRow, -1));
  top10->OnWatch = [this](int32_t row) {
    const TScoreEntry& e = ScoreTable->Entries[static_cast<size_t>(row)];
    const std::string path = GameTapes.Shelf().FindFor({Cp1252ToUtf8(e.NameText()), e.Score});
    if (StartWatch(path, TReplayWatch::TKind::Watch, PlayedPaths())) WatchedRow = row;
  };
  Modal = std::move(top10);
  Modal->FormShow();
}

void TfmZVMain::ShowNameEntry() {
  Modal = std::make_unique<TForm3>([this](const std::string& m) { ReportError(m); },
                                   [this](TModalResult how, const std::string& text) { NameEntryClosed(how, text); });
  Modal->FormShow();
}

// Leaves the menu on the main menu with the top-ten entry highlighted; a confirmed name
// enters the final score and asks for the top-ten window.
void TfmZVMain::NameEntryClosed(TModalResult how, const std::string& text) {
  // A menu pack that fails to load must not cost the player the entry: the error is
  // passed on once the score is entered and saved.
  std::exception_ptr menuError;
  try {
    Menu->SetMenuState(msMain);
  } catch (...) {
    menuError = std::current_exception();
  }
  Menu->Page = PageOf(TMainEntry::Top10);
  if (how == mrOk) {
    Menu->SetMenuState(msShowTop10);
    EnterScore(text);
  }
  if (menuError) std::rethrow_exception(menuError);
}

void TfmZVMain::EnterScore(const std::string& typed) {
  PlayerName = typed.empty() ? std::string("Anonymous") : typed;
  ScoreTable->Insert(PlayerName, Game->FinalScore());
  // Saved at once, so a crash or a power cut later in the run cannot lose the entry.
  if (!SavesBroken) SaveScores();
  EnteredRow = ScoreTable->RowOfLastEntry();
  if (const std::string problem = GameTapes.Named(Cp1252ToUtf8(PlayerName), Game->FinalScore(), RankedGames()); !problem.empty())
    ReportError(problem);
}

void TfmZVMain::BeginTape(bool fromContinue) {
  if (const std::string problem = GameTapes.Begin(*Game, fromContinue, Cp1252ToUtf8(PlayerName), RankedGames());
      !problem.empty())
    ReportError(problem);
}

void TfmZVMain::EndTape(TGameEnding ending) {
  if (SavesBroken) GameTapes.SetKeeping(false);
  if (const std::string problem = GameTapes.End(*Game, ending, Cp1252ToUtf8(PlayerName), RankedGames());
      !problem.empty())
    ReportError(problem);
}

namespace {

// Replays name their players in UTF-8; the table holds Windows-1252.
std::vector<TRankedGame> RankedIn(const TScore& table) {
  std::vector<TRankedGame> top;
  for (const TScoreEntry& e : table.Entries) top.push_back({Cp1252ToUtf8(e.NameText()), e.Score});
  return top;
}

}  // namespace

std::vector<TRankedGame> TfmZVMain::RankedGames() const { return ScoreTable ? RankedIn(*ScoreTable) : std::vector<TRankedGame>{}; }

std::string TfmZVMain::LetGoOfAKeptGame() {
  if (std::string gone = GameTapes.Shelf().LetGoOfOldest(RankedGames()); !gone.empty()) return gone;
  std::vector<std::string> homes = {Paths.HomeDir};
  for (const std::string& root : {Paths.HomeDir + "levels/", Game->DataDir + kShippedSetsFolder})
    for (const TLevelSet& s : FindLevelSets(root)) homes.push_back(LevelSetHome(s, Paths.HomeDir, Game->DataDir));
  for (const std::string& home : homes) {
    if (home == Game->HomeDir) continue;
    // Ranked by its own table; a shelf whose table cannot be read keeps everything.
    TScore table(home + "scores.sav");
    if (FileExists(table.FileName()) && !table.Load().empty()) continue;
    if (std::string gone = TReplayShelf(home + "replays/").LetGoOfOldest(RankedIn(table)); !gone.empty()) return gone;
  }
  return {};
}

bool TfmZVMain::WatchReplay(const std::string& path) {
  WatchedRow = -1;
  return StartWatch(path, TReplayWatch::TKind::Watch, PlayedPaths());
}

TGamePaths TfmZVMain::PlayedPaths() const { return {Paths.DataDir, Game->HomeDir, Game->LevelDir}; }

std::string TfmZVMain::ShippedDemoFile() const { return Game->DataDir + "demo.replay"; }

bool TfmZVMain::StartWatch(const std::string& path, TReplayWatch::TKind kind, const TGamePaths& levels) {
  TReplay replay;
  try {
    replay = ReadReplayFile(path);
  } catch (const TDataError& e) {
    if (kind == TReplayWatch::TKind::Watch) ReportError(e.what());
    return false;
  }
  const std::string who = Utf8ToCp1252(replay.PlayerName);
  // Silent when the player's sound is off; the game's pictures are made as for play.
  auto watch = std::make_unique<TReplayWatch>(ComponentsOf(*this, Game->SoundOn ? dxs : nullptr), levels,
                                              std::move(replay), kind, who);
  if (!watch->Problem().empty()) {
    if (kind == TReplayWatch::TKind::Watch) ReportError(path + ": " + watch->Problem());
    return false;
  }
  for (const TImageList* il : {&ilS, &ilP, &ilD}) il->Decode();
  Watch = std::move(watch);
  return true;
}

void TfmZVMain::EndWatch() {
  const std::string note = Watch->Ending();
  const bool demo = Watch->Kind() == TReplayWatch::TKind::Demo;
  Watch.reset();
  IdleFrames = 0;
  Menu->HoldOffKeys();  // the key that ended it is not a menu key
  try {
    // The watched game's level background goes; a game waiting behind the menu gets its own back.
    if (GameInProgress() && Game->LevelExists(Game->LevelNo)) ilB.Assign(ReadPackFile(Game->BackgroundFileName(Game->LevelNo)));
    if (!note.empty() && !demo) ReportError(note);
    if (WatchedRow >= 0 && AppMode == TAppMode::Menu) ShowTop10();  // back to the window it was chosen in
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
}

void TfmZVMain::CountIdle(int32_t lagCount) {
  // Only the main menu itself, with no game waiting behind it and nothing open over it.
  const bool alone = Attract && AppMode == TAppMode::Menu && Menu->MenuState == msMain && !Menu->CanResume && !Modal && !Problems.Open() &&
                     !Question.Open() && !GameInProgress();
  IdleFrames = alone ? IdleFrames + std::max(lagCount, 1) : 0;
  if (IdleFrames >= kDemoAfterFrames) StartDemo();
}

void TfmZVMain::StartDemo() {
  IdleFrames = 0;
  // The best kept run of the set played, else the one shipped with the game, on the campaign.
  const TScoreEntry& best = ScoreTable->Entries[0];
  std::vector<std::string> notes;  // a damaged kept game is moved aside and told, as in the top-ten window
  const std::string kept =
      best.Score > 0 ? GameTapes.Shelf().FindFor({Cp1252ToUtf8(best.NameText()), best.Score}, &notes) : "";
  for (const std::string& n : notes) ReportError(n);
  if (!kept.empty() && StartWatch(kept, TReplayWatch::TKind::Demo, PlayedPaths())) return;
  StartWatch(ShippedDemoFile(), TReplayWatch::TKind::Demo, Paths);
}

void TfmZVMain::SaveScores() {
  try {
    ScoreTable->SaveMerged();
  } catch (const std::exception& e) {  // not written, or the table on disk unreadable
    ReportError(e.what());
  }
}

}  // namespace zv
