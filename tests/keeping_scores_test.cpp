// Through the runner: what a player earned is kept. Two copies sharing one folder
// both keep their entries; a level summary whose next level has gone still ends in
// the table; F3 on a summary makes no score from nothing; a folder that cannot hold
// the scores is told at start, once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "game/hero.h"
#include "game/level_writer.h"
#include "game_fixture.h"
#include "menu/menu.h"
#include "menu/score.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "sim/simulator.h"

namespace zv::test {
namespace {

using sim::TSimOptions;
using sim::TSimulator;

class KeepingScores : public ::testing::Test {
 protected:
  KeepingScores() {
    CopyPicturePacks(Data());
    WriteLevel(1);
    WriteLevel(2);
  }
  std::string Data() const { return Temp / "DATA/"; }
  std::string Home() const { return Temp.Path(); }
  std::string LevelFile(int32_t n) const { return Data() + "L0" + std::to_string(n) + ".lvl"; }
  void WriteLevel(int32_t n) {
    TLevelBuilder b(n);
    b.Entrance(3, 3).Exit(7, 10).Item(3, 8, itKey);
    b.Write(LevelFile(n));
  }
  TSimOptions Options(const std::string& home) const {
    TSimOptions o;
    o.DataDir = Data();
    o.HomeDir = home;
    o.PlayLevel = 1;
    return o;
  }
  // Plays level 1 to its exit: the level summary.
  static void FinishLevel(TSimulator& s) {
    TGame& g = s.Game();
    g.KeysLeft = 0;
    g.Hero->State = psStop;
    g.Hero->PlaceAt(g.ExitRow, g.ExitCol);
    s.RunFrame();
    ASSERT_EQ(s.Main().Menu->MenuState, msLevelDone);
  }
  static void Press(TSimulator& s, uint8_t vk) {
    s.TapKey(vk);
    s.RunFrames(6);
  }
  // A finished game worth `score`, the name window open.
  static void GameOverWith(TSimulator& s, int32_t score) {
    s.Game().Lives = -1;
    s.RunFrame();
    ASSERT_EQ(s.Main().Menu->MenuState, msGameOver);
    s.Game().TotalEaten = score;
    s.Game().TotalSpent = s.Game().TotalKills = 0;
    Press(s, vkReturn);
    ASSERT_EQ(s.ModalKind(), "name");
  }
  static void EnterName(TSimulator& s, const std::string& name) {
    s.Main().TextInput(name);
    Press(s, vkReturn);
  }
  static std::vector<std::string> Names(const std::string& file) {
    TScore t(file);
    EXPECT_EQ(t.Load(), "");
    std::vector<std::string> names;
    for (const TScoreEntry& e : t.Entries)
      if (e.Score > 0) names.push_back(e.NameText() + " " + std::to_string(e.Score));
    return names;
  }

