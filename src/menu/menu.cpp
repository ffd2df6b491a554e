#include "menu/menu.h"

#include "assets/catalogue.h"
#include "game/game.h"
#include "menu/score.h"
#include "platform/files.h"
#include "platform/image_list.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/shell.h"
#include "web/result.h"

namespace zv {

namespace {
// The pack each state shows from ilM1; states without one hand over to the main window.
const char* PackOf(TMenuState state) {
  switch (state) {
    case msMain: return "m01";
    case msHelp: return "m02";
    case msHelp1: return "m03";
    case msHelp2: return "m04";
    case msHelp3: return "m05";
    case msIntro: return "i00";
    case msLevelDone:
    case msGameOver: return "m06";
    case msVictory: return "m07";
    default: return nullptr;
  }
}

// The menu keys, in the order they are tested: the first one down is taken.
constexpr uint8_t kMenuKeys[] = {vkUp, vkDown, vkReturn, vkEscape, vkF2, vkSpace};
constexpr int32_t kKeyRepeat = 4;  // a held key acts again every fourth frame
}  // namespace

TzvMenu::TzvMenu(TGame* game, const TScore* scores, const TResultLink* results)
    : Game(game), Scores(scores), Results(results) {
  MenuState = msNewGame;
  SetMenuState(msIntro);
  Page = 0;
}

void TzvMenu::LoadMenuPictures(const char* name, int32_t newPage) {
  Game->ilM1->LoadFromFile(Game->DataDir + name + ".gp");
  Page = newPage;
}

void TzvMenu::SetMenuState(TMenuState state) {
  if (state == MenuState) return;
  // The state is taken before the pack is read: a pack that fails to load leaves the
  // new state with the old Page and Counter, and the error goes to the frame loop.
  MenuState = state;
  const char* pack = PackOf(state);
  if (!pack) return;
  LoadMenuPictures(pack, 0);
  if (state == msIntro || state == msLevelDone || state == msGameOver) Counter = 0;
}

void TzvMenu::HandleKeys() {
  --KeyDelay;
  if (KeyDelay > 0) return;
  uint8_t key = 0;
  for (uint8_t k : kMenuKeys)
    if (Game->dxi->Key(k)) {
      key = k;
      break;
    }
  if (key == 0) return;
  KeyDelay = kKeyRepeat;

  switch (MenuState) {
    case msMain: {
      // The continue entry is reachable only while a continue file exists; looked up
      // afresh on every key, since F2 on a summary may have written one meanwhile.
      if (key == vkUp) {
        if (Page > 0) {
          --Page;
          if (Page == 1 && !FileExists(Game->ContinueFileName())) Page = 0;
        } else {
          Page = 4;
        }
      } else if (key == vkDown) {
        if (Page < 4) {
          ++Page;
          if (Page == 1 && !FileExists(Game->ContinueFileName())) Page = 2;
        } else {
          Page = 0;
        }
      } else if (key == vkReturn) {
        // Entries 1 (continue) and 2 (top ten) are the main window's own Enter handling.
        if (Page == 0) SetMenuState(msNewGame);
        else if (Page == 3) SetMenuState(msHelp);
        else if (Page == 4) SetMenuState(msQuit);
      }
      break;
    }
    case msHelp:
      if (key == vkUp) {
        Page = Page > 0 ? Page - 1 : 5;
      } else if (key == vkDown) {
        Page = Page < 5 ? Page + 1 : 0;
      } else if (key == vkReturn) {
        switch (Page) {
          case 0: SetMenuState(msHelp1); break;
          case 1: SetMenuState(msHelp2); break;
          case 2: SetMenuState(msHelp3); break;
          case 3: SetMenuState(msIntro); break;
          case 4:
            if (Results) Results->OpenGamesPage();
            break;
          case 5:
            SetMenuState(msMain);
            Page = 3;
            break;
          default: break;
        }
      } else if (key == vkEscape) {
        SetMenuState(msMain);
        Page = 3;
      }
      break;
    case msHelp1:
    case msHelp2:
    case msHelp3:
      if (key == vkReturn || key == vkEscape) {
        const int32_t back = MenuState - msHelp1;  // the entry that led here
        SetMenuState(msHelp);
        Page = back;
      }
      break;
    case msIntro:
      // The first two steps (the titles fading in) cannot be skipped.
      if (Page >= 2) {
        Game->ilM->LoadFromFile(Game->DataDir + "m00.gp");
        Page = 0;
        SetMenuState(msMain);
      }
      break;
    case msLevelDone:
      if (key == vkReturn) {
        Game->LoadLevel(Game->LevelNo + 1);
        SetMenuState(msNextLevel);
        CanResume = false;
      } else if (key == vkF2) {
        Game->SaveContinue();  // a failed write (TWriteError) is reported by the frame loop
        ++Saves;
        Game->PlaySound(snIgnite);
      }
      break;
    case msGameOver:
      if (key == vkReturn) {
        // A score equal to the tenth entry's is let through; Insert then leaves the table as it is.
        if (Scores && Game->FinalScore() < Scores->Entries[9].Score) SetMenuState(msMain);
        else SetMenuState(msAskName);
      }
      break;
    case msVictory:
      if (key == vkReturn) SetMenuState(msGameOver);
      break;
    default:
      break;
  }
}

}  // namespace zv
