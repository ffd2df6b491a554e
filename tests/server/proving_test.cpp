// Proving results with replays, against the server over HTTP on both stores: a game
// recorded by the game library proves its result; a tampered input frame, a score
// raised in the record or in the replay, another player's name, other levels or
// another version leave the result unproven with the reason kept; uploads past their
// caps are refused before anything is stored; replays waiting when a server stops are
// checked by the next one.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "game/level.h"
#include "game/level_writer.h"
#include "game_fixture.h"
#include "menu/menu.h"
#include "platform/keys.h"
#include "platform/net/curl_http.h"
#include "sim/players.h"
#include "sim/replay.h"
#include "sim/simulator.h"
#include "platform/zstream.h"
#include "replay/format.h"
#include "replay/player.h"
#include "recorded_game.h"
#include "server_fixture.h"
#include "platform/files.h"
#include "server/app.h"
#include "server/levels.h"
#include "server/replay_checker.h"
#include "server/store.h"
#include "web/record.h"

namespace zv::server {
namespace {

namespace fs = std::filesystem;

class ProvingTest : public TServerFixture {
 protected:
  void SetUp() override {
    TServerFixture::SetUp();
    if (!IsSkipped()) std::filesystem::create_directories(Dir / "home");
  }
  httplib::Result Upload(const std::string& name, int32_t score, const std::string& body) {
    httplib::Client c("127.0.0.1", Port);
    return c.Post("/api/v1/replays?e=" + ScrambleResult(ResultRecord(name, score)), body, "application/octet-stream");
  }
  // Uploads and waits for the verdict; returns the replay as the store knows it.
  TReplayInfo Verdict(const std::string& name, int32_t score, const std::string& body) {
    auto r = Upload(name, score, body);
    EXPECT_TRUE(r);
    if (!r) return {};
    EXPECT_EQ(r->status, 202) << r->body;
    const int64_t id = nlohmann::json::parse(r->body).value("replay", int64_t{0});
    EXPECT_TRUE(Server->Checker()->WaitIdle(std::chrono::seconds(60)));
    return Server->Store().ReplayInfo(id).value_or(TReplayInfo{});
  }
  nlohmann::json Scores() {
    httplib::Client c("127.0.0.1", Port);
    auto r = c.Get("/api/v1/scores");
    return r ? nlohmann::json::parse(r->body) : nlohmann::json{};
  }
};

TEST_P(ProvingTest, ARecordedGameProvesItsResult) {
  StartServer();
  const TReplay game = RecordGame(ZELVORN_TEST_DATA_DIR, Dir / "home", 1500, "Ann");
  ASSERT_EQ(game.Frames.size(), 1500u);
  const std::string body = Compressed(game);
  const TReplayInfo v = Verdict("Ann", game.FinalScore, body);
  EXPECT_EQ(v.State, TReplayState::Proven) << v.Reason;
  EXPECT_EQ(v.Frames, 1500);

  // The table says so and gives the replay's address, which serves the replay.
  const nlohmann::json j = Scores();
  ASSERT_GE(j["scores"].size(), 1u);
  EXPECT_EQ(j["scores"][0]["name"], "Ann");
  EXPECT_EQ(j["scores"][0]["proven"], true);
  const std::string address = j["scores"][0]["replay"];
  httplib::Client c("127.0.0.1", Port);
  auto text = c.Get(address);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->status, 200);
  EXPECT_EQ(text->body, WriteReplay(game));
  auto page = c.Get("/cgi-bin/screen.pl/games.shtml");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<td>Ann <span class=\"proven\""), std::string::npos);
  EXPECT_NE(page->body.find("/api/v1/replays/" + std::to_string(v.Id) + "/replay\">Replay</a>"), std::string::npos);

  // F2 again: the same bytes are the same replay, and a proven result takes no more.
  auto again = Upload("Ann", game.FinalScore, body);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200) << again->body;
  EXPECT_EQ(nlohmann::json::parse(again->body)["state"], "proven");
  EXPECT_EQ(Server->Store().LatestReplays(10).size(), 1u);

  // The admin removes the replay: the result stays, unproven again.
  ASSERT_TRUE(Server->Store().RemoveReplay(v.Id));
  EXPECT_EQ(Scores()["scores"][0]["proven"], false);
  EXPECT_EQ(c.Get(address)->status, 404);

  // A game continued from a saved game (level 3, with totals banked before) proves its
  // result the same way: the replay carries what the continue file held.
  TContinueData saved;
  saved.LevelNo = 3;
  saved.Lives = 2;
  saved.TotalEaten = 400;
  saved.TotalKills = 3;
  const TReplay continued = RecordGame(ZELVORN_TEST_DATA_DIR, Dir / "home", 900, "Ann", &saved);
  ASSERT_TRUE(continued.FromContinue);
  ASSERT_EQ(continued.Levels.front().Number, 3);
  ASSERT_EQ(continued.FinalScore, 460);
  const TReplayInfo cont = Verdict("Ann", continued.FinalScore, Compressed(continued));
  EXPECT_EQ(cont.State, TReplayState::Proven) << cont.Reason;
  TReplay otherStart = continued;
  otherStart.Continue.TotalEaten = 500;  // a continue file with more banked: not what the input gives
  otherStart.FinalScore += 100;
  const TReplayInfo d = Verdict("Ann", otherStart.FinalScore, Compressed(otherStart));
  EXPECT_EQ(d.State, TReplayState::Unproven);
  EXPECT_NE(d.Reason.find("differs from the recording"), std::string::npos) << d.Reason;
}

