// A gamepad alone through the event pump and the key table: the name window's letter
// picker from the d-pad and the buttons, as a player with no keyboard uses it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main_target.h"
#include "app/main_window.h"
#include "app/startup_problem.h"
#include "platform/sdl/event_pump.h"
#include "windows/name_entry.h"
#include "windows/top10.h"

using namespace zv;
using namespace zv::sdl;

namespace {

using zv::test::TMainTarget;

class SdlPadWindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zelvorn-pad-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    Home = tmpl + "/";
    TMainWindowServices s;
    s.Paths = {ZELVORN_TEST_DATA_DIR, Home};
    Main = std::make_unique<TfmZVMain>(s);
    Target = std::make_unique<TMainTarget>(*Main);

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    UsePump(Main->dxi, *Target);
  }
  // The pump delivers to `target`; the pad is plugged in for it to find.
  void UsePump(TInput& input, TEventTarget& target) {
    Pump.reset();
    Unplug();
    Pump = std::make_unique<TEventPump>(input, target);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    Device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(Device, 0) << SDL_GetError();
    Joy = SDL_JoystickOpen(Device);
    ASSERT_NE(Joy, nullptr) << SDL_GetError();
    Drain();
    ASSERT_TRUE(Pump->PadOpen());
  }
  void Unplug() {
    if (Joy) SDL_JoystickClose(Joy);
    if (Device >= 0) SDL_JoystickDetachVirtual(Device);
    Joy = nullptr;
    Device = -1;
    Drain();
  }
  void TearDown() override {
    Pump.reset();
    Unplug();
    SDL_Quit();
    Main.reset();
    std::error_code ec;
    std::filesystem::remove_all(Home, ec);
  }
  void Drain() {
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (Pump) Pump->Handle(e);
  }
  // A press and release, with a frame between as a player's hands make.
  void Press(SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(Joy, b, 1);
    Drain();
    Main->dxtTimer(1);
    SDL_JoystickSetVirtualButton(Joy, b, 0);
    Drain();
    Main->dxtTimer(1);
  }
  void Stick(int y) {
    SDL_JoystickSetVirtualAxis(Joy, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
    Drain();
    Main->dxtTimer(1);
  }
  // The window a qualifying game ends in.
  TForm3& OpenNameWindow() {
    Main->Game->TotalEaten = 900;
    Main->Menu->SetMenuState(msNameEntry);
    Main->ShowNameEntry();
    auto* w = dynamic_cast<TForm3*>(Main->Modal.get());
    EXPECT_NE(w, nullptr);
    return *w;
  }

  std::string Home;
  std::unique_ptr<TfmZVMain> Main;
  std::unique_ptr<TMainTarget> Target;
  std::unique_ptr<TEventPump> Pump;
  int Device = -1;
  SDL_Joystick* Joy = nullptr;
};

TEST_F(SdlPadWindowsTest, ThePadPicksANameAndEntersIt) {
  TForm3& w = OpenNameWindow();
  Press(SDL_CONTROLLER_BUTTON_DPAD_UP);     // A
  Press(SDL_CONTROLLER_BUTTON_DPAD_UP);     // B
  Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // BA
  Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);   // B-
  Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // B-A
  Stick(-30000);                            // the stick as well: B-B
  Stick(0);
  Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // B-BA
  Press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);   // B-B
  EXPECT_EQ(w.Text(), "B-B");
  Press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(Main->PlayerName, "B-B");
  EXPECT_EQ(Main->ScoreTable->Entries[0].NameText(), "B-B");
  EXPECT_EQ(Main->ScoreTable->Entries[0].Score, 900);
  // The next frame opened the top-ten window, which Start closes.
  ASSERT_NE(dynamic_cast<TForm2*>(Main->Modal.get()), nullptr);
  Press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(Main->Modal, nullptr);
  EXPECT_EQ(Main->Menu->MenuState, msMain);
}

TEST_F(SdlPadWindowsTest, BOrBackCancelsTheNameEntry) {
  for (SDL_GameControllerButton cancel : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_BACK}) {
    OpenNameWindow();
    Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    Press(cancel);
    EXPECT_EQ(Main->Modal, nullptr) << int(cancel);
    EXPECT_EQ(Main->Menu->MenuState, msMain);
    EXPECT_EQ(Main->ScoreTable->Entries[0].Score, 0);
  }
}

}  // namespace