  TTempDir Temp;
};

// Two processes, each a running game, over one folder: both start with the same table;
// the first enters a score, then the second, and both end. Both entries are kept.
TEST_F(KeepingScores, TwoCopiesSharingAFolderKeepEachOthersEntries) {
  int go[2], started[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(started), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 1;
    try {
      auto s = std::make_unique<TSimulator>(Options(Home()));
      char c = 0;
      if (::write(started[1], "s", 1) == 1 && ::read(go[0], &c, 1) == 1) {
        GameOverWith(*s, 400);
        EnterName(*s, "Bob");
        s.reset();  // the copy ends
        status = 0;
      }
    } catch (...) {
    }
    _exit(status);
  }
  auto mine = std::make_unique<TSimulator>(Options(Home()));
  char c = 0;
  ASSERT_EQ(::read(started[0], &c, 1), 1);  // both tables read from disk
  GameOverWith(*mine, 500);
  EnterName(*mine, "Ann");
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  mine.reset();
  EXPECT_EQ(Names(Home() + "scores.sav"), (std::vector<std::string>{"Ann 500", "Bob 400"}));
}

// Two copies saving in turn (one process here; the lock is taken per open file): the
// later save wins, its player learns that it replaced the other's, and the other
// copy's player is told when he continues.
TEST_F(KeepingScores, TheLaterSaveWinsAndTheOtherCopysPlayerIsTold) {
  TSimulator a(Options(Home())), b(Options(Home()));
  FinishLevel(a);
  Press(a, vkF2);
  EXPECT_NE(a.Main().Note(), "Saved over a newer game from another copy");
  b.Game().Lives = 2;
  FinishLevel(b);
  Press(b, vkF2);
  EXPECT_EQ(b.Main().Note(), "Saved over a newer game from another copy");
  b.RunFrames(TNotes::Frames);  // the note has gone
  Press(b, vkF2);                // its own save, replaced by itself: nothing to tell
  EXPECT_NE(b.Main().Note(), "Saved over a newer game from another copy");
  Press(a, vkF3);
  ASSERT_TRUE(a.Main().QuestionOpen());  // the summary's game is in progress
  Press(a, vkReturn);
  EXPECT_EQ(a.Main().Note(), "Continuing the game saved by another copy");
  EXPECT_EQ(a.Game().Lives, 2);
  EXPECT_EQ(a.Main().Mode(), TAppMode::Play);
}

TEST_F(KeepingScores, AnEntryIsMergedOnceAndAnUnchangedTableIsNotWritten) {
  {
    TSimulator s(Options(Home()));
    s.RunFrames(3);
  }
  EXPECT_FALSE(FileExists(Home() + "scores.sav"));  // nothing entered, nothing written
  TScore a(Home() + "scores.sav"), b(Home() + "scores.sav");
  a.Insert("Ann", 50);
  a.SaveMerged();
  a.SaveMerged();
  b.Insert("Cy", 70);
  b.Insert("Cy", 70);  // two games, the same score: two entries
  b.SaveMerged();
  EXPECT_EQ(Names(Home() + "scores.sav"), (std::vector<std::string>{"Cy 70", "Cy 70", "Ann 50"}));
  EXPECT_EQ(b.Entries[2].NameText(), "Ann");  // the table shown is the merged one
  EXPECT_FALSE(b.Unsaved());
}

TEST_F(KeepingScores, ASummaryWhoseNextLevelHasGoneEndsTheGameIntoTheTable) {
  struct TCase {
    const char* What;
    std::function<void(const std::string&)> Spoil;
  };
  const TCase cases[] = {
      {"missing", [](const std::string& f) { std::filesystem::remove(f); }},
      {"damaged",
       [](const std::string& f) {
         std::vector<uint8_t> bytes = ReadWholeFile(f, 1 << 24);
         bytes.resize(bytes.size() / 2);  // its number still reads, the grid is cut short
         std::ofstream(f, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                    static_cast<std::streamsize>(bytes.size()));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    WriteLevel(2);
    std::filesystem::remove(Home() + "scores.sav");
    TSimulator s(Options(Home()));
    s.Game().Dots = 30;
    FinishLevel(s);
    const int32_t score = s.Game().FinalScore();
    ASSERT_GT(score, 0);
    c.Spoil(LevelFile(2));
    Press(s, vkReturn);
    ASSERT_EQ(s.Main().Errors().size(), 1u);
    EXPECT_NE(s.Main().Errors()[0].find("L02.lvl"), std::string::npos) << s.Main().Errors()[0];
    EXPECT_EQ(s.Main().Menu->MenuState, msGameOver);
    EXPECT_FALSE(s.Main().Menu->CanResume);
    Press(s, vkReturn);  // the summary, then the name window: the error is not shown again
    EXPECT_EQ(s.Main().Errors().size(), 1u);
    ASSERT_EQ(s.ModalKind(), "name");
    EnterName(s, "Dee");
    EXPECT_EQ(s.ModalKind(), "top10");
    EXPECT_EQ(Names(Home() + "scores.sav"), (std::vector<std::string>{"Dee " + std::to_string(score)}));
  }
}

TEST_F(KeepingScores, F3OnASummaryWithoutASavedGameBanksNothingAgain) {
  TSimulator s(Options(Home()));
  s.Game().Dots = 30;
  FinishLevel(s);
  const int32_t eaten = s.Game().TotalEaten;
  ASSERT_EQ(eaten, 30);
  for (int i = 0; i < 3; ++i) {
    Press(s, vkF3);
    EXPECT_EQ(s.Main().Note(), "No saved game");
    EXPECT_EQ(s.Main().Mode(), TAppMode::Menu);
    EXPECT_EQ(s.Main().Menu->MenuState, msLevelDone);
  }
  EXPECT_EQ(s.Game().TotalEaten, eaten);
  // Banked once per level, whoever asks again.
  s.Game().BankLevel();
  EXPECT_EQ(s.Game().TotalEaten, eaten);
}

TEST_F(KeepingScores, AFolderThatCannotHoldTheScoresIsToldAtStartOnly) {
  // A file where the folder should be: no one, root included, can make it.
  std::ofstream(Temp / "blocker") << "x";
  const std::string home = Temp / "blocker/saves/";
  auto s = std::make_unique<TSimulator>(Options(home));
  ASSERT_EQ(s->Main().Errors().size(), 1u);
  const std::string& told = s->Main().Errors()[0];
  EXPECT_NE(told.find(home), std::string::npos) << told;
  EXPECT_NE(told.find("scores will not be kept this time"), std::string::npos) << told;
  GameOverWith(*s, 300);
  EnterName(*s, "Eve");
  EXPECT_EQ(s->Main().ScoreTable->Entries[0].NameText(), "Eve");  // kept for this run
  EXPECT_EQ(s->Main().Errors().size(), 1u);  // nothing more said at the name entry
  s.reset();  // nor at the end: nothing is written there
}

}  // namespace
}  // namespace zv::test
