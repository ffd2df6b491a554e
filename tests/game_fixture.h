#pragma once
// A game object over in-memory components, for scenario tests: a recording sound
// device with eight tiny waves, empty or real picture lists, a key table the test
// holds keys in, and a temporary folder for files.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "game/bombs.h"
#include "game/desk.h"
#include "game/game.h"
#include "game/gun.h"
#include "game/hero.h"
#include "game/level.h"
#include "game/monsters.h"
#include "platform/dxdraw.h"
#include "platform/image_list.h"
#include "platform/input.h"
#include "platform/sound.h"

namespace zv::test {

// A folder removed with everything in it when the test ends.
class TTempDir {
 public:
  TTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zelvorn-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    Dir = tmpl + "/";
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return Dir; }
  std::string operator/(const std::string& name) const { return Dir + name; }

 private:
  std::string Dir;
};

#ifdef ZELVORN_TEST_DATA_DIR
// Fills a test's DATA folder with the built picture packs (those files only: the
// levels are each test's own); extra names are copied from the built folder too.
inline void CopyPicturePacks(const std::filesystem::path& data, std::initializer_list<const char*> extra = {}) {
  namespace fs = std::filesystem;
  fs::create_directories(data);
  for (const auto& e : fs::directory_iterator(ZELVORN_TEST_DATA_DIR))
    if (e.path().extension() == ".gp") fs::copy_file(e.path(), data / e.path().filename());
  for (const char* name : extra) fs::copy_file(fs::path(ZELVORN_TEST_DATA_DIR) / name, data / name);
}
#endif

// Every drawing operation of a frame, for checks of positions and patterns.
struct TDrawOp {
  std::string Op;  // "draw", "alpha", "clear"
  std::string List;
  int Item = 0, Pattern = 0, X = 0, Y = 0, Alpha = 0;
  TRect Rect{};
};
class TDrawRecorder : public TDrawLog {
 public:
  void LogDraw(std::string_view list, int item, int pattern, int x, int y) override {
    Ops.push_back({"draw", std::string(list), item, pattern, x, y, 0, {}});
  }
  void LogAlpha(std::string_view list, int item, int pattern, const TRect& rect, int alpha) override {
    Ops.push_back({"alpha", std::string(list), item, pattern, rect.Left, rect.Top, alpha, rect});
  }
  void LogClear() override { Ops.push_back({"clear", "", 0, 0, 0, 0, 0, {}}); }
  std::vector<TDrawOp> Of(const std::string& list, int item) const {
    std::vector<TDrawOp> out;
    for (const auto& op : Ops)
      if (op.List == list && op.Item == item) out.push_back(op);
    return out;
  }
  std::vector<TDrawOp> Ops;
};

// A valid RIFF WAVE of a few silent samples.
inline TWave TinyWave() {
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                            1,   0,   2,   0,   0x22, 0x56, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 8, 0,
                            'd', 'a', 't', 'a', 4,   0,   0,   0,   128, 128, 128, 128};
  return ParseWave(std::move(b), "tiny");
}

class TGameFixture {
 public:
  TGameFixture() : wl(&Sound) {
    std::vector<TWave> waves(8, TinyWave());
    wl.Assign(std::move(waves));
    dxd.Initialize();
    Game = std::make_unique<TGame>(ComponentsOf(*this, &Sound), TGamePaths{Temp.Path(), Temp.Path()});
    dxd.Surface.SetDrawLog(&Draws);
  }

  TTempDir Temp;
  TDXDraw dxd;
  TInput dxi;
  TImageList ilS{"ilS", &dxd.Surface}, ilB{"ilB", &dxd.Surface}, ilP{"ilP", &dxd.Surface},
      ilD{"ilD", &dxd.Surface}, ilM{"ilM", &dxd.Surface}, ilM1{"ilM1", &dxd.Surface};
  TRecordingSound Sound;
  TWaveList wl;
  TDrawRecorder Draws;
  std::unique_ptr<TGame> Game;

  TLevel& Level() { return *Game->Level; }
  TPlayerM& Hero() { return *Game->Hero; }
  TCell& Cell(int32_t row, int32_t col) { return *Game->Level->MutableCell(row, col); }

  // Walls everywhere except the listed open cells: a small hand-made maze.
  void SolidGrid() {
    for (auto& c : Game->Level->Cells) c = TCell{0, 0, 0, 0, 0, 0, wkSolid, 0, 0};
  }
  void Open(int32_t row, int32_t col) { Cell(row, col).Wall = wkNone; }
  // Opens a straight run of cells from (r0, c0) to (r1, c1) (same row or column).
  void OpenLine(int32_t r0, int32_t c0, int32_t r1, int32_t c1) {
    for (int32_t r = std::min(r0, r1); r <= std::max(r0, r1); ++r)
      for (int32_t c = std::min(c0, c1); c <= std::max(c0, c1); ++c) Open(r, c);
  }

  // Puts the hero on a cell, standing and ready, with the view on that cell's screen.
  void PlaceHero(int32_t row, int32_t col, bool shielded = false) {
    Game->Level->SetView(static_cast<uint8_t>((row / 10) * 10 + col / 14));
    TPlayerM& h = Hero();
    h.SetHome(row, col);
    h.PlaceAt(row, col);
    h.SetHealth(100);
    h.State = psStop;
    h.Visible = true;
    h.Fade = 0;
    h.Wanted = psNone;
    h.Blocked = false;
    h.SetShield(shielded);
    Game->Lives = 5;
    Game->LevelDone = false;
  }

  void Hold(std::initializer_list<uint8_t> keys) {
    for (uint8_t k : keys) dxi.SetKey(k, true);
  }
  void Release(std::initializer_list<uint8_t> keys) {
    for (uint8_t k : keys) dxi.SetKey(k, false);
  }
  void ReleaseAll() { dxi.ReleaseAll(); }

  // One play frame as the main window runs it: input, think, draw.
  void Frame(int32_t lag = 1) {
    Sound.Started.clear();
    Draws.Ops.clear();
    dxi.Update();
    Game->Think(lag);
    Game->Draw();
  }
  void Frames(int n, int32_t lag = 1) {
    for (int i = 0; i < n; ++i) Frame(lag);
  }
  const std::vector<int>& Sounds() const { return Sound.Started; }
};

}  // namespace zv::test
