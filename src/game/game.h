#pragma once
// The game object: owns the level and every actor container, holds lives, level
// number and scores, loads levels and the continue file, runs the think and draw
// passes in their fixed order, and switches sound.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/continue_file.h"
#include "game/fields.h"
#include "game/random.h"
#include "game/types.h"
#include "platform/geometry.h"

namespace zv {

class TDXDraw;
class TInput;
class TImageList;
class TSoundDevice;
class TWaveList;
class TLevel;
class TLevelReader;
struct TLevelFile;
struct TImageItem;
class TPlayerM;
class TBad;
class TBomb;
class TGun;
class TDesk;

// The main window's components the game object works with (not owned).
struct TGameComponents {
  TDXDraw* dxd = nullptr;
  TInput* dxi = nullptr;
  TImageList* ilS = nullptr;
  TImageList* ilB = nullptr;
  TImageList* ilP = nullptr;
  TImageList* ilD = nullptr;
  TImageList* ilM = nullptr;
  TImageList* ilM1 = nullptr;
  TSoundDevice* dxs = nullptr;
  TWaveList* wl = nullptr;
};

// The components of anything that holds them under their usual names (the main
// window, or a test's stand-in for it).
template <class TOwner>
TGameComponents ComponentsOf(TOwner& o, TSoundDevice* dxs) {
  return TGameComponents{&o.dxd, &o.dxi, &o.ilS, &o.ilB, &o.ilP, &o.ilD, &o.ilM, &o.ilM1, dxs, &o.wl};
}

// Where the game's files live: DataDir holds levels and packs, HomeDir the continue
// and score files, LevelDir the levels of the level set played ("" for the campaign's
// in DataDir). Each ends in '/'.
struct TGamePaths {
  std::string DataDir;
  std::string HomeDir;
  std::string LevelDir = {};
};

// The counts of a game in play: where the level stands and what the game has scored.
// Play state of the game object goes here, and into the list below, so that the
// runner's state, the replay digest and the field guard see it.
struct TPlayCounters {
  int32_t LevelNo = 0;
  int8_t Lives = 0;
  int32_t Dots = 0;
  int32_t Spent = 0;
  int32_t StartCol = 0, StartRow = 0;
  int32_t ExitCol = 0, ExitRow = 0;
  uint8_t KeysLeft = 0;
  bool LevelDone = false;
  bool Banked = false;  // this level's counts are in the totals
  int16_t KillBase = 0;
  int32_t TotalEaten = 0;
  int32_t TotalSpent = 0;
  int32_t TotalKills = 0;
};

template <class V>
constexpr void VisitFields(const TPlayCounters& c, V&& v) {
  v("LevelNo", c.LevelNo, TFieldUse::State);
  v("Lives", c.Lives, TFieldUse::State);
  v("Dots", c.Dots, TFieldUse::State);
  v("Spent", c.Spent, TFieldUse::State);
  v("StartCol", c.StartCol, TFieldUse::State);
  v("StartRow", c.StartRow, TFieldUse::State);
  v("ExitCol", c.ExitCol, TFieldUse::State);
  v("ExitRow", c.ExitRow, TFieldUse::State);
  v("KeysLeft", c.KeysLeft, TFieldUse::State);
  v("LevelDone", c.LevelDone, TFieldUse::State);
  v("Banked", c.Banked, TFieldUse::Shown);
  v("KillBase", c.KillBase, TFieldUse::State);
  v("TotalEaten", c.TotalEaten, TFieldUse::State);
  v("TotalSpent", c.TotalSpent, TFieldUse::State);
  v("TotalKills", c.TotalKills, TFieldUse::State);
}
static_assert(ListsEveryField<TPlayCounters>, "a field of TPlayCounters is missing from its VisitFields");

// The level file the level in play was read from, as replays name it.
struct TLevelFileMark {
  uint64_t Hash = 0;  // FNV-1a 64 of its bytes
  uint64_t Size = 0;  // its bytes; 0 when the level was read from no file (the editor's)
};

// The game's play state is TPlayCounters (above), the parts it owns and the generator;
// the rest are its components, folders and settings.
class TGame : public TPlayCounters {
 public:
  TGame(const TGameComponents& components, const TGamePaths& paths);
  ~TGame();
  TGame(const TGame&) = delete;
  TGame& operator=(const TGame&) = delete;

