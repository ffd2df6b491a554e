// The monster roster: creation from the level's records, the think and draw passes,
// waking the shown screen and the hit queries of the hero, the blasts and the shots.
#include <cstdint>
#include <memory>

#include "assets/catalogue.h"
#include "game/game.h"
#include "game/level.h"
#include "game/monsters.h"

namespace zv {

namespace {

constexpr TDamageSet kBlastContact = DamageBit(dkBlast) | DamageBit(dkContact);
constexpr TDamageSet kContactOnly = DamageBit(dkContact);

// Damage kinds that hurt each class code; the variants of a class differ only in
// this set and in their pictures.
constexpr TDamageSet kCodeVulnerable[kMonsterCodes] = {
    kAllDamage,     // 0 roller
    kAllDamage,     // 1 shooter
    kAllDamage,     // 2 cluster
    kBlastContact,  // 3 roller, shot-proof
    kAllDamage,     // 4 mine
    0,              // 5 bomb layer
    0,              // 6 turret
    kContactOnly,   // 7 roller, only contact kills it
    kBlastContact,  // 8 shooter, shot-proof
    kContactOnly,   // 9 shooter, only contact kills it
};

std::unique_ptr<TPlayerB> CreateMonster(TGame* game, uint32_t code) {
  const uint8_t sprite = kMonsterSprite[code];
  switch (code) {
    case 0: case 3: case 7: return TPlayer::Create<TPlayerB0>(game, sprite);
    case 1: case 8: case 9: return TPlayer::Create<TPlayerB1>(game, sprite);
    case 2: return TPlayer::Create<TPlayerB2>(game, sprite);
    case 4: return TPlayer::Create<TPlayerB3>(game, sprite);
    case 5: return TPlayer::Create<TPlayerB4>(game, sprite);
    default: return TPlayer::Create<TPlayerB5>(game, sprite);
  }
}

}  // namespace

const char* MonsterClassName(int32_t code) {
  static constexpr const char* kNames[kMonsterCodes] = {
      "TPlayerB0", "TPlayerB1", "TPlayerB2", "TPlayerB0", "TPlayerB3",
      "TPlayerB4", "TPlayerB5", "TPlayerB0", "TPlayerB1", "TPlayerB1"};
  if (code < 0 || code >= kMonsterCodes) return "";
  return kNames[code];
}

void TBad::Clear() {
  // First to last, as the monsters were created.
  for (auto& monster : List) monster.reset();
  List.clear();
}

void TBad::LoadFromRecords(std::span<const TMonsterRec> records) {
  Clear();
  List.reserve(records.size());
  for (const TMonsterRec& stored : records) {
    TMonsterRec rec = stored;
    rec.Move.Near = 0;
    rec.Shot.Near = 0;
    rec.Trap.Near = 0;
    // Compared unsigned: negative codes are unknown too. Unknown records create nothing.
    const uint32_t code = static_cast<uint32_t>(rec.Code);
    if (code >= static_cast<uint32_t>(kMonsterCodes)) continue;

    std::unique_ptr<TPlayerB> monster = CreateMonster(Game, code);
    monster->Code = rec.Code;
    monster->SetHome(rec.Row, rec.Col);
    monster->PlaceAt(rec.Row, rec.Col);
    monster->Move = rec.Move;
    monster->Shot = rec.Shot;
    monster->Trap = rec.Trap;
    monster->Vulnerable = kCodeVulnerable[code];
    // These draws are the first of the level's seeded sequence, in record order: the
    // whole future of the level depends on them happening here and nowhere else.
    switch (code) {
      case 2: static_cast<TPlayerB2&>(*monster).InitParts(); break;
      case 5: monster->Trap.FarCount = static_cast<int16_t>(Game->Random(int32_t{monster->Trap.FarParam})); break;
      case 6: monster->Shot.FarCount = static_cast<int16_t>(Game->Random(int32_t{monster->Shot.FarParam})); break;
      default: break;
    }
    List.push_back(std::move(monster));
  }
}

void TBad::Think(int32_t lag) {
  // A monster that died during the previous frame is freed at the start of its step;
  // the length is re-read because entries move down as dead ones go.
  size_t i = 0;
  while (i < List.size()) {
    if (List[i]->State == psDead) {
      List.erase(List.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    List[i]->Think(lag);
    ++i;
  }
}

void TBad::Draw(int32_t lag) {
  for (size_t i = 0; i < List.size(); ++i) List[i]->Draw(lag);
}

void TBad::Reveal() {
  const TCellRect& view = Game->Level->View;
  for (auto& monster : List) {
    // The cell of the top-left corner, as the drawing culls.
    const int32_t col = monster->X / kCellSize;
    const int32_t row = monster->Y / kCellSize;
    if (col < view.Left || col > view.Right || row < view.Top || row > view.Bottom) continue;
    monster->Visible = true;
    if (monster->State == psNone) monster->SetState(psAppear);
  }
}

bool TBad::HitFirst(TDamageKind kind, int32_t px, int32_t py, int32_t radius, uint8_t damage) {
  // At most one monster per query: the earliest in reach absorbs it, hurt or not. A
  // cluster killed here bursts at once, adding shots but never changing this list.
  for (size_t i = 0; i < List.size(); ++i) {
    if (List[i]->Hit(kind, px, py, radius, damage)) return true;
  }
  return false;
}

}  // namespace zv
