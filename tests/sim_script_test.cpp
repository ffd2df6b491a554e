// The runner's input script and command line: every entry kind, ranges, key
// combinations, and faults reported with their line.
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "sim/options.h"
#include "sim/script.h"

namespace zv::sim {
namespace {

TEST(SimScript, ParsesEveryEntryKindInLineOrder) {
  const TScriptResult r = ParseInputScript(
      "# a comment line\n"
      "\n"
      "  0-29 Right   # walk\n"
      "30 Space\n"
      "31 Up+Ctrl+Numpad8\r\n"
      "40 lag 3\n"
      "41 text Hello world   \n"
      "42 text \"  #keep \\\"this\\\\ \"  # comment\n"
      "43 text a#b\n"
      "50 focus off\n"
      "51 FOCUS On\n");
  ASSERT_TRUE(r.Ok()) << r.ErrorLine << ": " << r.Error;
  const TInputScript& s = r.Script;
  ASSERT_EQ(s.Holds.size(), 3u);
  EXPECT_EQ(s.Holds[0], (TKeyHold{0, 29, {vkRight}, 3}));
  EXPECT_EQ(s.Holds[1], (TKeyHold{30, 30, {vkSpace}, 4}));
  EXPECT_EQ(s.Holds[2], (TKeyHold{31, 31, {vkUp, vkControl, vkNumpad8}, 5}));
  ASSERT_EQ(s.Events.size(), 6u);
  EXPECT_EQ(s.Events[0].Kind, TScriptEventKind::Lag);
  EXPECT_EQ(s.Events[0].Frame, 40);
  EXPECT_EQ(s.Events[0].Lag, 3);
  EXPECT_EQ(s.Events[1].Kind, TScriptEventKind::Text);
  EXPECT_EQ(s.Events[1].Text, "Hello world");
  EXPECT_EQ(s.Events[2].Text, "  #keep \"this\\ ");
  EXPECT_EQ(s.Events[3].Text, "a#b");
  EXPECT_EQ(s.Events[4].Kind, TScriptEventKind::Focus);
  EXPECT_FALSE(s.Events[4].FocusOn);
  EXPECT_TRUE(s.Events[5].FocusOn);
  EXPECT_EQ(s.Events[5].Line, 11);
  EXPECT_EQ(s.LastFrame(), 51);
}

TEST(SimScript, EmptyScriptHasNoLastFrame) {
  const TScriptResult r = ParseInputScript("# nothing\n\n   \n");
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.Script.LastFrame(), -1);
  EXPECT_EQ(ParseInputScript("").Script.LastFrame(), -1);
}

TEST(SimScript, KeyNamesMapToVirtualKeys) {
  const struct {
    const char* Name;
    int Vk;
  } cases[] = {
      {"Up", vkUp},       {"down", vkDown},       {"LEFT", vkLeft},       {"Right", vkRight},
      {"Space", vkSpace}, {"Alt", vkMenu},        {"Ctrl", vkControl},    {"Enter", vkReturn},
      {"Esc", vkEscape},  {"F1", vkF1},           {"F7", vkF7},           {"f8", vkF8},
      {"F12", vkF12},     {"A", VkLetter('A')},   {"z", VkLetter('Z')},   {"F", VkLetter('F')},
      {"0", vk0},         {"9", vk9},             {"Numpad0", vkNumpad0}, {"numpad9", vkNumpad9},
      {"Backspace", vkBack}, {"Shift", vkShift},  {"Delete", vkDelete},
  };
  for (const auto& c : cases) {
    const auto vk = KeyByName(c.Name);
    ASSERT_TRUE(vk.has_value()) << c.Name;
    EXPECT_EQ(*vk, c.Vk) << c.Name;
  }
  for (const char* bad : {"", "F0", "F13", "F01", "Numpad", "Numpad10", "AB", "!", "Up2", "Control"})
    EXPECT_FALSE(KeyByName(bad).has_value()) << bad;
}

TEST(SimScript, FaultsNameTheirLine) {
  const struct {
    const char* Text;
    int Line;
    const char* Fragment;
  } cases[] = {
      {"Right", 1, "frame number"},
      {"-5 Up", 1, "frame number"},
      {"0\n1 Up", 1, "nothing after"},
      {"# ok\n10-5 Up", 2, "ends before it starts"},
      {"10- Up", 1, "bad end"},
      {"99999999999 Up", 1, "frame number"},
      {"2147483648 Up", 1, "frame number"},
      {"0 Up\n1 Upp", 2, "unknown key 'Upp'"},
      {"0 Up+", 1, "empty key"},
      {"0 Up++Down", 1, "empty key"},
      {"0 Up Down", 1, "join keys with '+'"},
      {"\n\n3 lag 0", 3, "1 to 1000"},
      {"3 lag 1001", 1, "1 to 1000"},
      {"3 lag x", 1, "1 to 1000"},
      {"3 lag", 1, "lag needs"},
      {"3-4 lag 2", 1, "not a range"},
      {"3 lag 2 3", 1, "unexpected '3'"},
      {"3 focus maybe", 1, "'off' or 'on'"},
      {"3 focus", 1, "focus needs"},
      {"3-5 focus off", 1, "not a range"},
      {"3 text", 1, "needs a string"},
      {"3 text   # only a comment", 1, "needs a string"},
      {"3 text \"open", 1, "closing"},
      {"3 text \"a\" b", 1, "unexpected 'b'"},
      {"3-4 text hi", 1, "not a range"},
  };
  for (const auto& c : cases) {
    const TScriptResult r = ParseInputScript(c.Text);
    EXPECT_FALSE(r.Ok()) << c.Text;
    EXPECT_EQ(r.ErrorLine, c.Line) << c.Text;
    EXPECT_NE(r.Error.find(c.Fragment), std::string::npos) << c.Text << " -> " << r.Error;
    EXPECT_TRUE(r.Script.Holds.empty() && r.Script.Events.empty()) << c.Text;
  }
}

TEST(SimScript, LargestFrameAndQuotedEmptyText) {
  const TScriptResult r = ParseInputScript("2147483647 Esc\n5 text \"\"\n");
  ASSERT_TRUE(r.Ok()) << r.Error;
  EXPECT_EQ(r.Script.Holds[0].Last, kMaxScriptFrame);
  EXPECT_EQ(r.Script.Events[0].Text, "");
}

TEST(SimCommandLine, ReadsEveryOption) {
  const TCommandLineResult r = ParseCommandLine(
      {"--data", "D", "--home=H", "--frames", "100", "--input", "in.txt", "--lag", "2", "--play", "3",
       "--no-sound-device", "--state", "s.json", "--trace", "t.jsonl", "--shot", "5:a.png", "--shot=99:b.png",
       "--draws", "7:d.jsonl", "--cell", "3,4", "--cell", "100,140"},
      "default/");
  ASSERT_EQ(r.Error, "");
  const TCommandLine& c = r.Line;
  EXPECT_EQ(c.DataDir, "D");
  EXPECT_EQ(c.HomeDir, "H");
  EXPECT_EQ(c.Frames, 100);
  EXPECT_EQ(c.InputFile, "in.txt");
  EXPECT_EQ(c.Lag, 2);
  EXPECT_EQ(c.PlayLevel, 3);
  EXPECT_TRUE(c.NoSoundDevice);
  EXPECT_EQ(c.StateFile, "s.json");
  EXPECT_EQ(c.TraceFile, "t.jsonl");
  ASSERT_EQ(c.Shots.size(), 2u);
  EXPECT_EQ(c.Shots[1].Frame, 99);
  EXPECT_EQ(c.Shots[1].Path, "b.png");
  ASSERT_EQ(c.Draws.size(), 1u);
  EXPECT_EQ(c.Draws[0].Path, "d.jsonl");
  ASSERT_EQ(c.Cells.size(), 2u);
  EXPECT_EQ(c.Cells[1].Row, 100);
  EXPECT_EQ(c.Cells[1].Col, 140);

  const TCommandLineResult d = ParseCommandLine({}, "default/");
  EXPECT_EQ(d.Error, "");
  EXPECT_EQ(d.Line.DataDir, "default/");
  EXPECT_EQ(d.Line.Frames, -1);
  EXPECT_EQ(d.Line.Lag, 1);
  EXPECT_EQ(d.Line.PlayLevel, 0);
}

TEST(SimCommandLine, RefusesBadArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},          {"--frames"},          {"--frames", "-1"},  {"--frames", "1x"},
      {"--lag", "0"},       {"--lag", "1001"},     {"--play", "0"},     {"--play", "abc"},
      {"--shot", "5"},      {"--shot", "x:a.png"}, {"--shot", "5:"},    {"--draws", "-1:f"},
      {"--cell", "101,0"},  {"--cell", "0,141"},   {"--cell", "3"},     {"--help=yes"},
      {"--data", ""},       {"--frames", "10", "--shot", "10:a.png"},   {"extra"},
      {"--levels", "set/"}, {"--levels", ""},     {"--levels", "s/", "--record-game", "g", "--frames", "9", "--bot", "1"},
  };
  for (const auto& args : cases) {
    const TCommandLineResult r = ParseCommandLine(args, "d/");
    EXPECT_NE(r.Error, "") << args[0];
  }
  EXPECT_EQ(ParseCommandLine({"--shot", "10:a.png", "--frames", "11"}, "d/").Error, "");
}

}  // namespace
}  // namespace zv::sim
