#pragma once
// The menu state machine behind every screen that is not the running game: intro,
// main and help menus, help pages, summaries, victory, and the hand-over states the
// main window acts on.
#include <cstdint>

namespace zv {

class TGame;
class TScore;
class TResultLink;

enum TMenuState : uint8_t {
  msMain = 0, msNewGame = 1, msQuit = 7, msHelp = 8, msHelp1 = 9, msHelp2 = 10, msHelp3 = 11,
  msIntro = 12, msLevelDone = 15, msGameOver = 16, msVictory = 17, msAskName = 18,
  msNameEntry = 19, msShowTop10 = 20, msNextLevel = 21,
};

class TzvMenu {
 public:
  // Starts in the intro. `scores` is read for the tenth entry at game over; `results`
  // opens the games page.
  TzvMenu(TGame* game, const TScore* scores, const TResultLink* results);

  TGame* Game;
  TMenuState MenuState = msNewGame;
  int32_t Page = 0;
  int32_t KeyDelay = 0;
  bool CanResume = false;
  int32_t Counter = 0;

  void SetMenuState(TMenuState state);
  void HandleKeys();
  void DrawMenu();
  void LoadMenuPictures(const char* name, int32_t newPage);

  void DrawIntro();
  void DrawLevelDone();
  void DrawGameOver();
  void DrawNumber(int32_t x, int32_t y, int32_t item, int32_t value);

 private:
  const TScore* Scores;
  const TResultLink* Results;
};

}  // namespace zv
