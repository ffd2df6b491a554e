#include "game/game.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "game/bombs.h"
#include "game/desk.h"
#include "game/gun.h"
#include "game/hero.h"
#include "game/level.h"
#include "game/monsters.h"
#include "game/playfield.h"
#include "game/rules.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/fnv.h"
#include "platform/image_list.h"
#include "platform/pack.h"
#include "platform/sound.h"
#include "platform/zstream.h"

namespace zv {

namespace {

// Every level needs a number for the level after it, so the last 32-bit number is none.
constexpr int32_t kLastLevelNo = INT32_MAX - 1;

// Totals read from a continue file may hold any 32-bit value; sums wrap on 32 bits.
int32_t Wrap32(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace

TGame::TGame(const TGameComponents& c, const TGamePaths& paths)
    : dxd(c.dxd), ilS(c.ilS), ilB(c.ilB), ilP(c.ilP), ilM(c.ilM), ilM1(c.ilM1), ilD(c.ilD), dxi(c.dxi), dxs(c.dxs),
      wl(c.wl), DataDir(paths.DataDir), HomeDir(paths.HomeDir), LevelDir(paths.LevelDir) {
  Level = std::make_unique<TLevel>(this);
  LevelReader = std::make_unique<TLevelReader>();
  Hero = TPlayer::Create<TPlayerM>(this, uint8_t{0});
  Bad = std::make_unique<TBad>(this);
  Bomb = std::make_unique<TBomb>(this);
  Gun = std::make_unique<TGun>(this);
  Desk = std::make_unique<TDesk>(this);
  // The device opens now; its waves are readied when play first starts, not while the
  // program starts.
  SetSound(true, false);
  ContinueSeen = ContinueFileStamp(ContinueFileName());
}

TGame::~TGame() {
  // Monsters and the hero may still hold shields; free in the owner's order.
  Gun.reset();
  Bomb.reset();
  Bad.reset();
  Hero.reset();
  Level.reset();
  Desk.reset();
}

std::string TGame::LevelFileName(const std::string& dir, int32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "L%02d.lvl", n);
  return dir + name;
}

std::string TGame::LevelFileName(int32_t n) const { return LevelFileName(LevelDir.empty() ? DataDir : LevelDir, n); }

std::string TGame::BackgroundFileName(const std::string& dataDir, int32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "B%02d.gp", ((n % 5) + 5) % 5);
  return dataDir + name;
}

std::string TGame::BackgroundFileName(int32_t n) const { return BackgroundFileName(DataDir, n); }

std::string TGame::ContinueFileName() const { return HomeDir + "save.lvl"; }

void TGame::NewGame() {
  LoadLevel(1);
  Lives = kStartLives;
  Dots = 0;
  Spent = 0;
  TotalEaten = 0;
  TotalSpent = 0;
  TotalKills = 0;
  Hero->BombPower = kStartBombPower;
  Hero->ShotRange = kStartShotRange;
  Hero->GunPower = kBaseGunPower;
  Hero->GunSpread = kBaseGunSpread;
}

void TGame::LoadLevel(int32_t n) {
  const std::string fileName = LevelFileName(n);
  // A level not loaded leaves no mark: a continue that names it goes on with its number
  // over the level before, which a replay must never name by that level's file.
  if (n > kLastLevelNo || !FileExists(fileName)) {
    LevelFileRead = {};
    return;
  }
  // Everything is read and checked before anything changes: a bad level file or
  // background pack leaves the level, the roster and the game as they were.
  const std::vector<uint8_t> bytes = ReadWholeFile(fileName, kMaxLevelFileBytes);
  TLevelFile& file = LevelReader->Read(bytes, fileName);
  if (file.Number != n) {
    // A file that carries another number: the level stays, as does its number.
    LevelDone = false;
    Rand.RandSeed = static_cast<uint32_t>(n) * static_cast<uint32_t>(n);
    LevelFileRead = {};
    return;
  }
  const TLevelFileMark mark{Fnv1a64(bytes), bytes.size()};
  ApplyLevel(n, std::move(file), ReadPackFile(BackgroundFileName(n)));
  LevelFileRead = mark;
}

void TGame::PlayLevelFile(TLevelFile file, TPoint start) {
  std::vector<TImageItem> background = ReadPackFile(BackgroundFileName(file.Number));
  // Lives, powers and totals as a new game starts them, then this level in place of the first.
  NewGame();
  const int32_t n = file.Number;
  ApplyLevel(n, std::move(file), std::move(background));
  if (TLevel::IsInside(start.Y, start.X) && Level->WallAt(start.Y, start.X) != wkSolid &&
      Level->WallAt(start.Y, start.X) != wkBreakable && (start.X != StartCol || start.Y != StartRow)) {
    StartCol = start.X;
    StartRow = start.Y;
    Hero->SetHome(StartRow, StartCol);
    EnterScreen();
  }
}

void TGame::ApplyLevel(int32_t n, TLevelFile&& file, std::vector<TImageItem> background) {
  LevelFileRead = {};  // LoadLevel marks its file once the level is in place
  LevelNo = n;
  LevelDone = false;
  Banked = false;
  // Each level starts its random sequence the same way, so it plays the same for the
  // same input; the roster's initial countdowns are the first draws.
  Rand.RandSeed = static_cast<uint32_t>(n) * static_cast<uint32_t>(n);
  Level->Apply(std::move(file));
  ilB->Assign(std::move(background));
  const TPoint entrance = Level->FindEntrance();
  StartCol = entrance.X;
  StartRow = entrance.Y;
  const TPoint exit = Level->FindExit();
  ExitCol = exit.X;
  ExitRow = exit.Y;
  KeysLeft = static_cast<uint8_t>(Level->CountKeys());
  Hero->SetHome(StartRow, StartCol);
  Dots = 0;
  Spent = 0;
  KillBase = static_cast<int16_t>(Bad->Count());
  EnterScreen();
}

bool TGame::LevelExists(int32_t n) const {
  const std::string fileName = LevelFileName(n);
  if (n > kLastLevelNo || !FileExists(fileName)) return false;
  try {
    const std::vector<uint8_t> head = InflatePrefix(ReadWholeFile(fileName, kMaxLevelFileBytes), 4);
    return head.size() == 4 && GetLeI32(head.data()) == n;
  } catch (const TDataError&) {
    return false;
  }
}

void TGame::EnterScreen() {
  Level->SetView(static_cast<uint8_t>(ScreenOfCell(StartRow, StartCol)));
  Hero->Reset();
  Hero->SetState(psAppear);
  Bad->Reveal();
}

std::string TGame::SaveContinue() {
  TContinueData d;
  d.BombPower = Hero->BombPower;
  d.ShotRange = Hero->ShotRange;
  d.Lives = Lives;
  d.LevelNo = LevelNo + 1;
  d.TotalEaten = TotalEaten;
  d.TotalSpent = TotalSpent;
  d.TotalKills = TotalKills;
  // The file replaced is kept as save.lvl.bak, the fallback for a damaged file.
  const std::vector<uint8_t> bytes = ContinueFileBytes(d);
  const TFileLock lock(ContinueFileName());
  const bool replaced = ContinueSavedElsewhere() && FileExists(ContinueFileName());
  WriteFileAtomic(ContinueFileName(), bytes, TWriteOptions{.KeepBackup = true});
  ContinueSeen = ContinueFileStamp(bytes);
  return replaced ? "Saved over a newer game from another copy" : "";
}

bool TGame::ContinueSavedElsewhere() const { return ContinueFileStamp(ContinueFileName()) != ContinueSeen; }

std::string TGame::LoadContinue() {
  const std::string fileName = ContinueFileName();
  TContinueData d;
  const TBackedLoad got = LoadWithBackup(
      fileName, kMaxContinueFileBytes, "The saved game",
      [&](std::span<const uint8_t> bytes) { d = ParseContinueFile(bytes, fileName); }, "There is no game to continue.");
  if (got.Source == TLoadSource::Missing) return {};
  if (got.Source == TLoadSource::None) throw TDataError(fileName, "damaged", got.Note);
  ApplyContinue(d);
  ContinueSeen = ContinueFileStamp(fileName);
  return got.Note;
}

void TGame::ApplyContinue(const TContinueData& d) {
  // The level is loaded first: a bad level file then leaves the whole game as it was.
  LoadLevel(d.LevelNo);
  LevelNo = d.LevelNo;  // kept even when that level's file is missing
  // The hero starts as in a new game but for what the file holds: nothing of a game
  // played before in this run (a power-up, a queued turn, a delay, a fade half done, the
  // way it faced) comes along, so a continued game is the same whenever it is continued.
  static_cast<THeroFields&>(*Hero) = THeroFields{};
  Hero->Fade = 0;
  Hero->Sprite = 0;
  Hero->Visible = false;
  Hero->Blocked = false;
  Hero->BombPower = d.BombPower;
  Hero->ShotRange = d.ShotRange;
  Lives = d.Lives;
  TotalEaten = d.TotalEaten;
  TotalSpent = d.TotalSpent;
  TotalKills = d.TotalKills;
}

void TGame::Think(int32_t lag) {
  // PINNED(replays): the order of the passes.
  Bomb->Think(lag);
  Gun->Think(lag);
  Hero->Think();
  Bad->Think();
  Desk->Think();
}

void TGame::Draw() {
  Animate();
  Render();
}

void TGame::Animate() {
  // PINNED(replays): the order is behaviour: the level removes collapsed walls before
  // the blasts are drawn against them, and the shield's sparkles draw from the game's
  // generator.
  Level->Animate();
  Bomb->Animate();
  Hero->Animate();
  Bad->Animate();
  Gun->Animate();
}

void TGame::Render() const {
  Level->Render();
  Bomb->Render();
  Hero->Render();
  Bad->Render();
  Gun->Render();
  Desk->Render();
}

int16_t TGame::Kills() const { return static_cast<int16_t>(KillBase - static_cast<int16_t>(Bad->Count())); }

int32_t TGame::LevelScore() const { return Dots + kKillScore * Kills(); }

void TGame::BankLevel() {
  // Once per loaded level: play resumed on a finished level (the hero still on the
  // open exit) must not add the same level to the totals again.
  if (Banked) return;
  Banked = true;
  TotalEaten = Wrap32(static_cast<uint32_t>(TotalEaten) + static_cast<uint32_t>(Dots) + static_cast<uint32_t>(Spent));
  TotalSpent = Wrap32(static_cast<uint32_t>(TotalSpent) + static_cast<uint32_t>(Spent));
  TotalKills = Wrap32(static_cast<uint32_t>(TotalKills) + static_cast<uint32_t>(Kills()));
}

int32_t TGame::FinalScore() const {
  return Wrap32(static_cast<uint32_t>(TotalEaten) + static_cast<uint32_t>(kKillScore) * static_cast<uint32_t>(TotalKills) -
                static_cast<uint32_t>(TotalSpent));
}

void TGame::SetSound(bool on, bool ready) {
  SoundOn = on;
  if (!dxs) {
    SoundOn = false;
    return;
  }
  if (on) {
    if (!dxs->Initialized() && !dxs->Initialize()) SoundOn = false;
    if (SoundOn && ready && wl) wl->Prepare();
  } else {
    dxs->Finalize();
  }
}

void TGame::PlaySound(int32_t n) {
  if (SoundOn && wl) wl->Play(n);
}

}  // namespace zv
