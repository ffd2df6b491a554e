// The browser's keyboard and pad events as the game sees them: keys by their place,
// the same virtual keys, key-down events and pad buttons as on the desktop, typed text
// for the name window, Alt+Enter as the display switch, nothing held after the page
// loses focus or sight, and the browser's own shortcuts left alone.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/input.h"
#include "platform/keys.h"
#include "platform/web/web_input.h"

namespace zv::web {
namespace {

TEST(WebKeymap, KeysAreTakenByTheirPlace) {
  const struct {
    const char* Code;
    uint8_t Vk;
  } cases[] = {
      {"KeyA", vkA}, {"KeyH", VkLetter('H')}, {"KeyZ", vkZ}, {"Digit0", vk0}, {"Digit9", vk9},
      {"Numpad8", vkNumpad8}, {"Numpad0", vkNumpad0}, {"F1", vkF1}, {"F8", vkF8}, {"F12", vkF12},
      {"ArrowUp", vkUp}, {"ArrowLeft", vkLeft}, {"Enter", vkReturn}, {"NumpadEnter", vkReturn},
      {"AltLeft", vkMenu}, {"AltRight", vkMenu}, {"ControlRight", vkControl}, {"Space", vkSpace},
      {"Escape", vkEscape}, {"Backspace", vkBack}, {"Slash", 191}, {"IntlBackslash", 226},
      // Nothing for keys the game has no code for, nor for near-misses of the names.
      {"F13", 0}, {"F0", 0}, {"Key", 0}, {"KeyAA", 0}, {"Unidentified", 0}, {"", 0}, {"MetaLeft", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromCode(c.Code), c.Vk) << c.Code;
}

TEST(WebKeymap, OnlyTheGamesKeysLoseTheirBrowserMeaning) {
  const struct {
    uint8_t Vk;
    bool Ctrl, Meta, Taken;
  } cases[] = {
      {vkDown, false, false, true},         // would scroll the page
      {vkSpace, false, false, true},        // would scroll the page
      {vkF3, false, false, true},           // find in page
      {vkF7, false, false, true},           // caret browsing
      {vkF1, false, false, true},           {vkMenu, false, false, true},
      {VkLetter('H'), false, false, true},  // the hero's keys and the name's letters
      {VkLetter('R'), true, false, false},  // Ctrl+R reloads
      {VkLetter('L'), true, false, false},  // Ctrl+L goes to the address bar
      {vkUp, true, false, true},            // Ctrl holds the hero while an arrow turns it
      {vkLeft, false, true, false},         // Meta+arrow is the system's
      {vkF5, false, false, false},          {vkF11, false, false, false},
      {vkF12, false, false, false},         {vkTab, false, false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(GameTakesKey(c.Vk, c.Ctrl, c.Meta), c.Taken) << int(c.Vk);
}

TEST(WebKeymap, TheEditorsKeysAreTheGamesOnlyWhileItIsOpen) {
  struct TCase {
    uint8_t Vk;
    bool Ctrl, Meta, InPlay, InEditor;
  };
  const TCase cases[] = {
      {vkF5, false, false, false, true},          // play the level, not reload the page
      {vkF6, false, false, false, true},          // the faults, not the address bar
      {vkTab, false, false, false, true},         // the overview, not the focus leaving the picture
      {VkLetter('S'), true, false, false, true},  // save the level, not the page
      {VkLetter('Z'), true, false, false, true},
      {VkLetter('S'), false, true, false, false},  // Meta stays the system's
      {vkF12, false, false, false, false},         // the developer tools stay the browser's
      {vkUp, false, false, true, true},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(GameTakesKey(c.Vk, c.Ctrl, c.Meta), c.InPlay) << int(c.Vk);
    EXPECT_EQ(EditorTakesKey(c.Vk, c.Ctrl, c.Meta), c.InEditor) << int(c.Vk);
  }
}

class TRecorder : public TWebEventTarget {
 public:
  void KeyDown(uint8_t vk) override { Keys.push_back(vk); }
  void TextInput(const std::string& utf8) override { Text.push_back(utf8); }
  void FocusChanged(bool active) override { Focus.push_back(active); }
  bool TakesBrowserKeys() const override { return Editing; }
  bool Editing = false;
  std::vector<uint8_t> Keys;
  std::vector<std::string> Text;
  std::vector<bool> Focus;
};

class WebInput : public ::testing::Test {
 protected:
  bool Press(const char* code, const char* key, bool down, bool repeat = false, bool ctrl = false) {
    TKeyEvent e;
    e.Code = code;
    e.Key = key;
    e.Down = down;
    e.Repeat = repeat;
    e.Ctrl = ctrl;
    return Pump.Key(e);
  }
  bool Held(uint8_t vk) {
    Input.Update();
    return Input.Key(vk);
  }

  TInput Input;
  TRecorder Target;
  TWebInput Pump{Input, Target};
};

TEST_F(WebInput, AKeyIsHeldWhileAnyOfItsKeysIsDownAndRepeatsRaiseKeyDown) {
  EXPECT_TRUE(Press("ControlLeft", "Control", true));
  Press("ControlRight", "Control", true);
  Press("ControlLeft", "Control", false);
  EXPECT_TRUE(Held(vkControl));
  Press("ControlRight", "Control", false);
  EXPECT_FALSE(Held(vkControl));
  Press("ArrowUp", "ArrowUp", true);
  Press("ArrowUp", "ArrowUp", true, true);
  EXPECT_EQ(Target.Keys, (std::vector<uint8_t>{vkControl, vkControl, vkUp, vkUp}));
  Input.Update();
  EXPECT_TRUE(Input.State(isUp));
}

TEST_F(WebInput, CtrlSIsTheEditorsOnlyWhileTheEditorIsOpen) {
  EXPECT_FALSE(Press("KeyS", "s", true, false, true));
  Press("KeyS", "s", false, false, true);
  Target.Editing = true;
  EXPECT_TRUE(Press("KeyS", "s", true, false, true));
  EXPECT_TRUE(Press("F5", "F5", true));
}

TEST_F(WebInput, TypedCharactersGoToTheNameWindowButKeyNamesAndShortcutsDoNot) {
  Press("KeyA", "a", true);
  Press("KeyA", "A", true, true);
  Press("Digit2", "\xC3\xA9", true);  // é on a French layout: one character, two bytes
  Press("Enter", "Enter", true);
  Press("Backspace", "Backspace", true);
  Press("KeyC", "c", true, false, true);  // Ctrl+C
  EXPECT_EQ(Target.Text, (std::vector<std::string>{"a", "A", "\xC3\xA9"}));
  EXPECT_EQ(Target.Keys.size(), 6u);  // every press still raises its key-down
}

TEST_F(WebInput, AltEnterSwitchesTheDisplayAndNothingElse) {
  Press("AltLeft", "Alt", true);
  EXPECT_TRUE(Press("Enter", "Enter", true));
  EXPECT_EQ(Target.Keys, (std::vector<uint8_t>{vkMenu, vkF8}));
  EXPECT_TRUE(Target.Text.empty());
  // Neither its Enter nor its Alt stays held, so no menu choice and no bomb follows.
  EXPECT_FALSE(Held(vkReturn));
  EXPECT_FALSE(Held(vkMenu));
  Press("Enter", "Enter", true, true);
  Press("AltLeft", "Alt", true, true);
  Press("Enter", "Enter", false);
  Press("AltLeft", "Alt", false);
  EXPECT_EQ(Target.Keys.size(), 2u);
  Press("Enter", "Enter", true);  // a fresh Enter counts again
  EXPECT_EQ(Target.Keys.back(), vkReturn);
  EXPECT_TRUE(Held(vkReturn));
}

TEST_F(WebInput, ThePadPressesTheDesktopsKeysAndDrivesTheDirections) {
  TPadReading pad;
  pad.Connected = true;
  pad.Buttons[0] = true;  // A: fire
  pad.AxisX = -0.9;       // stick left
  Pump.Pad(pad);
  Pump.Pad(pad);  // held: no second key-down
  EXPECT_EQ(Target.Keys, (std::vector<uint8_t>{vkSpace, vkLeft}));
  Input.Update();
  EXPECT_TRUE(Input.Key(vkSpace));
  EXPECT_TRUE(Input.State(isLeft));
  EXPECT_TRUE(Input.Key(vkLeft));
  pad.AxisX = -0.1;  // inside the dead zone
  pad.Buttons = {};
  pad.Buttons[13] = true;  // d-pad down
  pad.Buttons[3] = true;   // Y: F2
  Pump.Pad(pad);
  EXPECT_EQ(Target.Keys, (std::vector<uint8_t>{vkSpace, vkLeft, vkF2, vkDown}));
  Input.Update();
  EXPECT_FALSE(Input.State(isLeft));
  EXPECT_TRUE(Input.State(isDown));
  Pump.Pad(TPadReading{});  // unplugged: everything it held is let go
  Input.Update();
  EXPECT_FALSE(Input.State(isDown));
  EXPECT_FALSE(Input.Key(vkF2));
}

TEST_F(WebInput, LosingFocusOrSightReleasesEverythingAndPausesInput) {
  for (const bool byVisibility : {false, true}) {
    SCOPED_TRACE(byVisibility ? "page hidden" : "focus lost");
    Target = {};
    Press("ArrowRight", "ArrowRight", true);
    byVisibility ? Pump.SetVisible(false) : Pump.SetFocus(false);
    EXPECT_FALSE(Held(vkRight));
    EXPECT_FALSE(Press("ArrowLeft", "ArrowLeft", true));  // ignored while inactive
    EXPECT_FALSE(Held(vkLeft));
    byVisibility ? Pump.SetVisible(true) : Pump.SetFocus(true);
    EXPECT_EQ(Target.Focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(Target.Keys, (std::vector<uint8_t>{vkRight}));
    Press("ArrowLeft", "ArrowLeft", false);
  }
}

TEST_F(WebInput, ThePointerLandsOnTheSurfacePixelUnderItInEveryScaling) {
  // The page sizes the canvas to the picture: integer (a whole multiple, or shrunk
  // below 640 x 480), fit (same shape) or stretch (the whole room).
  struct TCase {
    const char* Scaling;
    double W, H, X, Y;
    int32_t Sx, Sy;
    bool Inside;
  };
  const TCase cases[] = {
      {"integer x1", 640, 480, 100.5, 200.9, 100, 200, true},
      {"integer x2", 1280, 960, 1279.9, 959.9, 639, 479, true},
      {"integer shrunk", 320, 240, 160, 120, 320, 240, true},
      {"fit", 853.33, 640, 426.665, 0, 320, 0, true},
      {"stretch", 1600, 480, 800, 479, 320, 479, true},
      {"past the right edge", 1280, 960, 1280, 10, 0, 0, false},
      {"above the top", 1280, 960, 10, -0.5, 0, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Scaling);
    Pump.Pointer({c.X, c.Y, c.W, c.H, true, 0});
    Input.Update();
    EXPECT_EQ(Input.Mouse().Inside, c.Inside);
    if (c.Inside) {
      EXPECT_EQ(std::make_pair(Input.Mouse().X, Input.Mouse().Y), std::make_pair(c.Sx, c.Sy));
    }
  }
  // Off the canvas (the header, a touch control over the picture) the pointer is out.
  Pump.Pointer({10, 10, 640, 480, false, 0});
  Input.Update();
  EXPECT_FALSE(Input.Mouse().Inside);
}

TEST_F(WebInput, ButtonsPressOnlyOnThePictureAndReleaseAnywhere) {
  const auto mouse = [&] {
    Input.Update();
    return Input.Mouse();
  };
  // A click between two frames is still seen; the right button too.
  Pump.Pointer({50, 50, 640, 480, true, 1});
  Pump.Pointer({50, 50, 640, 480, true, 0});
  EXPECT_EQ(mouse().Pressed, kMouseLeft);
  EXPECT_EQ(mouse().Pressed, 0);
  Pump.Pointer({50, 50, 640, 480, true, 2});
  EXPECT_EQ(mouse().Buttons, kMouseRight);
  // Released over the header: it counts.
  Pump.Pointer({50, -20, 640, 480, false, 0});
  EXPECT_EQ(mouse().Buttons, 0);
  // Pressed over the header, or on a control over the picture, then moved onto it held.
  Pump.Pointer({50, -20, 640, 480, false, 1});
  Pump.Pointer({50, 50, 640, 480, false, 1});
  Pump.Pointer({60, 60, 640, 480, true, 1});
  EXPECT_EQ(mouse().Buttons | mouse().Pressed, 0);
  Pump.Pointer({60, 60, 640, 480, true, 0});
  // Held when the page loses the focus: let go, and nothing arrives while inactive.
  Pump.Pointer({60, 60, 640, 480, true, 1});
  Pump.SetFocus(false);
  EXPECT_EQ(mouse().Buttons, 0);
  Pump.Pointer({60, 60, 640, 480, true, 3});
  EXPECT_EQ(mouse().Buttons, 0);
  Pump.SetFocus(true);
  Pump.Pointer({60, 60, 640, 480, true, 1});
  EXPECT_EQ(mouse().Buttons, kMouseLeft);
}

}  // namespace
}  // namespace zv::web
