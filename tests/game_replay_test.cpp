// Whole games as replays: the version 2 format reads back what was written and refuses
// damaged files with the line at fault; a game the runner's scripted player plays over
// two levels (and one continued from a saved game) plays back to the same digests and
// score; changed input, a raised score and other levels are told apart; the kept games
// rotate and keep the top ten's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "damaged_replays.h"
#include "game/hero.h"
#include "game/level.h"
#include "game/level_sets.h"
#include "game/level_writer.h"
#include "game_fixture.h"
#include "menu/menu.h"
#include "menu/score.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/zstream.h"
#include "replay/player.h"
#include "replay/shelf.h"
#include "sim/players.h"
#include "sim/replay.h"
#include "sim/runs.h"
#include "sim/simulator.h"
#include "windows/top10.h"

namespace zv::test {
namespace {

using sim::TSimOptions;
using sim::TSimulator;

TReplay SmallGame() {
  TReplay r;
  r.Version = kReplayVersionGame;
  r.GameVersion = "1.2.0";
  r.Recorder = "game";
  r.FromContinue = true;
  r.Continue = {3, 40, 2, 4, 1200, 35, 9};
  r.Levels = {{4, 0x0123456789abcdefull, 4242, 0}, {5, 0xfedcba9876543210ull, 5151, 50}};
  for (int i = 0; i < 300; ++i) r.Frames.push_back({static_cast<uint8_t>(i < 60 ? rkRight : rkUp | rkFire), 1, false});
  r.Frames[55].Lag = 3;
  for (int64_t f : {127, 255, 299}) {  // every 128 frames and the last
    TReplayCheck c;
    c.Frame = f;
    c.Digest.Whole = 0x1111222233334444ull + static_cast<uint64_t>(f);
    for (int p = 0; p < spCount; ++p) c.Digest.Parts[static_cast<size_t>(p)] = static_cast<uint32_t>(f * 7 + p);
    r.Checks.push_back(c);
  }
  r.Ending = TGameEnding::GameOver;
  r.FinalScore = 1234;
  r.PlayerName = "Ann Lee";
  return r;
}

TEST(GameReplayFormat, WhatIsWrittenReadsBackTheSamePlainOrCompressed) {
  const TReplay r = SmallGame();
  const std::string text = WriteReplay(r);
  EXPECT_EQ(ParseReplay(text, "g.replay"), r);
  // A level line ends a run of equal frames.
  EXPECT_NE(text.find("\n50 R 1\nlevel 5 fnv1a64 fedcba9876543210 bytes 5151\n5 R 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("start continue level 4 lives 2 bomb-power 3 shot-range 40 eaten 1200 spent 35 kills 9\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nresult game-over score 1234\nplayer Ann Lee\nend\n"), std::string::npos) << text;
  const std::vector<uint8_t> packed = Deflate(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 9);
  EXPECT_EQ(ParseReplayBytes(packed, "g.replay.z"), r);
  TReplay fresh = r;
  fresh.FromContinue = false;
  fresh.Continue = {};
  fresh.Levels[0].Number = 1;
  fresh.Levels[1].Number = 2;
  fresh.PlayerName.clear();
  EXPECT_EQ(ParseReplay(WriteReplay(fresh), "g.replay"), fresh);
}

TEST(GameReplayFormat, DamagedFilesAreRefusedWithTheLine) {
  const std::string good = WriteReplay(SmallGame());
  const auto replace = [&good](const std::string& from, const std::string& to) { return ReplacedOnce(good, from, to); };
  const TDamagedReplay cases[] = {
      {"no game version", replace("game-version 1.2.0\n", ""), "line 2: expected 'game-version TEXT'"},
      {"bad start", replace("start continue", "start again"), "line 3: expected 'start new'"},
      {"continue lives out of range", replace("lives 2", "lives 200"), "expected 'lives N'"},
      {"level out of order", replace("level 5 fnv1a64", "level 6 fnv1a64"), "level 5 expected here, not 6"},
      {"first level not the continued one", replace("level 4 fnv1a64", "level 1 fnv1a64"), "level 4 expected here"},
      {"input before a level", replace("level 4 fnv1a64 0123456789abcdef bytes 4242\n", ""), "before the first 'level'"},
      {"level with no frame", replace("\nchecks\n", "\nlevel 6 fnv1a64 0000000000000000 bytes 10\nchecks\n"),
       "a level with no frame"},
      {"restart in a game", replace("5 R 1\n", "restart\n5 R 1\n"), "expected 'COUNT KEYS LAG'"},
      {"no result", replace("result game-over score 1234\n", ""), "line"},
      {"unknown ending", replace("result game-over", "result lost"), "expected 'result game-over|victory|abandoned"},
      {"no player", replace("player Ann Lee\n", ""), "expected 'player NAME'"},
      {"checkpoint of version 1's spacing", replace("\n127 ", "\n31 "), "checkpoint after frame 127 expected"},
      {"text after the end", good + "1 - 1\n", "text after 'end'"},
  };
  ExpectRefused(cases);
  // Too large, before and after decompression.
  std::string huge(kMaxReplayFileBytes + 1, '#');
  EXPECT_THROW(ParseReplayBytes(std::span(reinterpret_cast<const uint8_t*>(huge.data()), huge.size()), "big"), TDataError);
  const std::vector<uint8_t> bomb = Deflate(std::span(reinterpret_cast<const uint8_t*>(huge.data()), huge.size()), 9);
  EXPECT_LT(bomb.size(), kMaxReplayFileBytes);
  EXPECT_THROW(ParseReplayBytes(bomb, "bomb"), TDataError);
}

// Two short corridor levels the scripted player finishes: the key, then the exit.
class RecordedGame : public ::testing::Test {
 protected:
  RecordedGame() {
    CopyPicturePacks(Data());
    WriteLevel(1);
    WriteLevel(2);
  }
  std::string Data() const { return Temp / "DATA/"; }
  std::string Home() const { return Temp.Path(); }
  // A level set of the player's, in his data folder.
  std::string SetDir() const { return Temp / "levels/Mine/"; }
  void WriteLevel(int32_t n, int32_t length = 14, const std::string& dir = "") {
    TLevelBuilder b(n, TLevelBuilder::TStart::Solid);
    b.Carve(3, 3, 3, 3 + length).Carve(4, 8, 6, 8);
    b.Entrance(3, 3).Exit(3, 3 + length).Item(6, 8, itKey);
    for (int32_t c = 5; c < 3 + length; c += 2) b.Item(3, c, itDot);
    b.Write((dir.empty() ? Data() : dir) + "L0" + std::to_string(n) + ".lvl");
  }
  TSimOptions Options(int32_t play) const {
    TSimOptions o;
    o.DataDir = Data();
    o.HomeDir = Home();
    o.PlayLevel = play;
    o.KeepReplays = true;
    return o;
  }
  TGamePaths Paths() const { return {Data(), Home()}; }
  // The scripted player plays while in play; on a level's summary it saves (F2, with
  // `save`) and goes on (Enter). Runs until the game has ended or `frames` ran.
  static void Play(TSimulator& s, sim::TInputSource& player, int64_t frames, bool save = false) {
    for (int64_t f = 0; f < frames && s.Main().Tapes().Recording(); ++f) {
      if (s.Main().Mode() == TAppMode::Play) {
        const TReplayFrame in = player.Next(s.Main());
        sim::ApplyReplayKeys(s, in.Keys);
        s.SetLag(in.Lag);
      } else {
        sim::ApplyReplayKeys(s, 0);
        s.SetLag(1);
        if (s.Main().Menu->MenuState == msLevelDone && f % 20 == 0) {
          if (save) s.TapKey(vkF2);
          else s.TapKey(vkReturn);
          if (f % 40 == 0) save = false;
        }
      }
      s.RunFrame();
    }
  }
  TReplayCheckResult Check(const TReplay& r) {
    TSimulator s(Options(0));
    return CheckGameReplay(r, ComponentsOf(s.Main(), nullptr), Paths());
  }

  TTempDir Temp;
};

TEST_F(RecordedGame, AGameOfTwoLevelsAndAContinuedOnePlayBackToTheSameDigestsAndScore) {
  TReplay whole;
  {
    TSimulator s(Options(1));
    sim::TBot bot(4);
    Play(s, bot, 6000, true);
    ASSERT_FALSE(s.Main().Tapes().Recording()) << "the bot did not finish the game";
    whole = s.Main().Tapes().LastGame();
    EXPECT_EQ(whole.Ending, TGameEnding::Victory);
    EXPECT_EQ(whole.FinalScore, s.Game().FinalScore());
    EXPECT_GT(whole.FinalScore, 0);
    ASSERT_FALSE(s.Main().Tapes().LastPath().empty());
    EXPECT_EQ(ReadReplayFile(s.Main().Tapes().LastPath()), whole);
  }
  ASSERT_EQ(whole.Levels.size(), 2u);
  EXPECT_EQ(whole.Levels[1].Number, 2);
  EXPECT_FALSE(whole.FromContinue);
  const TReplayCheckResult ok = Check(ParseReplay(WriteReplay(whole), "whole"));
  EXPECT_TRUE(ok.Ok) << ok.Message;
  EXPECT_EQ(ok.FinalScore, whole.FinalScore);
  // The runner's --verify takes it too.
  EXPECT_TRUE(sim::VerifyReplay(whole, Options(0)).Ok);

  // The summary's F2 saved the game after level 1: continued, it is level 2 alone.
  ASSERT_TRUE(FileExists(Home() + "save.lvl"));
  TReplay continued;
  {
    TSimulator s(Options(0));
    s.TapKey(vkF3);
    s.RunFrame();
    ASSERT_EQ(s.Main().Mode(), TAppMode::Play);
    sim::TBot bot(9);
    Play(s, bot, 4000);
    ASSERT_FALSE(s.Main().Tapes().Recording());
    continued = s.Main().Tapes().LastGame();
  }
  EXPECT_TRUE(continued.FromContinue);
  EXPECT_EQ(continued.Continue.LevelNo, 2);
  ASSERT_EQ(continued.Levels.size(), 1u);
  EXPECT_EQ(continued.Levels[0].Number, 2);
  const TReplayCheckResult cont = Check(continued);
  EXPECT_TRUE(cont.Ok) << cont.Message;

  // Continued after another game in the same run, with what that game left on the hero
  // (a power-up, a queued turn, a delay): the continued game is the same all the same.
  {
    TSimulator s(Options(1));
    s.RunFrames(20);
    s.Game().Hero->GunPower = 3;
    s.Game().Hero->Wanted = psLeft;
    s.Game().Hero->ShotDelay = 9;
    s.TapKey(vkEscape);
    s.RunFrames(3);
    s.TapKey(vkF3);
    s.RunFrames(3);
    s.TapKey(vkReturn);  // yes, leave the game for the saved one
    s.RunFrame();
    ASSERT_EQ(s.Main().Mode(), TAppMode::Play);
    ASSERT_EQ(s.Game().LevelNo, 2);
    sim::TBot bot(9);
    Play(s, bot, 4000);
    ASSERT_FALSE(s.Main().Tapes().Recording());
    const TReplay after = s.Main().Tapes().LastGame();
    EXPECT_TRUE(after.FromContinue);
    const TReplayCheckResult c = Check(after);
    EXPECT_TRUE(c.Ok) << c.Message;
  }

  // Changed input, a raised score, an ending said otherwise: each is told.
  TReplay turned = whole;
  for (size_t f = 20; f < 60; ++f) turned.Frames[f].Keys = rkLeft;
  const TReplayCheckResult t = Check(turned);
  EXPECT_FALSE(t.Ok);
  EXPECT_NE(t.Message.find("differs from the recording"), std::string::npos) << t.Message;
  TReplay raised = whole;
  ++raised.FinalScore;
  const TReplayCheckResult r = Check(raised);
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Message.find("final score is " + std::to_string(raised.FinalScore)), std::string::npos) << r.Message;
  TReplay over = whole;
  over.Ending = TGameEnding::GameOver;
  EXPECT_FALSE(Check(over).Ok);
  // Another version, and other levels: not played at all.
  TReplay older = whole;
  older.GameVersion = "0.9.0";
  const TReplayCheckResult o = Check(older);
  EXPECT_FALSE(o.Ok);
  EXPECT_EQ(o.FramesRun, 0);
  EXPECT_NE(o.Message.find("version 0.9.0"), std::string::npos) << o.Message;
  WriteLevel(2, 12);
  const TReplayCheckResult l = Check(whole);
  EXPECT_FALSE(l.Ok);
  EXPECT_EQ(l.FramesRun, 0);
  EXPECT_NE(l.Message.find("other levels (level 2"), std::string::npos) << l.Message;
}

TEST_F(RecordedGame, AnAbandonedGameIsKeptAndWatchingWritesNothing) {
  {
    TSimulator s(Options(1));
    s.RunFrames(40);
    s.StartPlay(1);  // a new game over the running one
    s.RunFrames(10);
  }  // and the program ends during the second
  TReplayShelf shelf(Home() + "replays/");
  const std::vector<TKeptReplay> kept = shelf.List();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].Ending, TGameEnding::Abandoned);
  EXPECT_EQ(kept[0].Frames, 40);
  EXPECT_EQ(kept[1].Frames, 10);
  // Checking a game writes no continue file, no table, no replay.
  const auto before = ListFolder(Home());
  const TReplayCheckResult c = Check(ReadReplayFile(kept[0].Path));
  EXPECT_TRUE(c.Ok) << c.Message;
  EXPECT_EQ(ListFolder(Home()), before);
  EXPECT_EQ(shelf.List().size(), 2u);
}

TEST_F(RecordedGame, AnEntrysGameIsNamedHighlightedInTheTopTenAndWatchedFromThere) {
  TSimulator s(Options(1));
  sim::TBot bot(4);
  Play(s, bot, 6000);
  ASSERT_EQ(s.Main().Menu->MenuState, msVictory);
  const auto press = [&s](uint8_t vk) {
    s.TapKey(vk);
    s.RunFrames(6);
  };
  // Enter on the victory screen, then on the game over screen: the name window.
  for (int i = 0; i < 40 && s.ModalKind() != "name"; ++i) press(vkReturn);
  ASSERT_EQ(s.ModalKind(), "name");
  s.Main().TextInput("Anné");  // a letter outside ASCII: the table keeps it in its own code page
  press(vkReturn);
  ASSERT_EQ(s.ModalKind(), "top10");
  // The kept game now names its player; its row is highlighted.
  EXPECT_EQ(ReadReplayFile(s.Main().Tapes().LastPath()).PlayerName, "Anné");
  auto* top10 = dynamic_cast<TForm2*>(s.Main().Modal.get());
  ASSERT_NE(top10, nullptr);
  EXPECT_TRUE(top10->ReplayRows()[0]);
  EXPECT_FALSE(top10->ReplayRows()[1]);
  EXPECT_EQ(top10->Selected(), 0);
  press(vkDown);  // the only row with a game: the highlight stays
  EXPECT_EQ(top10->Selected(), 0);
  s.TapKey(vkSpace);
  s.RunFrame();
  ASSERT_NE(s.Main().Watching(), nullptr);
  EXPECT_EQ(s.ModalKind(), "none");
  s.RunFrames(30);
  EXPECT_EQ(s.Main().Watching()->Play().FramesRun(), 31);
  // Esc: back to the window it was chosen in, on the same row.
  s.TapKey(vkEscape);
  s.RunFrame();
  EXPECT_EQ(s.Main().Watching(), nullptr);
  ASSERT_EQ(s.ModalKind(), "top10");
  EXPECT_EQ(dynamic_cast<TForm2&>(*s.Main().Modal).Selected(), 0);
  // Watched to its end, it goes back by itself, the game having come out as recorded.
  s.TapKey(vkSpace);
  s.RunFrame();
  const int64_t frames = s.Main().Watching()->Play().FrameCount();
  s.RunFrames(frames + TReplayWatch::kHoldAtEnd);
  EXPECT_EQ(s.Main().Watching(), nullptr);
  EXPECT_TRUE(s.Main().Errors().empty()) << s.Main().Errors().front();
}

TEST_F(RecordedGame, ASetsGamesAreWatchedOnTheSetsLevelsAndTheCampaignsOnItsOwn) {
  // The set's levels are shorter than the campaign's: the same numbers, other files.
  std::filesystem::create_directories(SetDir());
  WriteLevel(1, 10, SetDir());
  WriteLevel(2, 12, SetDir());
  const auto playWhole = [](TSimulator& s) {
    s.StartPlay(1);
    sim::TBot bot(4);
    Play(s, bot, 6000);
    EXPECT_EQ(s.Main().Tapes().LastGame().Ending, TGameEnding::Victory);
    return s.Main().Tapes().LastPath();
  };
  TSimulator s(Options(0));
  const TLevelSet campaign{Data(), "The campaign", "", true};
  const std::string campaignGame = playWhole(s);
  s.Main().UseLevelSet(ReadLevelSet(SetDir()));
  const std::string setGame = playWhole(s);
  ASSERT_EQ(setGame.rfind(SetDir() + "replays/", 0), 0u) << setGame;
  const auto watch = [&s](const std::string& path) {
    const bool shown = s.Main().WatchReplay(path);
    if (shown) {
      const int64_t frames = s.Main().Watching()->Play().FrameCount();
      s.RunFrames(frames + TReplayWatch::kHoldAtEnd + 1);
      EXPECT_EQ(s.Main().Watching(), nullptr);
    }
    return shown;
  };
  // Each game on its own levels, to its recorded end.
  EXPECT_TRUE(watch(setGame));
  EXPECT_TRUE(s.Main().Errors().empty()) << s.Main().Errors().front();
  s.Main().UseLevelSet(campaign);
  EXPECT_TRUE(watch(campaignGame));
  EXPECT_TRUE(s.Main().Errors().empty()) << s.Main().Errors().front();
  // The runner checks the set's game as the game watches it: on the set's levels when
  // --levels names the set, refused on DATA's levels without it.
  for (const bool withLevels : {true, false}) {
    std::vector<std::string> args = {"--data", Data(), "--home", Home(), "--verify", setGame};
    if (withLevels) args.insert(args.end(), {"--levels", SetDir()});
    const sim::TCommandLineResult cl = sim::ParseCommandLine(args, Data());
    ASSERT_EQ(cl.Error, "");
    const sim::TVerifyResult got = sim::VerifyReplay(ReadReplayFile(setGame), sim::FolderOptions(cl.Line));
    EXPECT_EQ(got.Ok, withLevels) << got.Message;
    if (!withLevels) {
      EXPECT_NE(got.Message.find("recorded on other levels (level 1"), std::string::npos) << got.Message;
    }
  }
  // Levels that really differ are still refused: the set's game on the campaign's levels,
  // and on the set once its level 2 was changed.
  for (const bool inSet : {false, true}) {
    if (inSet) {
      s.Main().UseLevelSet(ReadLevelSet(SetDir()));
      WriteLevel(2, 11, SetDir());
    }
    EXPECT_FALSE(watch(setGame)) << inSet;
    ASSERT_FALSE(s.Main().Errors().empty());
    EXPECT_NE(s.Main().Errors().back().find("recorded on other levels (level " + std::string(inSet ? "2" : "1")),
              std::string::npos)
        << s.Main().Errors().back();
  }
}

TEST_F(RecordedGame, TheDemoStartsOnAMainMenuLeftAloneAndAnyKeyEndsIt) {
  const auto mainMenu = [](TSimulator& s) {
    s.Main().Menu->SetMenuState(msMain);
    s.RunFrame();
  };
  std::filesystem::copy_file(std::string(ZELVORN_TEST_DATA_DIR) + "L01.lvl", Data() + "L01.lvl",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(std::string(ZELVORN_TEST_DATA_DIR) + "demo.replay", Data() + "demo.replay");
  {
    TSimulator s(Options(0));
    mainMenu(s);
    s.RunFrames(TfmZVMain::kDemoAfterFrames - 10);
    s.TapKey(vkDown);  // a key starts the wait again
    s.RunFrames(20);
    EXPECT_EQ(s.Main().Watching(), nullptr);
    s.RunFrames(TfmZVMain::kDemoAfterFrames);
    ASSERT_NE(s.Main().Watching(), nullptr);
    EXPECT_EQ(s.Main().Watching()->Kind(), TReplayWatch::TKind::Demo);
    s.RunFrames(50);
    EXPECT_GT(s.Main().Watching()->Play().FramesRun(), 40);
    s.TapKey(vkSpace);  // any key: the main menu at once
    s.RunFrame();
    EXPECT_EQ(s.Main().Watching(), nullptr);
    EXPECT_EQ(s.Main().Menu->MenuState, msMain);
    EXPECT_EQ(s.Main().Mode(), TAppMode::Menu);
  }
  {
    // The best run's kept game is damaged: it is moved aside and told, as in the
    // top-ten window, and the shipped run plays instead.
    TSimulator s(Options(0));
    s.Main().ScoreTable->Insert("Ann", 900);
    std::filesystem::create_directories(Home() + "replays");
    { std::ofstream(Home() + "replays/000001.replay") << "zelvorn-replay 2\ngarbage\n"; }
    mainMenu(s);
    s.RunFrames(TfmZVMain::kDemoAfterFrames + 2);
    ASSERT_NE(s.Main().Watching(), nullptr);
    EXPECT_EQ(s.Main().Watching()->Play().Replay(), ReadReplayFile(Data() + "demo.replay"));
    ASSERT_EQ(s.Main().Errors().size(), 1u);
    EXPECT_NE(s.Main().Errors()[0].find("000001.replay"), std::string::npos) << s.Main().Errors()[0];
    EXPECT_NE(s.Main().Errors()[0].find("moved aside"), std::string::npos) << s.Main().Errors()[0];
    EXPECT_TRUE(FileExists(Home() + "replays/000001.replay.bad"));
  }
  {
    // Not while a game waits behind the menu.
    TSimulator s(Options(1));
    s.RunFrames(5);
    s.TapKey(vkEscape);
    s.RunFrames(TfmZVMain::kDemoAfterFrames + 30);
    ASSERT_TRUE(s.Main().GameInProgress());
    EXPECT_EQ(s.Main().Watching(), nullptr);
  }
  {
    // Not with attract = off in the settings file the runner reads as the game does.
    { std::ofstream(Home() + "zelvorn.conf") << "attract = off\n"; }
    TSimulator s(Options(0));
    mainMenu(s);
    s.RunFrames(TfmZVMain::kDemoAfterFrames + 30);
    EXPECT_EQ(s.Main().Watching(), nullptr);
  }
}

TEST_F(RecordedGame, WhenTheStorageIsFullTheOldestGamesNoEntryKeepsAreLetGoFirst) {
  const auto game = [](const std::string& name, int32_t score) {
    TReplay r = SmallGame();
    r.PlayerName = name;
    r.FinalScore = score;
    return r;
  };
  std::filesystem::create_directories(SetDir());
  WriteLevel(1, 10, SetDir());
  TScore setTable(SetDir() + "scores.sav");
  setTable.Insert("Bo", 500);
  setTable.Save();
  TSimulator s(Options(0));
  s.Main().ScoreTable->Insert("Ann", 900);
  const std::vector<TRankedGame> top = {{"Ann", 900}};
  TReplayShelf campaign(Home() + "replays/"), set(SetDir() + "replays/");
  const std::string ann = campaign.Keep(game("Ann", 900), top);
  const std::string cy1 = campaign.Keep(game("Cy", 1), top);
  const std::string cy2 = campaign.Keep(game("Cy", 2), top);
  const std::string bo = set.Keep(game("Bo", 500), top);
  const std::string dee = set.Keep(game("Dee", 3), top);
  // The shelf of the levels played first, oldest first; then the set's, by its own table.
  for (const std::string& next : {cy1, cy2, dee}) {
    EXPECT_EQ(s.Main().LetGoOfAKeptGame(), next);
    EXPECT_FALSE(FileExists(next));
  }
  EXPECT_EQ(s.Main().LetGoOfAKeptGame(), "");
  EXPECT_TRUE(FileExists(ann));
  EXPECT_TRUE(FileExists(bo));
  // Playing the set, its own table ranks its games: the campaign's Ann stays all the same.
  s.Main().UseLevelSet(ReadLevelSet(SetDir()));
  EXPECT_EQ(s.Main().LetGoOfAKeptGame(), "");
  EXPECT_TRUE(FileExists(ann));
  EXPECT_TRUE(FileExists(bo));
}

TEST(GameRecorder, ALevelReadFromNoFileStopsTheRecordingAndSaysSo) {
  TGameFixture f;
  CopyPicturePacks(f.Temp.Path());
  TLevelBuilder level(1);
  level.Entrance(3, 3).Exit(3, 9);
  level.Write(f.Temp / "L01.lvl");
  // The editor's level is played from memory: no file names it, so no replay could.
  f.Game->PlayLevelFile(ParseLevelFile(level.Encode(), "edited"), {-1, -1});
  TGameRecorder recorder;
  recorder.Begin(*f.Game, false);
  EXPECT_FALSE(recorder.Frame(*f.Game, f.dxi, 1));
  EXPECT_FALSE(recorder.Recording());
  EXPECT_NE(recorder.Problem().find("level 1 was read from no level file"), std::string::npos) << recorder.Problem();
  // The same level loaded from its file is recorded.
  f.Game->NewGame();
  recorder.Begin(*f.Game, false);
  EXPECT_TRUE(recorder.Frame(*f.Game, f.dxi, 1));
  // A level asked for and not found (a continue naming it) is no file's level either.
  f.Game->LoadLevel(2);
  EXPECT_EQ(f.Game->LevelFileRead.Size, 0u);
  EXPECT_TRUE(recorder.Recording());
  EXPECT_TRUE(recorder.Problem().empty());
}

TEST(ReplayShelf, TheLastTwentyRotateAndTheTopTensStayWhileRanked) {
  TTempDir temp;
  TReplayShelf a(temp / "replays"), b(temp / "replays");
  const auto game = [](const std::string& name, int32_t score) {
    TReplay r = SmallGame();
    r.PlayerName = name;
    r.FinalScore = score;
    return r;
  };
  // Two copies each keep a ranked game; after the tables' merge both entries are there.
  const std::vector<TRankedGame> merged = {{"Ann", 900}, {"Bob", 800}};
  const std::string ann = a.Keep(game("Ann", 900), std::vector<TRankedGame>{{"Ann", 900}});
  const std::string bob = b.Keep(game("Bob", 800), merged);
  EXPECT_NE(ann, bob);
  for (int i = 0; i < 25; ++i) (i % 2 ? a : b).Keep(game("Cy", i), merged);
  std::vector<TKeptReplay> kept = a.List();
  ASSERT_EQ(kept.size(), kKeptGames + 2);
  EXPECT_EQ(kept.front().Path, ann);
  EXPECT_EQ(kept[1].Path, bob);
  EXPECT_EQ(kept[2].Score, 5);  // the oldest five unranked games went
  EXPECT_EQ(a.FindFor({"Bob", 800}), bob);
  EXPECT_EQ(b.FindFor({"Ann", 900}), ann);
  EXPECT_EQ(a.FindFor({"Ann", 901}), "");
  // Bob drops out of the table: his game goes with the next prune.
  a.Prune(std::vector<TRankedGame>{{"Ann", 900}});
  EXPECT_EQ(a.FindFor({"Bob", 800}), "");
  EXPECT_FALSE(FileExists(bob));
  // A damaged file is moved aside and told once; the others stay listed.
  { std::ofstream(temp / "replays/000999.replay") << "zelvorn-replay 2\ngarbage\n"; }
  std::vector<std::string> notes;
  kept = b.List(&notes);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("000999.replay"), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find("moved aside"), std::string::npos) << notes[0];
  EXPECT_TRUE(FileExists(temp / "replays/000999.replay.bad"));
  notes.clear();
  b.List(&notes);
  EXPECT_TRUE(notes.empty());
}

}  // namespace
}  // namespace zv::test