TEST_P(ProvingTest, AnythingElseLeavesTheResultUnprovenWithItsReason) {
  StartServer();
  const TReplay game = RecordGame(ZELVORN_TEST_DATA_DIR, Dir / "home", 1200, "Bo");
  // The same game on levels of another deployment: level 1 with one cell changed.
  const fs::path other = Dir / "other-levels";
  fs::copy(ZELVORN_TEST_DATA_DIR, other, fs::copy_options::recursive);  // the shipped sets' folders too
  {
    std::ifstream in(other / "L01.lvl", std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> payload = Inflate(file, kMaxLevelFileBytes, "L01.lvl");
    payload[4 + 12 * 500 + 11] ^= 1;  // a byte of a cell
    const std::vector<uint8_t> changed = Deflate(payload, 9);
    std::ofstream(other / "L01.lvl", std::ios::binary).write(reinterpret_cast<const char*>(changed.data()), static_cast<std::streamsize>(changed.size()));
  }
  const TReplay elsewhere = RecordGame(other.string() + "/", Dir / "home", 600, "Bo");

  // One input frame changed where it changes the game (the hero moves from cell to
  // cell, so a key held one frame longer often changes nothing, and such a replay still
  // proves its result).
  TReplay tampered = game;
  for (size_t f = 300; f < game.Frames.size(); ++f) {
    tampered = game;
    tampered.Frames[f].Keys = game.Frames[f].Keys & rkUp ? rkDown : rkUp;
    if (!PlaysTrue(tampered, ZELVORN_TEST_DATA_DIR, Dir / "home")) break;
  }
  ASSERT_NE(tampered, game);
  // Each case is a result of its own: the name's number follows the case.
  struct TCase {
    const char* What;
    const TReplay* Game;
    std::function<void(TReplay&)> Change;
    int32_t RecordScoreDelta;
    const char* Reason;
  };
  const TCase cases[] = {
      {"one input frame changed", &tampered, [](TReplay&) {}, 0, "differs from the recording after frame"},
      {"the record's score raised by one", &game, [](TReplay&) {}, 1, "points, the result says"},
      {"the replay's score raised too", &game, [](TReplay& r) { ++r.FinalScore; }, 1, "but its input gives"},
      {"another player's game", &game, [](TReplay& r) { r.PlayerName = "Cy"; }, 0, "another player's game"},
      {"another version", &game, [](TReplay& r) { r.GameVersion = "0.0.1"; }, 0, "recorded by version 0.0.1"},
      {"other levels", &elsewhere, [](TReplay&) {}, 0, "recorded on other levels (level 1"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    const std::string name = "Bo" + std::to_string(i);
    TReplay r = *c.Game;
    r.PlayerName = name;
    c.Change(r);
    const TReplayInfo v = Verdict(name, c.Game->FinalScore + c.RecordScoreDelta, Compressed(r));
    EXPECT_EQ(v.State, TReplayState::Unproven) << c.What;
    EXPECT_NE(v.Reason.find(c.Reason), std::string::npos) << c.What << ": " << v.Reason;
  }
  const std::string garbage(Compressed(game).substr(0, 2) + std::string(100, 'x'));
  const TReplayInfo bad = Verdict("Bo", 7, garbage);
  EXPECT_EQ(bad.State, TReplayState::Unproven);
  EXPECT_NE(bad.Reason.find("not a readable replay"), std::string::npos) << bad.Reason;

  // Every result was taken all the same, none of them proven.
  const nlohmann::json j = Scores();
  EXPECT_EQ(Server->Store().CountResults(), 7);
  for (const auto& row : j["scores"]) EXPECT_EQ(row["proven"], false);
  EXPECT_EQ(Server->Store().LatestReplays(20).size(), 7u);
}

TEST_P(ProvingTest, UploadsPastTheirCapsAreRefusedAndStoreNothing) {
  Options.ReplayMaxBytes = 4096;
  Options.Checkers = 0;  // nothing is checked: replays wait
  Options.ReplayBacklog = 2;
  StartServer();
  httplib::Client c("127.0.0.1", Port);
  const std::string digits = ScrambleResult(ResultRecord("Di", 10));
  const std::string small = Compressed(RecordGame(ZELVORN_TEST_DATA_DIR, Dir / "home", 100, "Di"));
  ASSERT_LT(small.size(), 4096u);
  struct TCase {
    const char* What;
    std::string Query, Body;
    int Status;
  };
  const TCase cases[] = {
      {"oversize", "?e=" + digits, std::string(4097, 'x'), 413},
      {"not compressed", "?e=" + digits, "zelvorn-replay 2\n", 400},
      {"no body", "?e=" + digits, "", 400},
      {"no record", "", small, 400},
      {"a bad record", "?e=" + digits.substr(3), small, 400},
      {"two records", "?e=" + digits + "&e=" + ScrambleResult(ResultRecord("Di", 11)), small, 400},
      {"above the score cap", "?e=" + ScrambleResult(ResultRecord("Di", 2000000)), small, 400},
  };
  for (const TCase& t : cases) {
    auto r = c.Post("/api/v1/replays" + t.Query, t.Body, "application/octet-stream");
    ASSERT_TRUE(r) << t.What;
    EXPECT_EQ(r->status, t.Status) << t.What << ": " << r->body;
  }
  EXPECT_EQ(Server->Store().CountResults(), 0);
  // Two replays wait (no checker); a third is refused until they are checked.
  EXPECT_EQ(Upload("Di", 10, small)->status, 202);
  EXPECT_EQ(Upload("Di", 11, small)->status, 202);
  auto busy = Upload("Di", 12, small);
  EXPECT_EQ(busy->status, 503);
  EXPECT_EQ(busy->get_header_value("Retry-After"), "60");
  EXPECT_EQ(Server->Store().CountReplaysToCheck(), 2);
}

TEST_P(ProvingTest, TheUploadRateIsPerClient) {
  Options.UploadsPerMinute = 1;
  Options.UploadBurst = 2;
  Options.Checkers = 0;
  StartServer();
  const std::string small = Compressed(RecordGame(ZELVORN_TEST_DATA_DIR, Dir / "home", 50, "Ed"));
  EXPECT_EQ(Upload("Ed", 1, small)->status, 202);
  EXPECT_EQ(Upload("Ed", 2, small)->status, 202);
  auto late = Upload("Ed", 3, small);
  EXPECT_EQ(late->status, 429);
  EXPECT_EQ(late->get_header_value("Retry-After"), "60");
  // Results still go in the ordinary way.
  httplib::Client c("127.0.0.1", Port);
  EXPECT_EQ(c.Get("/cgi-bin/gameres.pl?e=" + ScrambleResult(ResultRecord("Ed", 3)))->status, 200);
}

// Work past the bound waits in the database: a queue of one and a stopped server
// lose nothing, the next server checks what was left.
TEST_P(ProvingTest, ReplaysLeftWaitingAreCheckedLater) {
  Options.Checkers = 0;
  StartServer();
  const TReplay game = RecordGame(ZELVORN_TEST_DATA_DIR, Dir / "home", 400, "Flo");
  for (int i = 0; i < 4; ++i) {
    TReplay r = game;
    r.PlayerName = "Flo" + std::to_string(i);
    EXPECT_EQ(Upload(r.PlayerName, r.FinalScore, Compressed(r))->status, 202);
  }
  StopServer();
  Options.Checkers = 1;
  Options.CheckQueue = 1;
  StartServer();
  ASSERT_TRUE(Server->Checker()->WaitIdle(std::chrono::seconds(60)));
  for (const TReplayInfo& r : Server->Store().LatestReplays(10)) EXPECT_EQ(r.State, TReplayState::Proven) << r.Reason;
  EXPECT_EQ(Server->Store().LatestReplays(10).size(), 4u);
}

TEST_P(ProvingTest, FramesAndCpuTimeAreCapped) {
  const TReplay game = RecordGame(ZELVORN_TEST_DATA_DIR, Dir / "home", 3000, "Gus");
  Options.ReplayMaxFrames = 2999;
  StartServer();
  TReplayInfo v = Verdict("Gus", game.FinalScore, Compressed(game));
  EXPECT_EQ(v.State, TReplayState::Unproven);
  EXPECT_NE(v.Reason.find("3000 frames, more than the 2999"), std::string::npos) << v.Reason;
  StopServer();
  Options.ReplayMaxFrames = 3000;
  Options.CheckSeconds = 1e-6;
  StartServer();
  TReplay other = game;
  other.PlayerName = "Gus2";
  v = Verdict("Gus2", game.FinalScore, Compressed(other));
  EXPECT_EQ(v.State, TReplayState::Unproven);
  EXPECT_NE(v.Reason.find("s of CPU time (after 1024 frames)"), std::string::npos) << v.Reason;
}

// Most games end with the last life lost: the level's counts are banked after the last
// frame, and the replay the game kept still proves the result (its last checkpoint is
// the state that frame left, as playing it again sees it).
TEST_P(ProvingTest, AGameLostToTheLastLifeProvesItsResult) {
  StartServer();
  sim::TSimOptions o;
  o.DataDir = ZELVORN_TEST_DATA_DIR;
  o.HomeDir = (Dir / "home").string() + "/";
  o.PlayLevel = 1;
  o.KeepReplays = true;
  sim::TSimulator s(o);
  // Eat some dots, then stand on one's own bombs until no life is left.
  for (int64_t f = 0; f < 3000 && s.Main().Tapes().Recording(); ++f) {
    s.HoldKey(vkUp, f <= 80);
    s.HoldKey(vkLeft, f > 80 && f <= 300);
    if (f >= 310 && (f - 310) % 200 == 0) s.TapKey(vkMenu);
    s.RunFrame();
  }
  ASSERT_FALSE(s.Main().Tapes().Recording()) << "the game did not end";
  const TReplay lost = s.Main().Tapes().LastGame();
  ASSERT_EQ(lost.Ending, TGameEnding::GameOver);
  ASSERT_GT(lost.FinalScore, 0);
  TReplay named = lost;
  named.PlayerName = "Jo";
  const TReplayInfo v = Verdict("Jo", lost.FinalScore, Compressed(named));
  EXPECT_EQ(v.State, TReplayState::Proven) << v.Reason;
}

// The whole way, as a player goes it: a real game (the scripted player finishes two
// short levels), the name typed, F2 in the top-ten window; the game sends the result
// and then its kept replay through libcurl to the server, which proves the result.
TEST_P(ProvingTest, F2InTheTopTenWindowAfterARealGameProvesTheResult) {
  const fs::path data = Dir / "DATA";
  test::CopyPicturePacks(data);
  for (int32_t n = 1; n <= 2; ++n) {
    TLevelBuilder b(n, TLevelBuilder::TStart::Solid);
    b.Carve(3, 3, 3, 17).Carve(4, 8, 6, 8);
    b.Entrance(3, 3).Exit(3, 17).Item(6, 8, itKey);
    for (int32_t c = 5; c < 17; c += 2) b.Item(3, c, itDot);
    b.Write((data / ("L0" + std::to_string(n) + ".lvl")).string());
  }
  Options.LevelsDir = data.string();  // the deployment's own levels
  StartServer();
  net::TCurlHttp http;
  sim::TSimOptions o;
  o.DataDir = data.string() + "/";
  o.HomeDir = (Dir / "home").string() + "/";
  o.PlayLevel = 1;
  o.KeepReplays = true;
  o.ResultServer = "http://127.0.0.1:" + std::to_string(Port);
  o.Http = &http;
  sim::TSimulator s(o);
  sim::TBot bot(4);
  for (int64_t f = 0; f < 8000 && s.ModalKind() != "name"; ++f) {
    if (s.Main().Mode() == TAppMode::Play) {
      const TReplayFrame in = bot.Next(s.Main());
      sim::ApplyReplayKeys(s, in.Keys);
      s.SetLag(in.Lag);
    } else {
      sim::ApplyReplayKeys(s, 0);
      s.SetLag(1);
      if (f % 20 == 0) s.TapKey(vkReturn);  // the summaries
    }
    s.RunFrame();
  }
  ASSERT_EQ(s.ModalKind(), "name") << "the scripted player did not finish the game";
  const int32_t score = s.Game().FinalScore();
  ASSERT_GT(score, 0);
  sim::ApplyReplayKeys(s, 0);
  s.RunFrames(3);  // every key up again, so that Enter below is a new press
  s.Main().TextInput("Ivy");
  s.TapKey(vkReturn);
  s.RunFrames(6);
  ASSERT_EQ(s.ModalKind(), "top10");
  s.TapKey(vkF2);
  // The answers come on the client's thread, and reach the game in its frames.
  for (int i = 0; i < 2000 && s.Main().Note().find("Replay sent") == std::string::npos; ++i) {
    s.RunFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_NE(s.Main().Note().find("Replay sent"), std::string::npos) << s.Main().Note();
  ASSERT_TRUE(Server->Checker()->WaitIdle(std::chrono::seconds(60)));
  const std::vector<TReplayInfo> replays = Server->Store().LatestReplays(5);
  ASSERT_EQ(replays.size(), 1u);
  EXPECT_EQ(replays[0].State, TReplayState::Proven) << replays[0].Reason;
  const nlohmann::json j = Scores();
  ASSERT_EQ(j["scores"].size(), 1u);
  EXPECT_EQ(j["scores"][0]["name"], "Ivy");
  EXPECT_EQ(j["scores"][0]["score"], score);
  EXPECT_EQ(j["scores"][0]["proven"], true);
}

// Two servers on one database: a checker whose claim ran out is still playing a
// replay when another takes it over. Only the checker that holds the claim stores its
// verdict; the late one's is dropped, whichever verdict it is.
TEST_P(ProvingTest, OnlyTheCheckerHoldingTheClaimStoresItsVerdict) {
  const std::unique_ptr<TScoreStore> store = OpenStore(Options.Database, 4);
  const int64_t result = store->Add(ResultRecord("Jo", 5), "Jo", 5, 1700000000).Id;
  const int64_t id = store->AddReplay(result, "replay bytes", "digest", 1700000000).Id;
  std::mutex m;
  std::condition_variable cv;
  bool firstPlaying = false, secondDone = false;
  TCheckerOptions o;
  o.Sweep = std::chrono::hours(1);
  o.StaleSeconds = -3600;  // every claim counts as run out: the second takes the first's over
  o.Threads = 1;  // one replay played at a time by each checker, whatever the default
  TReplayChecker first(
      *store,
      [&](const std::string&, const TReplayInfo&, const std::atomic<bool>&) {
        std::unique_lock<std::mutex> lock(m);
        firstPlaying = true;
        cv.notify_all();
        cv.wait(lock, [&] { return secondDone; });
        return TReplayVerdict{TReplayState::Proven, "", 100};
      },
      o);
  {
    std::unique_lock<std::mutex> lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return firstPlaying; }));
  }
  {
    TReplayChecker second(
        *store,
        [](const std::string&, const TReplayInfo&, const std::atomic<bool>&) {
          return TReplayVerdict{TReplayState::Unproven, "the second checker's verdict", 7};
        },
        o);
    ASSERT_TRUE(second.WaitIdle(std::chrono::seconds(20)));
    EXPECT_EQ(second.Checked(), 1);
  }
  {
    std::lock_guard<std::mutex> lock(m);
    secondDone = true;
  }
  cv.notify_all();
  ASSERT_TRUE(first.WaitIdle(std::chrono::seconds(20)));
  EXPECT_EQ(first.Checked(), 0);
  const std::optional<TReplayInfo> info = store->ReplayInfo(id);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->State, TReplayState::Unproven);
  EXPECT_EQ(info->Reason, "the second checker's verdict");
  EXPECT_EQ(info->Frames, 7);
  // A claim number that is not the replay's finishes nothing.
  EXPECT_FALSE(store->FinishReplay(id, 12345, TReplayState::Proven, "", 1, 1700000001));
  EXPECT_EQ(store->ReplayInfo(id)->State, TReplayState::Unproven);
}

