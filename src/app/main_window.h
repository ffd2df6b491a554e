#pragma once
// The main window: owns the components (surface, timer, image lists, input, waves),
// the game object, the menu state machine and the score table; runs the frame loop in
// menu and play mode and handles the global keys. The same class serves the real
// program (over SDL) and the headless runner.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "assets/embedded.h"
#include "editor/editor.h"
#include "game/game.h"
#include "game/game_parts.h"
#include "game/level_sets.h"
#include "game/set_archive.h"
#include "menu/menu.h"
#include "app/menu_overlay.h"
#include "app/music_director.h"
#include "app/notes.h"
#include "app/problem_box.h"
#include "app/question.h"
#include "app/replay_watch.h"
#include "menu/score.h"
#include "platform/bindings.h"
#include "platform/dxdraw.h"
#include "platform/http.h"
#include "platform/image_list.h"
#include "platform/input.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "replay/tapes.h"
#include "web/result.h"
#include "windows/modal.h"

namespace zv {

// The program's mode: the menus (every screen that is not the running game) or play.
// None only before the window is made; Edit while the level editor has the screen.
enum class TAppMode : uint8_t { None = 0, Menu = 1, Play = 2, Edit = 3 };
// The settings the player changes with a key and that are kept between runs.
enum class TKeptSetting : uint8_t { Sound, FullScreen, Scale, MusicVolume, SoundVolume };

struct TMainWindowServices {
  TDisplay* Display = nullptr;  // none in the runner
  TSoundDevice* Sound = nullptr;
  TShell* Shell = nullptr;
  TGamePaths Paths;
  // The DATA packs' sizes and checksums as the build wrote them (BuiltDataFiles()),
  // checked at start; empty: only presence and headers (tests bring packs of their own).
  std::span<const TDataFileSum> DataSums;
  std::string ResultServer;  // base address of the result server; empty: the compiled-in one
  THttpClient* Http = nullptr;  // the game's own requests; none: F2 leaves the sending to the browser
  bool SoundOn = true;  // the player's sound setting at start
  int MusicVolume = TMusicDirector::kDefaultMusic;  // the player's volumes at start, 0-100
  int SoundVolume = TMusicDirector::kDefaultSound;
  // The keys and pad buttons in force, by the names the help should show.
  TBindings Bindings = TBindings::Defaults();
  // Told after F7, F8, F9 or a volume key changed a kept setting (the program writes its
  // settings file).
  std::function<void(TKeptSetting)> SettingChanged;
  // Problems are shown in a panel over the game that waits for the player (the desktop),
  // rather than by the display's own error box (the browser's page) or on stderr alone.
  bool ProblemsInGame = false;
  // Finished games are kept in replays/ of the saves folder (the runner's are not, unless asked).
  bool KeepReplays = true;
  // The title demo: a main menu left alone for kDemoAfterFrames shows a game.
  bool Attract = true;
};

class TfmZVMain : public TGameParts {
 public:
  // Creates the components and runs FormCreate. Throws TDataError when the game's data
  // is missing or bad (the program reports it and ends).
  explicit TfmZVMain(const TMainWindowServices& services);
  ~TfmZVMain();  // FormDestroy
  TfmZVMain(const TfmZVMain&) = delete;
  TfmZVMain& operator=(const TfmZVMain&) = delete;

  // Components: the game's parts (dxd, ilS, ilP, dxi, ilD, ilB, ilM, ilM1, wl, from
  // TGameParts), the frame timer and the sound device.
  TDXTimer dxt;
  TSoundDevice* dxs;

  TAppMode Mode() const { return AppMode; }
  std::unique_ptr<TGame> Game;
  std::unique_ptr<TzvMenu> Menu;
  std::unique_ptr<TScore> ScoreTable;
  std::string PlayerName;
  std::unique_ptr<TModalWindow> Modal;  // the top-ten or name window while open
  TResultLink Results;                  // the result server: submission and games page
  // Sound as the player last asked for it: on even while no device could be opened.
  bool SoundWanted = true;

  // Events from the platform.
  void FormKeyDown(uint8_t vk);
  void TextInput(const std::string& utf8);
  // A file the player gave the game: in the level editor, a level set to import.
  void FileChosen(const std::string& name, const std::vector<uint8_t>& bytes);
  // The level editor has the screen (not the level it plays): its keys include some a
  // browser keeps for itself elsewhere.
  bool TakesBrowserKeys() const { return AppMode == TAppMode::Edit; }
  // An imported set waits for the player's yes to replace the one of its name.
  bool ImportAsked() const { return PendingImport != nullptr; }
  const std::string& ImportQuestion() const { return ImportQuestionText; }
  void FocusChanged(bool active);
  // Alt+Enter: the display switches as with F8, and play pauses at once, since the
  // chord's Alt may just have laid a bomb; the first time, a note points to F8.
  void DisplayChord();
  void dxtTimer(int32_t lagCount);
  // The sound device, opened after the game had started, is not there after all: the
  // game goes on silent, and a player who wants sound is told.
  void SoundDeviceFailed();
  // The window's close button. With a game in progress the player is asked first; a
  // second request while the question is open goes through.
  void RequestClose();

