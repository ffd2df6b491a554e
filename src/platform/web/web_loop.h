#pragma once
// The program's loop in the browser: frames on requestAnimationFrame, run when the
// 33 ms frame timer is due (with its lag count, measured from a fixed origin as on the
// desktop) and only while the page is visible and has the focus; the frame shown on
// the page's <canvas>; keys, typed text, pad 0, focus and visibility turned into the
// main window's events; sound through Web Audio; the player's files kept in the
// browser's storage; the game's HTTP requests with fetch. The only code that speaks
// to emscripten.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dxdraw.h"
#include "platform/http.h"
#include "platform/loop_target.h"
#include "platform/input.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/web/web_input.h"

namespace zv::web {

// What the browser loop drives: the platform's loop target (platform/loop_target.h),
// with what only a page needs.
class TFrameTarget : public TLoopTarget {
 public:
  // The page is going away (or out of sight, where a browser may end it unasked):
  // everything the program keeps on disk is written now.
  virtual void SaveAll() = 0;
  // A short account of the game's state, for the page's tests.
  virtual std::string StateJson() const = 0;
  // The page found its result server after the game had started (PageResultServer).
  virtual void ResultServerFound() {}
  // The browser's storage is full: the program lets go of one file it can do without
  // (an old kept game) to make room for the rest. Returns its name, "" when there is none.
  virtual std::string LetGoForRoom() { return {}; }
};

struct TPlatformServices {
  TDisplay* Display = nullptr;
  TPresenter* Presenter = nullptr;
  TSoundDevice* Sound = nullptr;
  TShell* Shell = nullptr;
  THttpClient* Http = nullptr;
};

using TTargetFactory = std::function<std::unique_ptr<TFrameTarget>(const TPlatformServices&)>;

// Where the game's files are in the browser's file system: the DATA folder packed with
// the page, and the folder of save.lvl and scores.sav, kept in the browser's storage.
inline constexpr const char* kWebDataDir = "/DATA/";
inline constexpr const char* kWebHomeDir = "/save/";

// Restores the saved files, makes the main window and runs frames from the browser's
// event loop (returns at once; the page keeps running). A main window that cannot be
// made (missing data) is reported on the page.
void RunGame(const TTargetFactory& create);

// Goes to another page in this tab (the games page, when the player quits).
void LeavePage(const std::string& url);
// The files of the music, by track (relative to the page): a track the program holds
// no bytes of is fetched from its file when it is first played. Called before RunGame.
void SetMusicFiles(const std::vector<std::string>& urls);
// The result server the page found for itself: its address's ?server=, the
// zelvorn-server that serves it, or one kept from an earlier ?server=; "" when none
// (yet: the page may find it later and say so through ResultServerFound).
std::string PageResultServer();
// A value of the page's own query (?name=value, decoded), "" when absent.
std::string PageQuery(const std::string& name);

}  // namespace zv::web
