#pragma once
// The main window: owns the components (surface, timer, image lists, input, waves),
// the game object, the menu state machine and the score table; runs the frame loop in
// menu and play mode and handles the global keys. The same class serves the real
// program (over SDL) and the headless runner.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/game.h"
#include "menu/menu.h"
#include "app/notes.h"
#include "menu/score.h"
#include "platform/bindings.h"
#include "platform/dxdraw.h"
#include "platform/image_list.h"
#include "platform/input.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "web/result.h"
#include "windows/modal.h"

namespace zv {

// The settings the player changes with a key and that are kept between runs.
enum class TKeptSetting : uint8_t { Sound, FullScreen, Scale };

struct TMainWindowServices {
  TDisplay* Display = nullptr;  // none in the runner
  TSoundDevice* Sound = nullptr;
  TShell* Shell = nullptr;
  TGamePaths Paths;
  std::string ResultServer;  // base address of the result server; empty: the compiled-in one
  bool SoundOn = true;  // the player's sound setting at start
  // The keys and pad buttons in force, by the names the help should show.
  TBindings Bindings = TBindings::Defaults();
  // Told after F7, F8 or F9 changed a kept setting (the program writes its settings file).
  std::function<void(TKeptSetting)> SettingChanged;
};

class TfmZVMain {
 public:
  // Creates the components and runs FormCreate. Throws TDataError when the game's data
  // is missing or bad (the program reports it and ends).
  explicit TfmZVMain(const TMainWindowServices& services);
  ~TfmZVMain();  // FormDestroy
  TfmZVMain(const TfmZVMain&) = delete;
  TfmZVMain& operator=(const TfmZVMain&) = delete;

  // Components, in declaration order.
  TDXDraw dxd;
  TDXTimer dxt;
  TImageList ilS{"ilS", &dxd.Surface};
  TImageList ilP{"ilP", &dxd.Surface};
  TInput dxi;
  TImageList ilD{"ilD", &dxd.Surface};
  TImageList ilB{"ilB", &dxd.Surface};
  TImageList ilM{"ilM", &dxd.Surface};
  TImageList ilM1{"ilM1", &dxd.Surface};
  TWaveList wl;
  TSoundDevice* dxs;

  uint8_t Mode = 0;  // 1 menu mode, 2 play mode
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
  void FocusChanged(bool active);
  void dxtTimer(int32_t lagCount);

  void ToggleFullScreen();  // F8
  // A short note over the screen for about two seconds; a new one replaces the old.
  void ShowNote(const std::string& text);
  // The note showing, empty when none.
  const std::string& Note() const { return Notes.Text(); }
  void NextScaleMode();     // F9
  void ShowTop10();
  void ShowNameEntry();
  // The platform's default error handler: shows the message and the program goes on.
  void ReportError(const std::string& message);

  bool CloseRequested() const { return Closing; }
  bool Active() const { return IsActive; }
  TShell* Shell() const { return ShellDoor; }
  TDisplay* Display() const { return DisplayDoor; }
  // Errors reported so far (the runner prints them; tests check them).
  const std::vector<std::string>& Errors() const { return ErrorLog; }

 private:
  void FormCreate();
  void FormDestroy();
  void MenuFrame();
  void PlayFrame(int32_t lagCount);
  // Passes one event to the open modal window and lets the window go once it closed.
  template <class F>
  void ModalEvent(F&& event);

  TDisplay* DisplayDoor;
  TShell* ShellDoor;
  TGamePaths Paths;
  TNotes Notes;
  bool NoteFontReported = false;
  // The Controls help page shows today's keys; when the player has keys of his own,
  // they are listed over it.
  void DrawKeysInForce();
  TBindings Keys;
  std::vector<TTextMask> KeyLines;  // title, then what and which keys for each action; rendered on first use
  std::function<void(TKeptSetting)> SettingChanged;
  bool Closing = false;
  bool IsActive = true;
  std::vector<std::string> ErrorLog;
};

}  // namespace zv
