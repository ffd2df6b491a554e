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
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/image_list.h"
#include "platform/pack.h"
#include "platform/sound.h"
#include "platform/zstream.h"

namespace zv {

namespace {

// Every level needs a number for the level after it, so the last 32-bit number is none.
constexpr int32_t kLastLevelNo = INT32_MAX - 1;

void PutI32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}
int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
// Totals read from a continue file may hold any 32-bit value; sums wrap on 32 bits.
int32_t Wrap32(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace

TGame::TGame(const TGameComponents& c, const TGamePaths& paths)
    : dxd(c.dxd), ilS(c.ilS), ilB(c.ilB), ilP(c.ilP), ilM(c.ilM), ilM1(c.ilM1), ilD(c.ilD), dxi(c.dxi), dxs(c.dxs),
      wl(c.wl), DataDir(paths.DataDir), HomeDir(paths.HomeDir) {
  Level = std::make_unique<TLevel>(this);
  LevelReader = std::make_unique<TLevelReader>();
  Hero = TPlayer::Create<TPlayerM>(this, uint8_t{0});
  Bad = std::make_unique<TBad>(this);
  Bomb = std::make_unique<TBomb>(this);
  Gun = std::make_unique<TGun>(this);
  Desk = std::make_unique<TDesk>(this);
  SetSound(true);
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

std::string TGame::LevelFileName(int32_t n) const {
  char name[32];
  std::snprintf(name, sizeof name, "L%02d.lvl", n);
  return DataDir + name;
}

std::string TGame::BackgroundFileName(int32_t n) const {
  char name[32];
  std::snprintf(name, sizeof name, "B%02d.gp", ((n % 5) + 5) % 5);
  return DataDir + name;
}

std::string TGame::ContinueFileName() const { return HomeDir + "save.lvl"; }

void TGame::NewGame() {
  LoadLevel(1);
  Lives = 5;
  Dots = 0;
  Spent = 0;
  TotalEaten = 0;
  TotalSpent = 0;
  TotalKills = 0;
  Hero->BombPower = 1;
  Hero->ShotRange = 30;
  Hero->GunPower = 1;
  Hero->GunSpread = 0;
}

void TGame::LoadLevel(int32_t n) {
  const std::string fileName = LevelFileName(n);
  if (n > kLastLevelNo || !FileExists(fileName)) return;
  // Everything is read and checked before anything changes: a bad level file or
  // background pack leaves the level, the roster and the game as they were.
  TLevelFile& file = LevelReader->Read(ReadWholeFile(fileName, kMaxLevelFileBytes), fileName);
  if (file.Number != n) {
    // A file that carries another number: the level stays, as does its number.
    LevelDone = false;
    Rand.RandSeed = static_cast<uint32_t>(n) * static_cast<uint32_t>(n);
    return;
  }
  std::vector<TImageItem> background = ReadPackFile(BackgroundFileName(n));

  LevelNo = n;
  LevelDone = false;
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
    return head.size() == 4 && GetI32(head.data()) == n;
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

void TGame::SaveContinue() {
  // The first 11 bytes keep their old layout (8-bit totals); the full totals follow so
  // that a continued game keeps its true score.
  uint8_t raw[kContinueLong];
  raw[0] = Hero->BombPower;
  raw[1] = static_cast<uint8_t>(static_cast<uint16_t>(Hero->ShotRange));
  raw[2] = static_cast<uint8_t>(static_cast<uint16_t>(Hero->ShotRange) >> 8);
  raw[3] = static_cast<uint8_t>(Lives);
  raw[4] = static_cast<uint8_t>(TotalEaten);
  raw[5] = static_cast<uint8_t>(TotalSpent);
  raw[6] = static_cast<uint8_t>(TotalKills);
  PutI32(raw + 7, LevelNo + 1);
  PutI32(raw + 11, TotalEaten);
  PutI32(raw + 15, TotalSpent);
  PutI32(raw + 19, TotalKills);
  // The file replaced is kept as save.lvl.bak, the fallback for a damaged file.
  WriteFileAtomic(ContinueFileName(), Deflate(raw, 9), TWriteOptions{.KeepBackup = true});
}

TContinueData ParseContinueFile(std::span<const uint8_t> file, const std::string& fileName) {
  if (file.size() > kMaxContinueFileBytes) throw TDataError(fileName, "the file is longer than allowed");
  const std::vector<uint8_t> raw = Inflate(file, kContinueLong, fileName);
  if (raw.size() != kContinueShort && raw.size() != kContinueLong)
    throw TDataError(fileName, "the continue file holds " + std::to_string(raw.size()) + " bytes; 11 or 23 expected");
  TContinueData d;
  d.BombPower = raw[0];
  d.ShotRange = static_cast<int16_t>(raw[1] | (raw[2] << 8));
  d.Lives = static_cast<int8_t>(raw[3]);
  d.LevelNo = GetI32(raw.data() + 7);
  if (raw.size() == kContinueLong) {
    d.TotalEaten = GetI32(raw.data() + 11);
    d.TotalSpent = GetI32(raw.data() + 15);
    d.TotalKills = GetI32(raw.data() + 19);
  } else {
    d.TotalEaten = raw[4];
    d.TotalSpent = raw[5];
    d.TotalKills = raw[6];
  }
  auto range = [&](const char* field, int64_t v, int64_t lo, int64_t hi) {
    if (v < lo || v > hi)
      throw TDataError(fileName, std::string(field) + " " + std::to_string(v) + " is out of range (" +
                                     std::to_string(lo) + "-" + std::to_string(hi) + ")");
  };
  range("the level number", d.LevelNo, 1, kMaxLevelNumber);
  range("the number of lives", d.Lives, 0, INT8_MAX);
  range("the bomb power", d.BombPower, 1, kMaxContinueBombPower);
  range("the shot range", d.ShotRange, 1, INT16_MAX);
  range("the dots eaten", d.TotalEaten, 0, kMaxContinueTotal);
  range("the dots spent", d.TotalSpent, 0, kMaxContinueTotal);
  range("the monsters killed", d.TotalKills, 0, kMaxContinueTotal);
  return d;
}

std::string TGame::LoadContinue() {
  const std::string fileName = ContinueFileName();
  TContinueData d;
  const TBackedLoad got = LoadWithBackup(fileName, kMaxContinueFileBytes, "the saved game",
                                         [&](std::span<const uint8_t> bytes) { d = ParseContinueFile(bytes, fileName); });
  if (got.Source == TLoadSource::Missing) return {};
  if (got.Source == TLoadSource::None) {
    // The note already names the file; keep it once in the message.
    const std::string prefix = fileName + ": ";
    const bool named = got.Note.compare(0, prefix.size(), prefix) == 0;
    throw TDataError(fileName, named ? got.Note.substr(prefix.size()) : got.Note);
  }
  // The level is loaded first: a bad level file then leaves the whole game as it was.
  LoadLevel(d.LevelNo);
  LevelNo = d.LevelNo;  // kept even when that level's file is missing
  Hero->BombPower = d.BombPower;
  Hero->ShotRange = d.ShotRange;
  Lives = d.Lives;
  TotalEaten = d.TotalEaten;
  TotalSpent = d.TotalSpent;
  TotalKills = d.TotalKills;
  return got.Note;
}

void TGame::Think(int32_t lag) {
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
  // The order is behaviour: the level removes collapsed walls before the blasts are
  // drawn against them, and the shield's sparkles draw from the game's generator.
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

int32_t TGame::LevelScore() const { return Dots + 20 * Kills(); }

void TGame::BankLevel() {
  TotalEaten = Wrap32(static_cast<uint32_t>(TotalEaten) + static_cast<uint32_t>(Dots) + static_cast<uint32_t>(Spent));
  TotalSpent = Wrap32(static_cast<uint32_t>(TotalSpent) + static_cast<uint32_t>(Spent));
  TotalKills = Wrap32(static_cast<uint32_t>(TotalKills) + static_cast<uint32_t>(Kills()));
}

int32_t TGame::FinalScore() const {
  return Wrap32(static_cast<uint32_t>(TotalEaten) + 20u * static_cast<uint32_t>(TotalKills) -
                static_cast<uint32_t>(TotalSpent));
}

void TGame::SetSound(bool on) {
  SoundOn = on;
  if (!dxs) {
    SoundOn = false;
    return;
  }
  if (on) {
    if (!dxs->Initialized() && !dxs->Initialize()) SoundOn = false;
    if (SoundOn && wl) wl->Prepare();
  } else {
    dxs->Finalize();
  }
}

void TGame::PlaySound(int32_t n) {
  if (SoundOn && wl) wl->Play(n);
}

}  // namespace zv