  // As a new game from the main menu, then level `level` when it is not 1, in play
  // mode (the runner's start). Throws TDataError when the level does not exist.
  void StartPlay(int32_t level);
  // A game is running or paused behind the menus (it would be lost by a new one).
  bool GameInProgress() const;
  bool QuestionOpen() const { return Question.Open(); }
  const TProblemBox& ProblemShown() const { return Problems; }

  void ToggleFullScreen();  // F8
  // A short note over the screen for about two seconds; a new one replaces the old.
  void ShowNote(const std::string& text);
  // The note showing, empty when none.
  const std::string& Note() const { return Notes.Text(); }
  // Where the note was drawn last.
  const TRect& NoteRect() const { return Notes.Rect(); }
  void NextScaleMode();     // F9
  void ShowTop10();
  void ShowNameEntry();
  // The platform's default error handler: shows the message and the program goes on.
  void ReportError(const std::string& message);

  // The music that follows the screen, and the volumes.
  const TMusicDirector& Music() const { return Director; }
  // The level editor over a new level (path "") or a level file; from the main menu
  // (F4) and --edit. Throws TDataError for a bad file, and nothing changes.
  void OpenEditor(const std::string& path);
  TLevelEditor* Editor() const { return LevelEditor.get(); }
  // Plays the levels of `set` from now on: its levels, its own top ten and continue
  // file (the campaign's are the player's save folder's). `fixed`: New game asks no more.
  void UseLevelSet(const TLevelSet& set, bool fixed = false);
  const TLevelSet& LevelSet() const { return PlayedSet; }
  bool ChoosingSet() const { return SetPick >= 0; }

  bool CloseRequested() const { return Closing; }
  // A platform that cannot end the program (a browser tab) has handled the request.
  void CloseHandled() { Closing = false; }
  bool Active() const { return IsActive; }
  TShell* Shell() const { return ShellDoor; }
  TDisplay* Display() const { return DisplayDoor; }
  // Errors reported so far (the runner prints them; tests check them).
  const std::vector<std::string>& Errors() const { return ErrorLog; }
  // Every game recorded, the finished ones kept.
  TGameTapes& Tapes() { return GameTapes; }
  const TGameTapes& Tapes() const { return GameTapes; }
  // The storage of the player's files is full (the browser's): lets go of the oldest
  // kept game that no top-ten entry keeps, on the shelf of the levels played first,
  // then on the campaign's and each level set's. Returns its path, "" when there is none.
  std::string LetGoOfAKeptGame();
  // Shows the recorded game in `path` over the screen until the player goes back
  // (--replay, the top-ten window). A file that cannot be read or played is told once.
  bool WatchReplay(const std::string& path);
  // The replay or the title demo showing, nullptr when none.
  const TReplayWatch* Watching() const { return Watch.get(); }
  // The title demo starts when the main menu was left alone this long (30 s).
  static constexpr int32_t kDemoAfterFrames = 30000 / 33;
  // The demo run shipped with the game, in the DATA folder.
  std::string ShippedDemoFile() const;