  // Owned parts, in creation order.
  std::unique_ptr<TLevel> Level;
  std::unique_ptr<TPlayerM> Hero;
  std::unique_ptr<TBad> Bad;
  std::unique_ptr<TBomb> Bomb;
  std::unique_ptr<TGun> Gun;
  std::unique_ptr<TDesk> Desk;
  std::unique_ptr<TLevelReader> LevelReader;  // keeps its memory from one load to the next

  TDXDraw* dxd;
  TImageList *ilS, *ilB, *ilP, *ilM, *ilM1, *ilD;
  TInput* dxi;
  TSoundDevice* dxs;
  TWaveList* wl;

  bool SoundOn = false;
  std::string DataDir;
  std::string HomeDir;
  // The folder of the level set played ("" for the campaign in DataDir); the
  // background packs always come from DataDir.
  std::string LevelDir;
  uint64_t ContinueSeen = 0;  // ContinueFileStamp of the continue file as this copy last knew it
  // Taken from the bytes LoadLevel read, so that recording a game reads no file in play.
  TLevelFileMark LevelFileRead;

  // The shared generator of all game code (seeded with N x N when level N loads).
  TRandom Rand;
  int32_t Random(int32_t n) { return Rand.Random(n); }

  void NewGame();
  // Loads level N. A missing file changes nothing. A damaged file or background pack
  // throws TDataError and changes nothing.
  void LoadLevel(int32_t n);
  // Plays a level that is no file of the DATA folder (the level editor's): a new game
  // on it, the hero starting at `start` (column, row) when that cell is in the grid
  // and open, else at the entrance. A bad background pack throws TDataError first.
  void PlayLevelFile(TLevelFile file, TPoint start);
  bool LevelExists(int32_t n) const;
  std::string LevelFileName(int32_t n) const;
  // Level n's file in `dir` (ending in '/'): LNN.lvl, the one name every level has.
  static std::string LevelFileName(const std::string& dir, int32_t n);
  std::string BackgroundFileName(int32_t n) const;
  // The background pack level n is drawn with, of the DATA folder `dataDir`.
  static std::string BackgroundFileName(const std::string& dataDir, int32_t n);
  std::string ContinueFileName() const;
  // Writes the continue file atomically, keeping the one it replaces as save.lvl.bak;
  // throws TWriteError and leaves the old one. Another copy of the game may share the
  // folder: the write is made under its lock, and the later save wins; the returned
  // note (empty when not) tells the player that his save replaced one the other copy
  // made since this one last saved or continued.
  std::string SaveContinue();
  // The continue file on disk is not the one this copy found at start, saved or
  // continued last: another copy sharing the folder saved meanwhile.
  bool ContinueSavedElsewhere() const;
  // Reads the continue file when it exists (a missing one changes nothing). A damaged
  // file is moved aside and the backup is used when it is good: the returned note
  // (empty when all went well) tells the player once. With no usable backup it throws
  // TDataError and nothing changed.
  std::string LoadContinue();
  // Continues from continue data as LoadContinue does once the file is read (a replay
  // of a continued game starts so). A bad level file throws TDataError, changing nothing.
  void ApplyContinue(const TContinueData& d);
  void EnterScreen();

  // One frame of play: Think moves and decides (the lag counts down fuses and shot
  // lives); Draw animates what the rules tie to drawing, in the drawing order, and
  // then renders the level, bombs, hero, monsters, shots and panel.
  void Think(int32_t lag);
  void Draw();
  void Animate();
  void Render() const;

  int16_t Kills() const;
  int32_t LevelScore() const;
  // Adds the level's counts to the totals, once per loaded level.
  void BankLevel();
  int32_t FinalScore() const;

  // Switches sound on (opening the device) or off; switched on with `ready`, the
  // waves are readied for the device at once rather than at their first playing.
  void SetSound(bool on, bool ready = true);
  void PlaySound(int32_t n);

 private:
  // Puts a checked level and its background in place and starts it.
  void ApplyLevel(int32_t n, TLevelFile&& file, std::vector<TImageItem> background);
};


}  // namespace zv
