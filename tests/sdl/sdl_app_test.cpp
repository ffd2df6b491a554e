// The main window through the real event pump, as a player at the keyboard meets it:
// nothing he does loses the game in progress without a question, the name window
// outlives a focus change and is entered when the program ends, and a signal that
// arrives while a message box is open ends the program.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "main_target.h"
#include "sdl_events.h"
#include "app/main_window.h"
#include "app/replay_watch.h"
#include "menu/score.h"
#include "platform/files.h"
#include "platform/surface.h"
#include "game/hero.h"
#include "platform/sdl/event_pump.h"
#include "platform/sdl/terminate.h"
#include "windows/name_entry.h"
#include "windows/top10.h"

using namespace zv;
using namespace zv::sdl;

namespace {

using zv::test::TMainTarget;

using zv::test::KeyEvent;
using zv::test::WindowEvent;

class SdlAppTest : public testing::Test {
 public:  // the cases' steps below drive the fixture
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zelvorn-app-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    Home = tmpl + "/";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    Start();
  }
  void TearDown() override {
    Stop();
    SDL_Quit();
    std::error_code ec;
    std::filesystem::remove_all(Home, ec);
  }
  void Start() {
    Stop();
    TMainWindowServices s;
    s.Paths = {ZELVORN_TEST_DATA_DIR, Home};
    Main = std::make_unique<TfmZVMain>(s);
    Target = std::make_unique<TMainTarget>(*Main);
    Pump = std::make_unique<TEventPump>(Main->dxi, *Target);
    Ended = false;
  }
  // As the program ends: the loop stops, the main window goes.
  void Stop() {
    Pump.reset();
    Target.reset();
    Main.reset();
  }
  void Send(const SDL_Event& e) {
    if (!zv::test::SendThroughPump(*Pump, e)) Ended = true;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Main->dxtTimer(1);
  }
  // A key pressed for a frame, then let go long enough for the menu's key delay.
  void Tap(SDL_Scancode s) {
    Send(KeyEvent(s, true));
    Frames(1);
    Send(KeyEvent(s, false));
    Frames(5);
  }
  // Up through the main menu to an entry, then Enter.
  void Choose(TMainEntry entry) {
    for (int i = 0; i < 5 && Main->Menu->Page != PageOf(entry); ++i) Tap(SDL_SCANCODE_UP);
    ASSERT_EQ(Main->Menu->Page, PageOf(entry));
    Tap(SDL_SCANCODE_RETURN);
  }
  // A game in play, marked so a test can tell it is still the same one.
  void PlayAGame() {
    Main->StartPlay(1);
    Frames(3);
    Main->Game->Dots = 77;
  }
  bool SameGameInPlay() const { return Main->Mode() == TAppMode::Play && Main->Game->Dots == 77; }

  std::string Home;
  std::unique_ptr<TfmZVMain> Main;
  std::unique_ptr<TMainTarget> Target;
  std::unique_ptr<TEventPump> Pump;
  bool Ended = false;
};