 private:
  void FormCreate();
  void FormDestroy();
  void MenuFrame();
  void PlayFrame(int32_t lagCount);
  // The mode's transitions: the only writers of AppMode and of the menu's CanResume
  // (besides the menu's own Enter on the level summary). A game is in progress while
  // in play, or in the menus while CanResume is set.
  // Into play with the game object as it stands (a new game, the next level, a
  // continued game, or the paused game resumed): nothing waits behind the menus.
  void EnterPlay();
  // Play pauses behind the main menu (Esc, and before the question is asked).
  void Pause();
  // F1: the help menu, over the game in play or over the menus; a game in play waits.
  void PauseForHelp();
  // Play ends into a menu state (msGameOver, msLevelDone, msVictory); only the level
  // summary keeps CanResume, which it needs to be drawn.
  void EndPlay(TMenuState state);
  // A new game from the start, replacing any in progress (after the question).
  void StartNewGame();
  // Into the level editor, and back from it to the main menu.
  void EnterEditor();
  void LeaveEditor();
  // Continues the saved game: F3 and the main menu's entry. Without a continue file
  // nothing happens but a note.
  void ContinueSavedGame();
  // Ends the game in progress for `what`, asking the player first when there is one.
  void Abandon(TAbandonFor what);
  void CarryOut(TAbandonFor what);
  void AnswerQuestion(bool yes);
  // The name window's report: enters the score under the name on OK.
  void NameEntryClosed(TModalResult how, const std::string& text);
  void EnterScore(const std::string& typed);
  // Writes the score table merged with the copy on disk; a failure is reported.
  void SaveScores();
  // The recording of the game: begun with each game, ended with it.
  void BeginTape(bool fromContinue);
  void EndTape(TGameEnding ending);
  std::vector<TRankedGame> RankedGames() const;
  // Watching: started over the menu, ended back where the player was. The game is
  // played on the levels of `levels` (a set's games on the set's, the campaign's on its own).
  bool StartWatch(const std::string& path, TReplayWatch::TKind kind, const TGamePaths& levels);
  // The folders of the level set played: its levels, and its table's and kept games' folder.
  TGamePaths PlayedPaths() const;
  void EndWatch();
  // The title demo: counts the frames the main menu is left alone.
  void CountIdle(int32_t lagCount);
  void StartDemo();
  // A pad direction held over a window that repeats held keys (the top ten) repeats its
  // arrow key there after a pause, as a held key does: the doors raise it only once.
  void RepeatPadDirections(int32_t lagCount);
  // Passes one event to the open modal window and lets the window go once it closed.
  template <class F>
  void ModalEvent(F&& event);

  TDisplay* DisplayDoor;
  TShell* ShellDoor;
  THttpClient* HttpDoor;
  TGamePaths Paths;
  std::span<const TDataFileSum> DataSums;
  TAppMode AppMode = TAppMode::None;
  TNotes Notes;
  TMusicDirector Director;
  TQuestion Question;
  TProblemBox Problems;
  bool ProblemsInGame;
  // The folder for save.lvl and scores.sav could not be made or written at start:
  // the player was told once, and the scores are not written this run.
  bool SavesBroken = false;
  bool PlayStarted = false;  // the first play frame has readied play's pictures and sounds
  bool NoteFontReported = false;
  bool ChordNoted = false;  // the note on Alt+Enter in play was shown this run
  int32_t EnteredRow = -1;  // the row the name window's entry took, for the top-ten window next
  void EditFrame();
  void EditorRequests();
  // The main menu's hint line names the editor's key.
  void DrawEditorHint();
  std::unique_ptr<TLevelEditor> LevelEditor;
  bool CloseAfterEditor = false;  // the window's close button asked the editor to go
  // Play of the editor's level: Esc, the end of the level or of the lives come back.
  bool PlayingFromEditor = false;
  // Level sets: the set played, and the question at New game when there are more.
  TLevelSet PlayedSet;
  bool SetFixed = false;      // --levels: no question
  bool SetChosen = false;     // answered for the game about to start
  std::vector<TLevelSet> SetChoices;
  int32_t SetPick = -1;       // the highlighted choice; -1 while the question is closed
  std::vector<TTextMask> SetLines;
  bool AskForSet();           // opens the question when there is a choice
  void SetKey(uint8_t vk);
  void DrawSetChooser();
  void RenderSetLines();
  void PlayEditorLevel(bool fromCursor);
  void BackToEditor(const std::string& note);
  TTextMask EditorHint, EditorAsk, EditorAskKeys;
  std::string EditorAskText;
  // The editor's set shared as one file: F2 exports it, F3 imports one (a set already
  // here is replaced only once the player says so).
  std::string EditorSetDir() const;
  void ExportSet();
  void ImportSet();
  void InstallImport();
  bool ImportKey(uint8_t vk);
  void DrawSetKeys();
  std::unique_ptr<TSetArchive> PendingImport;
  TTextMask SetKeys, ImportAsk;
  std::string ImportQuestionText;
  // The Controls help page shows the default keys; a player's own are listed over it.
  TKeysInForce KeysPage{TBindings::Defaults()};
  std::function<void(TKeptSetting)> SettingChanged;
  bool Closing = false;
  bool IsActive = true;
  std::vector<std::string> ErrorLog;
  TGameTapes GameTapes;
  std::unique_ptr<TReplayWatch> Watch;
  int32_t WatchedRow = -1;  // the top-ten row whose game shows, to go back to
  bool Attract = true;
  int32_t IdleFrames = 0;
  std::array<int32_t, 4> PadHeld{};  // frames each pad direction has been held over a window
};

}  // namespace zv