// A check that throws, whatever it throws, leaves its replay unproven with a reason
// (never proven, never waiting for ever) and its thread checking the next one.
TEST_P(ProvingTest, ACheckThatThrowsLeavesItsReplayUnprovenAndTheCheckerAtWork) {
  const std::unique_ptr<TScoreStore> store = OpenStore(Options.Database, 4);
  struct TCase {
    std::string Body, Reason;
    TReplayState State;
  };
  const std::vector<TCase> cases = {
      {"throws a standard error", "the checker failed: broken", TReplayState::Unproven},
      {"throws something else", "the checker failed with an unknown error", TReplayState::Unproven},
      {"plays well", "", TReplayState::Proven},
  };
  std::vector<int64_t> ids;
  for (const TCase& c : cases) {
    const int64_t result = store->Add(ResultRecord("Kit" + std::to_string(ids.size()), 5), "Kit", 5, 1700000000).Id;
    ids.push_back(store->AddReplay(result, c.Body, c.Body, 1700000000).Id);
  }
  TCheckerOptions o;
  o.Threads = 1;  // the same thread meets every case
  TReplayChecker checker(
      *store,
      [](const std::string& body, const TReplayInfo&, const std::atomic<bool>&) {
        if (body == "throws a standard error") throw std::runtime_error("broken");
        if (body == "throws something else") throw 7;
        return TReplayVerdict{TReplayState::Proven, "", 1};
      },
      o);
  ASSERT_TRUE(checker.WaitIdle(std::chrono::seconds(20)));
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::optional<TReplayInfo> info = store->ReplayInfo(ids[i]);
    ASSERT_TRUE(info) << cases[i].Body;
    EXPECT_EQ(info->State, cases[i].State) << cases[i].Body;
    EXPECT_EQ(info->Reason, cases[i].Reason) << cases[i].Body;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, ProvingTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param == "sqlite" ? std::string("Sqlite") : std::string("Postgres"); });