TEST_F(SdlAppTest, EndingAGameInProgressIsAskedFirstAndEscGoesBackToIt) {
  struct TCase {
    const char* What;
    std::function<void(SdlAppTest&)> Ask;        // what the player does
    std::function<bool(SdlAppTest&)> Done;       // what yes did
  };
  const TCase cases[] = {
      {"new game",
       [](SdlAppTest& t) {
         t.Tap(SDL_SCANCODE_ESCAPE);  // the main menu
         t.Choose(TMainEntry::NewGame);
       },
       [](SdlAppTest& t) {
         // Then which levels (the Workshop ships beside the campaign): Enter takes the
         // first choice, the campaign.
         if (!t.Main->ChoosingSet() || t.Main->Game->Dots != 77) return false;
         t.Tap(SDL_SCANCODE_RETURN);
         return t.Main->Mode() == TAppMode::Play && t.Main->Game->Dots == 0;
       }},
      {"continue",
       [](SdlAppTest& t) {
         t.Tap(SDL_SCANCODE_ESCAPE);
         t.Choose(TMainEntry::Continue);
       },
       [](SdlAppTest& t) { return t.Main->Mode() == TAppMode::Play && t.Main->Game->LevelNo == 2; }},
      {"F3", [](SdlAppTest& t) { t.Tap(SDL_SCANCODE_F3); },
       [](SdlAppTest& t) { return t.Main->Mode() == TAppMode::Play && t.Main->Game->LevelNo == 2; }},
      {"quit",
       [](SdlAppTest& t) {
         t.Tap(SDL_SCANCODE_ESCAPE);
         t.Choose(TMainEntry::Quit);
       },
       [](SdlAppTest& t) { return t.Main->CloseRequested(); }},
      {"window closed", [](SdlAppTest& t) { t.Send(WindowEvent(SDL_WINDOWEVENT_CLOSE)); },
       [](SdlAppTest& t) { return t.Main->CloseRequested(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Start();
    PlayAGame();
    Main->Game->SaveContinue();  // a saved game of level 2
    c.Ask(*this);
    ASSERT_TRUE(Main->QuestionOpen());
    EXPECT_FALSE(Main->CloseRequested());
    EXPECT_EQ(Main->Game->Dots, 77);
    Tap(SDL_SCANCODE_ESCAPE);  // no: back to the game
    EXPECT_FALSE(Main->QuestionOpen());
    EXPECT_TRUE(SameGameInPlay());
    Frames(3);
    c.Ask(*this);
    ASSERT_TRUE(Main->QuestionOpen());
    Tap(SDL_SCANCODE_RETURN);  // yes
    EXPECT_FALSE(Main->QuestionOpen());
    EXPECT_TRUE(c.Done(*this));
  }
}

TEST_F(SdlAppTest, ASecondCloseRequestGoesThroughAndWithNoGameNothingIsAsked) {
  PlayAGame();
  Send(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  ASSERT_TRUE(Main->QuestionOpen());
  Send(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  EXPECT_TRUE(Main->CloseRequested());

  Start();  // the main menu after the intro: no game to lose
  Main->Menu->SetMenuState(msMain);
  Send(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  EXPECT_FALSE(Main->QuestionOpen());
  EXPECT_TRUE(Main->CloseRequested());
}

TEST_F(SdlAppTest, AnEnterStillHeldFromTheMenuDoesNotAnswerTheQuestion) {
  PlayAGame();
  Tap(SDL_SCANCODE_ESCAPE);
  Send(KeyEvent(SDL_SCANCODE_RETURN, true));  // "New game", held down
  Frames(1);
  ASSERT_TRUE(Main->QuestionOpen());
  SDL_Event repeat = KeyEvent(SDL_SCANCODE_RETURN, true);
  repeat.key.repeat = 1;
  Send(repeat);  // the keyboard's own repeat
  Frames(5);
  EXPECT_TRUE(Main->QuestionOpen());
  Send(KeyEvent(SDL_SCANCODE_RETURN, false));
  Frames(1);
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(Main->QuestionOpen());
  // The yes does not answer the next question too: which levels.
  ASSERT_TRUE(Main->ChoosingSet());
  EXPECT_EQ(Main->Game->Dots, 77);
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(Main->Game->Dots, 0);
}

TEST_F(SdlAppTest, F3WithoutASavedGameOnlySaysSo) {
  PlayAGame();
  Tap(SDL_SCANCODE_F3);
  EXPECT_FALSE(Main->QuestionOpen());
  EXPECT_EQ(Main->Note(), "No saved game");
  EXPECT_TRUE(SameGameInPlay());
}

// Alt is the bomb key and Alt+Enter the display switch: in play the chord switches the
// display and pauses at once, so the bomb its Alt laid waits with the game instead of
// going off beside a player busy with his screen; the first time a note points to F8.
// Alt alone lays its bomb and play goes on, as ever.
TEST_F(SdlAppTest, AltEnterInPlaySwitchesTheDisplayAndPausesBeforeItsBombCanHurt) {
  PlayAGame();
  const int32_t lives = Main->Game->Lives;
  Send(KeyEvent(SDL_SCANCODE_LALT, true));
  for (int i = 0; i < 100 && Main->Game->Dots == 77; ++i) Frames(1);  // once the hero has appeared
  ASSERT_LT(Main->Game->Dots, 77);  // the bomb is laid
  const bool fullScreen = Main->dxd.FullScreen;
  Send(KeyEvent(SDL_SCANCODE_RETURN, true));
  EXPECT_NE(Main->dxd.FullScreen, fullScreen);
  EXPECT_EQ(Main->Mode(), TAppMode::Menu);
  EXPECT_EQ(Main->Menu->MenuState, msMain);
  EXPECT_TRUE(Main->GameInProgress());
  EXPECT_EQ(Main->Note(), "Paused: F8 switches the display without a bomb");
  Send(KeyEvent(SDL_SCANCODE_RETURN, false));
  Send(KeyEvent(SDL_SCANCODE_LALT, false));
  Frames(200);  // far longer than a fuse
  EXPECT_EQ(Main->Game->Lives, lives);
  EXPECT_EQ(Main->Mode(), TAppMode::Menu);
  // Back in play; the second chord pauses as well, without the note.
  Tap(SDL_SCANCODE_ESCAPE);
  ASSERT_EQ(Main->Mode(), TAppMode::Play);
  Frames(60);  // the note's time runs out
  Send(KeyEvent(SDL_SCANCODE_RALT, true));
  Send(KeyEvent(SDL_SCANCODE_KP_ENTER, true));
  EXPECT_EQ(Main->Mode(), TAppMode::Menu);
  EXPECT_EQ(Main->dxd.FullScreen, fullScreen);
  EXPECT_NE(Main->Note(), "Paused: F8 switches the display without a bomb");
  Send(KeyEvent(SDL_SCANCODE_KP_ENTER, false));
  Send(KeyEvent(SDL_SCANCODE_RALT, false));
  // Alt alone: a bomb, and no pause.
  Tap(SDL_SCANCODE_ESCAPE);
  ASSERT_EQ(Main->Mode(), TAppMode::Play);
  const int32_t dots = Main->Game->Dots;
  Send(KeyEvent(SDL_SCANCODE_LALT, true));
  Frames(30);  // past the delay between bombs
  Send(KeyEvent(SDL_SCANCODE_LALT, false));
  EXPECT_LT(Main->Game->Dots, dots);
  EXPECT_EQ(Main->Mode(), TAppMode::Play);
  // On the menus the chord only switches the display.
  Tap(SDL_SCANCODE_ESCAPE);
  Send(KeyEvent(SDL_SCANCODE_LALT, true));
  Send(KeyEvent(SDL_SCANCODE_RETURN, true));
  EXPECT_EQ(Main->Menu->MenuState, msMain);
  EXPECT_EQ(Main->dxd.FullScreen, !fullScreen);
}

TEST_F(SdlAppTest, TheNameWindowOutlivesAFocusChangeAndIsEnteredWhenTheProgramEnds) {
  struct TCase {
    const char* What;
    std::string Typed;
    SDL_Event End;
    std::string Entered;
  };
  SDL_Event quit{};
  quit.type = SDL_QUIT;  // SIGTERM, as SDL hands it on
  const TCase cases[] = {
      {"signal", "Zed", quit, "Zed"},
      {"window closed", "Ivo", WindowEvent(SDL_WINDOWEVENT_CLOSE), "Ivo"},
      {"nothing typed", "", quit, "Anonymous"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::filesystem::remove(Home + "scores.sav");
    Start();
    PlayAGame();
    Main->Game->TotalEaten = 900;
    Main->Game->Lives = -1;
    Frames(1);  // game over
    ASSERT_EQ(Main->Menu->MenuState, msGameOver);
    const int32_t score = Main->Game->FinalScore();
    Tap(SDL_SCANCODE_RETURN);
    auto* w = dynamic_cast<TForm3*>(Main->Modal.get());
    ASSERT_NE(w, nullptr);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, c.Typed.c_str());
    if (!c.Typed.empty()) Send(text);
    Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    ASSERT_EQ(Main->Modal.get(), w);
    EXPECT_EQ(w->Text(), c.Typed);
    Send(c.End);
    EXPECT_TRUE(Ended || Main->CloseRequested());
    Stop();
    TScore table(Home + "scores.sav");
    EXPECT_EQ(table.Load(), "");
    EXPECT_EQ(table.Entries[0].NameText(), c.Entered);
    EXPECT_EQ(table.Entries[0].Score, score);
  }
}

// The table holds names of 40 characters: the name window takes no more as the player
// types (and says why), and the top-ten window that follows marks the row just entered.
TEST_F(SdlAppTest, TheNameStopsAtFortyCharactersAndItsRowIsMarkedInTheTopTen) {
  Main->ScoreTable->Insert("Above", 5000);
  Main->ScoreTable->Insert("Below", 10);
  PlayAGame();
  Main->Game->TotalEaten = 900;
  Main->Game->Lives = -1;
  Frames(1);  // game over
  ASSERT_EQ(Main->Menu->MenuState, msGameOver);
  Tap(SDL_SCANCODE_RETURN);
  auto* w = dynamic_cast<TForm3*>(Main->Modal.get());
  ASSERT_NE(w, nullptr);
  auto type = [&](const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, text);
    Send(e);
  };
  type("Maximilian Theodor Wolfgang");  // 27
  EXPECT_FALSE(w->Full());
  type(" von Ravensbergholz");          // 19 more: the last 6 refused
  EXPECT_EQ(w->Text(), "Maximilian Theodor Wolfgang von Ravensbe");
  EXPECT_TRUE(w->Full());
  type("x");
  EXPECT_EQ(w->Text().size(), 40u);
  // The hint takes the place of the first line of keys while the name is full.
  auto inkUnderTheBox = [&] {
    TSurface& s = Main->dxd.Surface;
    std::fill_n(s.Pixels(), TSurface::Width * TSurface::Height, uint16_t{0});
    w->Draw(s);
    std::vector<uint16_t> row;
    for (int32_t y = w->Top + 116; y < w->Top + 132; ++y)
      for (int32_t x = w->Left; x < w->Left + TForm3::ClientWidth; ++x) row.push_back(s.Pixel(x, y));
    return row;
  };
  const auto full = inkUnderTheBox();
  Tap(SDL_SCANCODE_BACKSPACE);
  EXPECT_FALSE(w->Full());
  EXPECT_NE(inkUnderTheBox(), full);
  type("e");
  EXPECT_EQ(inkUnderTheBox(), full);
  Tap(SDL_SCANCODE_RETURN);
  auto* top10 = dynamic_cast<TForm2*>(Main->Modal.get());
  ASSERT_NE(top10, nullptr);
  ASSERT_EQ(Main->ScoreTable->Entries[1].NameText(), "Maximilian Theodor Wolfgang von Ravensbe");
  EXPECT_EQ(top10->NewRow, 1);
  TSurface& s = Main->dxd.Surface;
  top10->Draw(s);
  auto marked = [&](int row) {
    int n = 0;
    for (int32_t y = top10->Top + 76 + 28 * row; y < top10->Top + 100 + 28 * row; ++y)
      for (int32_t x = top10->Left; x < top10->Left + TForm2::ClientWidth; ++x) n += s.Pixel(x, y) == TForm2::NewRowColour;
    return n;
  };
  EXPECT_GT(marked(1), 20);
  EXPECT_EQ(marked(0), 0);
  EXPECT_EQ(marked(2), 0);
  // Opened again from the main menu, the table marks nothing.
  Tap(SDL_SCANCODE_ESCAPE);
  ASSERT_EQ(Main->Modal, nullptr);
  Main->ShowTop10();
  EXPECT_EQ(dynamic_cast<TForm2&>(*Main->Modal).NewRow, -1);
}

// The shipped demo watched as a replay: Space pauses, Right steps one frame while paused,
// Up and Down go through 1x, 2x, 4x and 8x, Esc goes back to the menu; nothing is written.
TEST_F(SdlAppTest, AWatchedReplayPausesStepsChangesSpeedAndGoesBackWritingNothing) {
  Main->Menu->SetMenuState(msMain);
  Frames(2);
  const auto before = ListFolder(Home);
  ASSERT_TRUE(Main->WatchReplay(std::string(ZELVORN_TEST_DATA_DIR) + "demo.replay"));
  const TReplayWatch* w = Main->Watching();
  ASSERT_NE(w, nullptr);
  const auto played = [&] { return w->Play().FramesRun(); };
  Frames(10);
  EXPECT_EQ(played(), 10);
  Tap(SDL_SCANCODE_SPACE);  // paused as the key goes down
  EXPECT_TRUE(w->Paused());
  EXPECT_EQ(played(), 10);
  Tap(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(played(), 11);
  Tap(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(played(), 12);
  Tap(SDL_SCANCODE_SPACE);
  EXPECT_FALSE(w->Paused());
  EXPECT_EQ(played(), 12 + 6);  // the frame with the key down and the five after it
  for (int speed : {2, 4, 8, 8}) {
    const int64_t from = played();
    Tap(SDL_SCANCODE_UP);
    EXPECT_EQ(w->Speed(), speed);
    EXPECT_EQ(played() - from, 6 * speed);
  }
  Tap(SDL_SCANCODE_DOWN);
  EXPECT_EQ(w->Speed(), 4);
  Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_DOWN);
  EXPECT_EQ(w->Speed(), 1);
  Frames(1);
  EXPECT_FALSE(w->Play().Failed()) << w->Play().FailureMessage();
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(Main->Watching(), nullptr);
  EXPECT_EQ(Main->Mode(), TAppMode::Menu);
  EXPECT_EQ(Main->Menu->MenuState, msMain);
  Frames(10);  // the Esc that ended it is not a menu key
  EXPECT_EQ(Main->Menu->MenuState, msMain);
  Stop();  // the program ends: still nothing written
  EXPECT_EQ(ListFolder(Home), before);
  EXPECT_FALSE(FileExists(Home + "scores.sav"));
  EXPECT_FALSE(FileExists(Home + "save.lvl"));
}

// A problem found while the game runs is shown over the game in the player's words,
// centred, with the folder on a line of its own; it has the keys until Enter, Esc or
// the pad's A closes it (an Enter held from before does not), and play waits meanwhile.
TEST_F(SdlAppTest, AFileProblemIsShownOverTheGameUntilThePlayerClosesIt) {
  const auto open = [&](const char* bytes) {
    Stop();
    WriteFileAtomic(Home + "scores.sav", std::vector<uint8_t>(bytes, bytes + std::strlen(bytes)));
    TMainWindowServices s;
    s.Paths = {ZELVORN_TEST_DATA_DIR, Home};
    s.ProblemsInGame = true;
    Main = std::make_unique<TfmZVMain>(s);
    Target = std::make_unique<TMainTarget>(*Main);
    Pump = std::make_unique<TEventPump>(Main->dxi, *Target);
    Frames(1);
  };
  for (const SDL_Scancode closeWith : {SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_SPACE}) {
    SCOPED_TRACE(closeWith);
    std::filesystem::remove(Home + "scores.sav.bad");
    open("not a table");
    const TProblemBox& box = Main->ProblemShown();
    ASSERT_TRUE(box.Open());
    EXPECT_EQ(box.Lines(), (std::vector<std::string>{"The top-ten file was damaged.",
                                                     "The top ten starts empty. The damaged copy is kept as scores.sav.bad.",
                                                     Home}));
    const TRect r = box.Rect();
    EXPECT_EQ((r.Left + r.Right) / 2, TSurface::Width / 2);
    EXPECT_EQ((r.Top + r.Bottom) / 2, TSurface::Height / 2);
    EXPECT_GE(r.Left, 0);
    EXPECT_LE(r.Right, TSurface::Width);
    // Keys meant for the menu wait.
    Main->Menu->SetMenuState(msMain);
    const int32_t page = Main->Menu->Page;
    Tap(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Main->Menu->Page, page);
    EXPECT_TRUE(box.Open());
    Tap(closeWith);
    EXPECT_FALSE(box.Open());
    Tap(SDL_SCANCODE_DOWN);
    EXPECT_NE(Main->Menu->Page, page);
  }
  // In play the game waits behind the problem; an Enter held when it came does not close it.
  PlayAGame();
  // What moves in play: the hero and the monsters' draws from the game's generator.
  const auto moving = [&] { return std::tuple{Main->Game->Hero->X, Main->Game->Hero->Y, Main->Game->Rand.RandSeed}; };
  const auto before = moving();
  Frames(20);
  ASSERT_NE(moving(), before);
  Send(KeyEvent(SDL_SCANCODE_RETURN, true));
  Main->ReportError("/nowhere/save.lvl: cannot write the file");
  const auto waiting = moving();
  Frames(20);
  EXPECT_EQ(moving(), waiting);
  EXPECT_EQ(Main->ProblemShown().Lines(),
            (std::vector<std::string>{"A problem with one of the game's files", "Cannot write the file", "/nowhere/save.lvl"}));
  SDL_Event repeat = KeyEvent(SDL_SCANCODE_RETURN, true);
  repeat.key.repeat = 1;
  Send(repeat);
  EXPECT_TRUE(Main->ProblemShown().Open());
  Send(KeyEvent(SDL_SCANCODE_RETURN, false));
  Frames(1);
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(Main->ProblemShown().Open());
  Frames(5);
  EXPECT_NE(moving(), waiting);
}

// A message box runs its own loop and never sees the quit event a signal becomes; the
// process must end all the same. Without a box open, the signal is SDL's quit event.
TEST(SdlTerminate, ASignalWhileAMessageBoxIsOpenEndsTheProgram) {
  for (const bool boxOpen : {true, false}) {
    SCOPED_TRACE(boxOpen ? "box open" : "no box");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      if (SDL_Init(SDL_INIT_EVENTS) != 0) _exit(3);
      InstallTerminateHandler();
      std::unique_ptr<TDialogScope> box;
      if (boxOpen) box = std::make_unique<TDialogScope>();
      (void)!::write(ready[1], "r", 1);
      // The box's loop: it waits and looks at no event queue; without a box, the
      // program's loop sees the quit event.
      for (int i = 0; i < 500; ++i) {
        SDL_Event e;
        if (!boxOpen && SDL_PollEvent(&e) && e.type == SDL_QUIT) _exit(7);
        ::usleep(10000);
      }
      _exit(5);  // still alive after five seconds
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), boxOpen ? 128 + SIGTERM : 7);
  }
}

}  // namespace
