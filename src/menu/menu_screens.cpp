// The drawing half of the menu: main and help menus, help pages, the intro and the
// two summaries, all from the ilM and ilM1 image lists.
#include <cstdint>

#include "assets/catalogue.h"
#include "game/game.h"
#include "menu/menu.h"
#include "platform/dxdraw.h"
#include "platform/image_list.h"

namespace zv {

namespace {
// Summary rows: label pattern and digit item r, drawn from these y positions.
constexpr int32_t RowLabelY(int32_t r) { return 100 + 44 * r; }
constexpr int32_t RowNumberY(int32_t r) { return 102 + 44 * r; }
constexpr int32_t kLabelX = 40;
constexpr int32_t kNumberX = 438;
constexpr int32_t kPlaceWidth = 28;
constexpr int32_t kPatternsPerPlace = 11;  // digits 0-9, then the minus sign
constexpr int32_t kMinusPattern = 10;

// Items of the menu packs.
enum : int32_t {
  kMainEntries = 2, kMainHighlight = 3, kResumeHint = 4,             // "m01"
  kHelpEntries = 0, kHelpHighlight = 1, kHelpTitle = 2,              // "m02"
  kRowLabels = 5, kLevelTitle = 6, kGameOverTitle = 7, kKeyHints = 8, // "m06"
  kTitle1 = 0, kTitle2 = 1,                                          // "i00"
};
}  // namespace

void TzvMenu::DrawMenu() {
  TImageList& bg = *Game->ilM;
  TImageList& pics = *Game->ilM1;
  switch (MenuState) {
    case msMain:
      bg.Draw(0, 0, 0, 0);
      for (int32_t k = 0; k <= 4; ++k) pics.Draw(kMainEntries, k, 204, 124 + 48 * k);
      pics.Draw(kMainHighlight, Page, 204, 124 + 48 * Page);
      if (CanResume) pics.Draw(kResumeHint, 0, 35, 434);
      break;
    case msHelp:
      bg.Draw(0, 0, 0, 0);
      pics.Draw(kHelpTitle, 0, 254, 28);
      for (int32_t k = 0; k <= 5; ++k) pics.Draw(kHelpEntries, k, 188, 100 + 48 * k);
      pics.Draw(kHelpHighlight, Page, 188, 100 + 48 * Page);
      break;
    case msHelp1:
    case msHelp2:
    case msHelp3:
    case msVictory:
      pics.Draw(0, 0, 0, 0);
      break;
    case msIntro: DrawIntro(); break;
    case msLevelDone: DrawLevelDone(); break;
    case msGameOver: DrawGameOver(); break;
    default: break;  // hand-over states draw nothing
  }
}

// Page is the step, Counter its counter. Each step: the "before" counter change, the
// drawing, the "after" change, then the end test, whose action runs in the same frame.
// The next picture is loaded at the end of the hold before its slide, so the slide's
// first frame already shows it.
void TzvMenu::DrawIntro() {
  TImageList& m = *Game->ilM;
  TImageList& m1 = *Game->ilM1;
  TSurface& surface = Game->dxd->Surface;
  const TRect title1{15, 135, 624, 204};
  const TRect title2{250, 220, 389, 269};
  switch (Page) {
    case 0:
      surface.FillBlack();
      m1.DrawAlpha(kTitle1, 0, title1, Counter);
      Counter += 5;
      if (Counter > 250) {
        Counter = 0;
        Page = 1;
      }
      break;
    case 1:
      surface.FillBlack();
      m1.Draw(kTitle1, 0, title1.Left, title1.Top);
      m1.DrawAlpha(kTitle2, 0, title2, Counter);
      Counter += 5;
      if (Counter > 250) {
        m.LoadFromFile(Game->DataDir + "i01.gp");
        Counter = 480;
        Page = 2;
      }
      break;
    case 2:
      Counter -= 4;
      surface.FillBlack();
      m1.Draw(kTitle1, 0, title1.Left, title1.Top);
      m1.Draw(kTitle2, 0, title2.Left, title2.Top);
      m.Draw(0, 0, 0, Counter);
      if (Counter <= 0) {
        Counter = 330;
        Page = 3;
      }
      break;
    case 3:
      Counter -= 1;
      m.Draw(0, 0, 0, 0);
      if (Counter <= 0) {
        m1.LoadFromFile(Game->DataDir + "i02.gp");
        Counter = 640;
        Page = 4;
      }
      break;
    case 4:
      Counter -= 4;
      m.Draw(0, 0, 0, 0);
      m1.Draw(0, 0, Counter, 0);
      if (Counter <= 0) {
        Counter = 330;
        Page = 5;
      }
      break;
    case 5:
      Counter -= 1;
      m1.Draw(0, 0, 0, 0);
      if (Counter <= 0) {
        m.LoadFromFile(Game->DataDir + "i03.gp");
        Counter = -640;
        Page = 6;
      }
      break;
    case 6:
      Counter += 4;
      m1.Draw(0, 0, 0, 0);
      m.Draw(0, 0, Counter, 0);
      if (Counter >= 0) {
        Counter = 330;
        Page = 7;
      }
      break;
    case 7:
      Counter -= 1;
      m.Draw(0, 0, 0, 0);
      if (Counter <= 0) {
        m1.LoadFromFile(Game->DataDir + "i04.gp");
        Counter = -480;
        Page = 8;
      }
      break;
    case 8:
      Counter += 4;
      m.Draw(0, 0, 0, 0);
      m1.Draw(0, 0, 0, Counter);
      if (Counter >= 0) {
        Counter = 330;
        Page = 9;
      }
      break;
    case 9:
      Counter -= 1;
      m1.Draw(0, 0, 0, 0);
      if (Counter <= 0) Page = 50;
      break;
    case 50:
      m.LoadFromFile(Game->DataDir + "m00.gp");
      Counter = 480;
      Page = 51;
      break;
    case 51:
      Counter -= 4;
      m.Draw(0, 0, 0, Counter);
      if (Counter == 0) {
        Counter = 60;
        Page = 52;
      }
      break;
    case 52:
      Counter -= 1;
      m.Draw(0, 0, 0, 0);
      if (Counter <= 0) SetMenuState(msMain);
      break;
    default:
      break;
  }
}

void TzvMenu::DrawLevelDone() {
  // Entering the summary sets CanResume; without it the summary stays blank and still.
  if (!CanResume) return;
  Game->ilM->Draw(0, 0, 0, 0);
  TImageList& pics = *Game->ilM1;
  pics.Draw(kLevelTitle, 0, 110, 30);
  // A row's sound plays on the frame before the row first shows.
  constexpr int32_t kThreshold[5] = {15, 30, 45, 60, 75};
  constexpr int32_t kSound[5] = {snPickup, snFire, snMonsterDie, snTick, snBurst};
  for (int32_t r = 0; r < 5; ++r)
    if (Counter == kThreshold[r]) Game->PlaySound(kSound[r], false);
  const int32_t values[5] = {Game->Dots + Game->Spent, Game->Spent, Game->Kills(), Game->LevelScore(),
                             Game->FinalScore()};
  for (int32_t r = 0; r < 5; ++r)
    if (Counter > kThreshold[r]) {
      pics.Draw(kRowLabels, r, kLabelX, RowLabelY(r));
      DrawNumber(kNumberX, RowNumberY(r), r, values[r]);
    }
  if (Counter > 90) {
    pics.Draw(kKeyHints, 0, 34, 404);
    pics.Draw(kKeyHints, 1, 34, 434);
  }
  ++Counter;
}

void TzvMenu::DrawGameOver() {
  Game->ilM->Draw(0, 0, 0, 0);
  TImageList& pics = *Game->ilM1;
  pics.Draw(kGameOverTitle, 0, 182, 30);
  // Row 3 (the level score) has no place here; row 4 keeps its position and digits.
  struct TRow {
    int32_t Row, Threshold, Sound;
  };
  constexpr TRow kRows[4] = {{0, 15, snPickup}, {1, 30, snFire}, {2, 45, snMonsterDie}, {4, 60, snBurst}};
  for (const TRow& row : kRows)
    if (Counter == row.Threshold) Game->PlaySound(row.Sound, false);
  const int32_t values[5] = {Game->TotalEaten, Game->TotalSpent, Game->TotalKills, 0, Game->FinalScore()};
  for (const TRow& row : kRows)
    if (Counter > row.Threshold) {
      pics.Draw(kRowLabels, row.Row, kLabelX, RowLabelY(row.Row));
      DrawNumber(kNumberX, RowNumberY(row.Row), row.Row, values[row.Row]);
    }
  if (Counter > 75) pics.Draw(kKeyHints, 1, 34, 434);
  ++Counter;
}

// Right-aligned in six places, each place with its own run of eleven patterns. A value
// below zero (a level that ended in debt) shows its last five digits behind a minus
// sign, which takes the place left of the first digit so all stays within six places.
void TzvMenu::DrawNumber(int32_t x, int32_t y, int32_t item, int32_t value) {
  const bool negative = value < 0;
  int64_t v = negative ? -static_cast<int64_t>(value) % 100000 : static_cast<int64_t>(value) % 1000000;
  int32_t place = 5;
  do {
    Game->ilM1->Draw(item, static_cast<int32_t>(v % 10) + kPatternsPerPlace * place, x + kPlaceWidth * place, y);
    v /= 10;
    --place;
  } while (v > 0);
  if (negative) Game->ilM1->Draw(item, kMinusPattern + kPatternsPerPlace * place, x + kPlaceWidth * place, y);
}

}  // namespace zv
