#pragma once
// The headless runner as a library: the real main window over a surface with no
// display, a sound device that records which waves start, a shell that records the
// addresses it is asked to open, and input from a script or from the caller.
// Scenario tests drive it frame by frame and read the state.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "sim/options.h"
#include "platform/http.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/surface.h"
#include "sim/script.h"

namespace zv::sim {

struct TSimOptions {
  std::string DataDir;        // with or without the trailing '/'
  std::string HomeDir = ".";  // save.lvl and scores.sav
  std::string LevelDir;       // the level set played, as the game's set menu picks one ("": DATA's levels)
  int32_t Lag = 1;            // lag count of frames the script does not set
  int32_t PlayLevel = 0;      // 0: start as the real program (intro first)
  std::string EditFile;       // start in the level editor on this file ("new": a new level)
  bool NoSoundDevice = false;
  TInputScript Script;
  std::vector<TCellRef> Cells;  // cells listed in the state
  std::string ResultServer;     // "" : the compiled-in one
  bool KeepReplays = false;     // finished games go to HomeDir/replays/ as in the real program
  THttpClient* Http = nullptr;  // the game's own requests (F2 sends the result itself); none: left to the browser
};

// The draw log of --draws: one JSON line per drawing operation.
class TJsonDrawLog : public TDrawLog {
 public:
  void LogDraw(std::string_view list, int item, int pattern, int x, int y) override;
  void LogAlpha(std::string_view list, int item, int pattern, const TRect& rect, int alpha) override;
  void LogClear() override;
  const std::string& Text() const { return Lines; }
  void Clear() { Lines.clear(); }

 private:
  std::string Lines;
};

// The title demo's setting (attract = on|off) of the settings file the game would read
// for a copy whose program folder is `homeDir`.
bool ReadAttractSetting(const std::string& homeDir);

class TSimulator {
 public:
  // Creates the main window (FormCreate), and with PlayLevel starts that level in
  // play mode. Throws TDataError when the game's data is missing or bad, or when the
  // level to play does not exist.
  explicit TSimulator(const TSimOptions& options);
  ~TSimulator();
  TSimulator(const TSimulator&) = delete;
  TSimulator& operator=(const TSimulator&) = delete;

  // Applies the script's (and the caller's) input for the next frame, then runs it
  // unless the window has no focus or the game has closed.
  void RunFrame();
  void RunFrames(int64_t count);

  // Input from the caller, merged with the script. A held key stays down until
  // released; a tapped key is down for the next frame only. Both raise the key-down
  // event when the key goes down, before the frame.
  void HoldKey(uint8_t vk, bool down);
  void TapKey(uint8_t vk);
  // Lag count of the frames the script does not set.
  void SetLag(int32_t lag) { Options.Lag = lag; }
  // As --play does: a new game, then level `level` when it is not 1, in play mode.
  // Throws TDataError when the level does not exist.
  void StartPlay(int32_t level);

  TfmZVMain& Main() { return *Window; }
  const TfmZVMain& Main() const { return *Window; }
  TGame& Game() { return *Window->Game; }
  TRecordingSound& Sound() { return SoundDevice; }
  TRecordingShell& Shell() { return ShellDoor; }

  int64_t FramesRun() const { return FrameNo; }  // also the number of the next frame
  bool LastFrameRan() const { return LastRan; }
  bool Closed() const { return Window->CloseRequested(); }
  // Waves started by the last frame and the input before it, in order.
  const std::vector<int>& FrameSounds() const { return LastSounds; }
  // Every drawing operation goes to `log` until it is detached with nullptr.
  void SetDrawLog(TDrawLog* log) { Window->dxd.Surface.SetDrawLog(log); }

  // The screen after the last frame, an open top-ten or name window included.
  const uint16_t* ScreenPixels() const { return Window->dxd.Surface.Pixels(); }
  void WriteShot(const std::string& path) const;
  // The open modal window: "none", "top10" or "name".
  std::string ModalKind() const;

  std::string StateJson() const;
  std::string TraceLine() const;  // of the last frame, without the newline

 private:
  void ApplyInput(int32_t& lag);
  void SetFocus(bool on);

  TSimOptions Options;
  TRecordingSound SoundDevice;
  TRecordingShell ShellDoor;
  std::unique_ptr<TfmZVMain> Window;

  // The script turned into per-frame changes, each list sorted by frame (stable).
  struct TKeyChange {
    int64_t Frame;
    uint8_t Vk;
    int8_t Delta;
  };
  std::vector<TKeyChange> KeyChanges;
  std::vector<const TScriptEvent*> Events;
  size_t NextKeyChange = 0;
  size_t NextEvent = 0;

  std::array<int32_t, 256> ScriptHeld{};
  std::array<bool, 256> CallerHeld{};
  std::array<bool, 256> CallerTapped{};
  std::array<bool, 256> WindowDown{};  // what the window has been told is down
  std::vector<uint8_t> Touched;        // keys changed this frame, in script order

  int64_t FrameNo = 0;
  bool LastRan = false;
  size_t SoundMark = 0;
  std::vector<int> LastSounds;
};

}  // namespace zv::sim