// The top-ten window's highlight goes from game to game on the pad's directions as on
// the arrow keys: the d-pad and the stick, down and up, round the table.
TEST_F(SdlPadWindowsTest, ThePadMovesTheTopTensHighlightAsTheArrowsDo) {
  const std::array<bool, 10> rows{true, false, true, true, false, false, false, false, true, false};
  auto open = [&] {
    Main->ShowTop10();
    auto* w = dynamic_cast<TForm2*>(Main->Modal.get());
    EXPECT_NE(w, nullptr);
    w->SetReplayRows(rows);
    return w;
  };
  // Each move by the pad, and the arrow key it stands for.
  struct TMove {
    std::function<void()> Pad;
    uint8_t Key;
  };
  const std::vector<TMove> moves = {
      {[&] { Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN); }, vkDown},
      {[&] { Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN); }, vkDown},
      {[&] { Stick(30000); Stick(0); }, vkDown},
      {[&] { Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN); }, vkDown},  // round to the first
      {[&] { Press(SDL_CONTROLLER_BUTTON_DPAD_UP); }, vkUp},
      {[&] { Stick(-30000); Stick(0); }, vkUp},
  };
  std::vector<int32_t> byPad, byKeys;
  TForm2* w = open();
  for (const TMove& m : moves) {
    m.Pad();
    ASSERT_EQ(Main->Modal.get(), w);
    byPad.push_back(w->Selected());
  }
  Press(SDL_CONTROLLER_BUTTON_START);
  ASSERT_EQ(Main->Modal, nullptr);
  w = open();
  for (const TMove& m : moves) {
    Main->FormKeyDown(m.Key);
    Main->dxtTimer(1);
    byKeys.push_back(w->Selected());
  }
  EXPECT_EQ(byKeys, (std::vector<int32_t>{2, 3, 8, 0, 8, 3}));
  EXPECT_EQ(byPad, byKeys);

  // Held, a direction walks on as a held key does: a half-second pause, then a step
  // every fourth frame, until it is let go.
  Press(SDL_CONTROLLER_BUTTON_START);
  w = open();
  SDL_JoystickSetVirtualButton(Joy, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
  Drain();
  std::vector<int32_t> held;
  for (int f = 1; f <= 28; ++f) {
    Main->dxtTimer(1);
    if (f == 14 || f == 15 || f == 18 || f == 19 || f == 23 || f == 27) held.push_back(w->Selected());
  }
  SDL_JoystickSetVirtualButton(Joy, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0);
  Drain();
  for (int f = 0; f < 30; ++f) Main->dxtTimer(1);
  EXPECT_EQ(held, (std::vector<int32_t>{2, 3, 3, 8, 0, 2}));
  EXPECT_EQ(w->Selected(), 2);

  // A late machine keeps the pace: 24 frames held walk as far whether the timer calls
  // once a frame or once every two frames.
  std::vector<int32_t> after;
  for (const int32_t lag : {1, 2}) {
    Press(SDL_CONTROLLER_BUTTON_START);
    w = open();
    SDL_JoystickSetVirtualButton(Joy, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    Drain();
    for (int f = 0; f < 24; f += lag) Main->dxtTimer(lag);
    SDL_JoystickSetVirtualButton(Joy, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0);
    Drain();
    Main->dxtTimer(1);
    after.push_back(w->Selected());
  }
  EXPECT_EQ(after[1], after[0]);
}

// The name window picks one letter a push, however long the d-pad is held.
TEST_F(SdlPadWindowsTest, AHeldDirectionPicksOneLetterInTheNameWindow) {
  TForm3& w = OpenNameWindow();
  SDL_JoystickSetVirtualButton(Joy, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
  Drain();
  for (int f = 0; f < 40; ++f) Main->dxtTimer(1);
  EXPECT_EQ(w.Text(), "A");
}

// The box of a problem met before the game could be made (its data folder gone)
// closes on the pad's Start, Back and A as on Enter and Esc; the pad's other buttons
// leave it up. The program ends when it closes.
TEST_F(SdlPadWindowsTest, ThePadClosesTheBoxOfAProblemAtStart) {
  const auto key = [](SDL_Scancode code) {
    return [code] {
      for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
      }
    };
  };
  const auto button = [this](SDL_GameControllerButton b) {
    return [this, b] {
      SDL_JoystickSetVirtualButton(Joy, b, 1);
      SDL_JoystickUpdate();
      SDL_JoystickSetVirtualButton(Joy, b, 0);
    };
  };
  struct TCase {
    const char* Name;
    std::function<void()> Press;
    bool Closes;
  };
  const TCase cases[] = {
      {"Start", button(SDL_CONTROLLER_BUTTON_START), true},
      {"Back", button(SDL_CONTROLLER_BUTTON_BACK), true},
      {"A", button(SDL_CONTROLLER_BUTTON_A), true},
      {"X", button(SDL_CONTROLLER_BUTTON_X), false},
      {"right shoulder", button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), false},
      {"Enter", key(SDL_SCANCODE_RETURN), true},
      {"Esc", key(SDL_SCANCODE_ESCAPE), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TFrameTarget> box =
        MakeStartupProblem(TPlatformServices{}, "The game's data folder is missing.\n/opt/z/DATA/\nReinstall the game.");
    ASSERT_NE(box, nullptr);
    UsePump(box->Input(), *box);
    box->Frame(1);  // the first frame shows it
    ASSERT_FALSE(box->CloseRequested());
    c.Press();
    Drain();
    box->Frame(1);
    Drain();
    box->Frame(1);
    EXPECT_EQ(box->CloseRequested(), c.Closes);
    Pump.reset();
  }
}