// The built-in levels are written whole into a folder of their own, and a write that
// fails part way leaves no folder behind.
TEST(LevelFolder, IsWrittenWholeAndRemovedOnEveryPath) {
  const fs::path tmp = fs::temp_directory_path() / ("zelvorn-level-folder-test-" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  // Fails the n-th write of a file's bytes (0: never).
  struct TFailingOps : TFileOps {
    int FailAt = 0, Writes = 0;
    long Write(int fd, const uint8_t* data, size_t size) override {
      if (++Writes == FailAt) {
        errno = ENOSPC;
        return -1;
      }
      return TFileOps::Write(fd, data, size);
    }
  };
  ASSERT_GE(BuiltInLevels().size(), 2u);
  for (const int failAt : {1, 2, static_cast<int>(BuiltInLevels().size())}) {
    TFailingOps ops;
    ops.FailAt = failAt;
    EXPECT_THROW(TLevelFolder folder("", &ops), std::runtime_error) << failAt;
    EXPECT_TRUE(fs::is_empty(tmp)) << "a folder was left behind after write " << failAt;
  }
  std::string levels, home;
  {
    TLevelFolder folder("");
    levels = folder.Path();
    home = folder.Home();
    for (const TBuiltInFile& f : BuiltInLevels()) {
      std::ifstream in(levels + f.Name, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(bytes, f.Bytes) << f.Name;
    }
    EXPECT_TRUE(fs::is_empty(home));
  }
  EXPECT_FALSE(fs::exists(levels));
  EXPECT_FALSE(fs::exists(home));
  // A folder given that holds no level 1: refused, nothing made.
  EXPECT_THROW(TLevelFolder folder(tmp.string()), std::runtime_error);
  EXPECT_TRUE(fs::is_empty(tmp));
  if (before) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  fs::remove_all(tmp);
}

}  // namespace
}  // namespace zv::server
