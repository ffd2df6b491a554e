// Golden replays: the text format reads back what was written and refuses damaged
// files with the line at fault; a recorded run verifies; a change of one frame's
// input, of a digest or of the level is caught at the right checkpoint; the state
// digest sees each part of the state; the bot and the soak input are deterministic.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <type_traits>

#include "game/bombs.h"
#include "game/game.h"
#include "game/gun.h"
#include "game/hero.h"
#include "game/level.h"
#include "game/level_writer.h"
#include "game/monsters.h"
#include "menu/menu.h"
#include "damaged_replays.h"
#include "game_fixture.h"
#include "platform/errors.h"
#include "sim/players.h"
#include "sim/replay.h"

namespace zv::test {
namespace {

using namespace zv::sim;

TReplay SmallReplay() {
  TReplay r;
  r.Level = 4;
  r.LevelHash = 0x0123456789abcdefull;
  r.LevelSize = 4242;
  r.Recorder = "bot 7";
  for (int i = 0; i < 70; ++i) r.Frames.push_back({static_cast<uint8_t>(i < 40 ? rkRight : rkUp | rkFire), 1, false});
  r.Frames[50].Lag = 3;
  r.Frames[60].Restart = true;
  r.Frames[61].Keys = kReplayKeyMask;
  for (int64_t f : {31, 63, 69}) {
    TReplayCheck c;
    c.Frame = f;
    c.Digest.Whole = 0xfedcba9876543210ull + static_cast<uint64_t>(f);
    for (int p = 0; p < spCount; ++p) c.Digest.Parts[static_cast<size_t>(p)] = static_cast<uint32_t>(f * 100 + p);
    r.Checks.push_back(c);
  }
  return r;
}

TEST(ReplayFormat, WhatIsWrittenReadsBackTheSame) {
  const TReplay r = SmallReplay();
  const std::string text = WriteReplay(r);
  EXPECT_EQ(ParseReplay(text, "x.replay"), r);
  // Runs are merged: 40 frames of one key, then the lag and restart frames split runs.
  EXPECT_NE(text.find("\n40 R 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nrestart\n1 UF 1\n1 UDLRBFH 1\n"), std::string::npos) << text;
  // Windows line ends read the same.
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ParseReplay(crlf, "x.replay"), r);
}

TEST(ReplayFormat, DamagedFilesAreRefusedWithTheLine) {
  const std::string good = WriteReplay(SmallReplay());
  const auto replace = [&good](const std::string& from, const std::string& to) { return ReplacedOnce(good, from, to); };
  const TDamagedReplay cases[] = {
      {"empty", "", "line 1: the file ends"},
      {"not a replay", "hello 1\n", "not a replay"},
      {"newer version", replace("zelvorn-replay 1", "zelvorn-replay 3"), "version 3 is not known"},
      {"level 0", replace("level 4\n", "level 0\n"), "line 2: expected 'level N'"},
      {"short hash", replace("0123456789abcdef", "0123456789abcde"), "line 3"},
      {"no frames", replace("frames 70", "frames 0"), "line 4"},
      {"bad key letter", replace("40 R 1", "40 RX 1"), "expected 'COUNT KEYS LAG'"},
      {"key twice", replace("40 R 1", "40 RR 1"), "expected 'COUNT KEYS LAG'"},
      {"lag 0", replace("40 R 1", "40 R 0"), "expected 'COUNT KEYS LAG'"},
      {"lag too big", replace("40 R 1", "40 R 1001"), "expected 'COUNT KEYS LAG'"},
      {"too much input", replace("40 R 1", "41 R 1"), "more input than the 70 frames"},
      {"too little input", replace("40 R 1", "39 R 1"), "covers 69 frames"},
      {"restart at the end", replace("\nchecks\n", "\nrestart\nchecks\n"), "'restart' with no frame"},
      {"checkpoint missing", replace("\n63 ", "\n62 "), "checkpoint after frame 63 expected"},
      {"last checkpoint missing", good.substr(0, good.rfind("69 ")) + "end\n", "checkpoints end before"},
      {"short part digest", replace(" 00000c1c", " 0c1c"), "8 hex digits"},
      {"cut short", good.substr(0, good.find("checks")), "the file ends where 'checks'"},
      {"text after the end", good + "31 x\n", "text after 'end'"},
  };
  ExpectRefused(cases);
}

// A run of the shipped level 2 (monsters, dots, breakable walls; a new game passes level 1), in a DATA folder of
// its own so that the level file can be changed.
class ReplayRun : public ::testing::Test {
 protected:
  ReplayRun() {
    CopyPicturePacks(Data(), {"L01.lvl", "L02.lvl"});
  }
  std::string Data() const { return Temp / "DATA/"; }
  TSimOptions Options() const {
    TSimOptions o;
    o.DataDir = Data();
    o.HomeDir = Temp.Path();
    o.PlayLevel = 2;
    return o;
  }
  TReplay Record(TInputSource& source, int64_t frames) {
    TReplayRecorder recorder(Options(), source, frames);
    for (int64_t f = 0; f < frames; ++f) recorder.RunFrame();
    return recorder.Finish();
  }
  TTempDir Temp;
};

TEST_F(ReplayRun, ARecordedRunVerifiesAndTheSameSeedRecordsTheSameRun) {
  TBot bot(5), again(5), other(6);
  const TReplay r = Record(bot, 400);
  ASSERT_EQ(r.Frames.size(), 400u);
  ASSERT_EQ(r.Checks.size(), 13u);  // after 31, 63, ... 383 and 399
  EXPECT_EQ(r.Checks.back().Frame, 399);
  const TVerifyResult v = VerifyReplay(ParseReplay(WriteReplay(r), "r"), Options());
  EXPECT_TRUE(v.Ok) << v.Message;
  EXPECT_EQ(v.ChecksPassed, 13);
  EXPECT_EQ(Record(again, 400), r);
  EXPECT_NE(Record(other, 400).Frames, r.Frames);
  // The bot moves, fires and lays bombs, and some frames lag.
  bool moved = false, fired = false, lagged = false;
  for (const TReplayFrame& f : r.Frames) {
    moved |= (f.Keys & 0x0F) != 0;
    fired |= (f.Keys & rkFire) != 0;
    lagged |= f.Lag > 1;
  }
  EXPECT_TRUE(moved && fired && lagged);
}

TEST_F(ReplayRun, ChangedInputIsCaughtAtTheNextCheckpointWithThePartsThatDiffer) {
  TRandomInput input(3);
  TReplay r = Record(input, 200);
  ASSERT_TRUE(VerifyReplay(r, Options()).Ok);
  // The hero turns at frame 70 where it did not: the checkpoint after 95 is the first to see it.
  r.Frames[70].Keys = static_cast<uint8_t>(r.Frames[70].Keys & rkUp ? rkDown : rkUp);
  for (int f = 71; f < 200; ++f) r.Frames[static_cast<size_t>(f)].Keys = r.Frames[70].Keys;
  const TVerifyResult v = VerifyReplay(r, Options());
  EXPECT_FALSE(v.Ok);
  EXPECT_EQ(v.FirstBadCheck, 95);
  EXPECT_EQ(v.LastGoodFrame, 63);
  EXPECT_NE(std::find(v.BadParts.begin(), v.BadParts.end(), "hero"), v.BadParts.end()) << v.Message;
  EXPECT_NE(v.Message.find("64-95"), std::string::npos) << v.Message;
}

TEST_F(ReplayRun, AChangedDigestNamesItsPart) {
  TBot bot(1);
  TReplay r = Record(bot, 100);
  r.Checks[2].Digest.Parts[spShots] ^= 1;
  const TVerifyResult v = VerifyReplay(r, Options());
  EXPECT_FALSE(v.Ok);
  EXPECT_EQ(v.FirstBadCheck, 95);
  EXPECT_EQ(v.BadParts, std::vector<std::string>{"shots"});
}

TEST_F(ReplayRun, AChangedLevelFileIsReportedNotRun) {
  TBot bot(1);
  const TReplay r = Record(bot, 40);
  TLevelBuilder b(2);
  b.Entrance(3, 3).Exit(7, 10);
  b.Write(Data() + "L02.lvl");
  const TVerifyResult v = VerifyReplay(r, Options());
  EXPECT_FALSE(v.Ok);
  EXPECT_EQ(v.FramesRun, 0);
  EXPECT_NE(v.Message.find("scripts/record-replays.sh"), std::string::npos) << v.Message;
}

TEST_F(ReplayRun, ARestartPlaysTheLevelAsAFreshStart) {
  // The bot's first 64 frames, then the level anew and the same 64 frames again:
  // the state after each half is the same, bombs, shots and the seed included.
  TBot bot(2);
  const TReplay first = Record(bot, 64);
  ASSERT_EQ(first.Checks.size(), 2u);
  TReplay twice = first;
  twice.Frames.insert(twice.Frames.end(), first.Frames.begin(), first.Frames.end());
  twice.Frames[64].Restart = true;
  for (const TReplayCheck& c : first.Checks) twice.Checks.push_back({c.Frame + 64, c.Digest});
  const TVerifyResult v = VerifyReplay(ParseReplay(WriteReplay(twice), "twice"), Options());
  EXPECT_TRUE(v.Ok) << v.Message;
  EXPECT_EQ(v.ChecksPassed, 4);
}

TEST_F(ReplayRun, TheDigestSeesEachPartOfTheState) {
  TSimOptions o = Options();
  TSimulator sim(o);
  sim.RunFrames(5);
  const TStateDigest before = DigestState(sim.Main());
  EXPECT_EQ(DigestState(sim.Main()), before);
  TGame& g = sim.Game();
  struct TCase {
    TStatePart Part;
    std::function<void()> Change;
  };
  const TCase cases[] = {
      {spGrid, [&] { ++g.Level->MutableCell(50, 70)->ItemTick; }},
      {spGame, [&] { ++g.Rand.RandSeed; }},
      {spGame, [&] { ++g.Dots; }},
      {spHero, [&] { ++g.Hero->X; }},
      {spHero, [&] { g.Hero->ShotDelay = 5; }},
      {spMonsters, [&] { ++g.Bad->List.back()->Y; }},
      {spMonsters, [&] { ++g.Bad->List.front()->Move.FarCount; }},
      {spBombs, [&] { g.Bomb->Add(1, 1, 1, 90, 0); }},
      {spShots, [&] { g.Gun->Fire(100, 100, 1, 0, 10, 1, 0, 0, false); }},
  };
  for (const TCase& c : cases) {
    const TStateDigest was = DigestState(sim.Main());
    c.Change();
    const TStateDigest now = DigestState(sim.Main());
    EXPECT_NE(now.Whole, was.Whole) << StatePartName(c.Part);
    for (int p = 0; p < spCount; ++p)
      EXPECT_EQ(now.Parts[static_cast<size_t>(p)] != was.Parts[static_cast<size_t>(p)], p == c.Part)
          << StatePartName(c.Part) << " changed, " << StatePartName(p) << " seen";
  }
}

TEST_F(ReplayRun, TheDigestWalksEveryListedFieldButTheShownOnes) {
  TSimulator sim(Options());
  sim.RunFrames(5);
  // Each field of each listed state in turn is changed and put back: the digest sees
  // it unless the list marks it as shown only. A delay is set above 0 to count.
  const auto walk = [&sim](const auto& object, TStatePart part) {
    VisitFields(object, [&](const char* name, const auto& field, TFieldUse use) {
      using T = std::decay_t<decltype(field)>;
      T& f = const_cast<T&>(field);
      const T kept = f;
      const TStateDigest was = DigestState(sim.Main());
      if constexpr (std::is_same_v<T, TPoint>) ++f.X;
      else if constexpr (std::is_same_v<T, bool>) f = !f;
      else if constexpr (std::is_enum_v<T>) f = static_cast<T>(static_cast<int>(f) + 1);
      else f = static_cast<T>(f > 0 ? f + 1 : 5);
      const TStateDigest now = DigestState(sim.Main());
      f = kept;
      EXPECT_EQ(now.Parts[static_cast<size_t>(part)] != was.Parts[static_cast<size_t>(part)], use != TFieldUse::Shown)
          << name;
    });
  };
  TGame& g = sim.Game();
  walk(static_cast<const TPlayCounters&>(g), spGame);
  walk(static_cast<const TMenuFields&>(*sim.Main().Menu), spGame);
  walk(static_cast<const TActorFields&>(*g.Hero), spHero);
  walk(static_cast<const THeroFields&>(*g.Hero), spHero);
  walk(static_cast<const TActorFields&>(*g.Bad->List.front()), spMonsters);
}

TEST_F(ReplayRun, TheSoakInputIsDeterministicAndCoversEveryKeyAndLag) {
  TRandomInput a(11), b(11), c(12);
  const TReplay ra = Record(a, 3000);
  EXPECT_EQ(Record(b, 3000), ra);
  EXPECT_NE(Record(c, 3000).Frames, ra.Frames);
  std::array<int, kReplayKeyCount> seen{};
  int lagged = 0, twoDirections = 0;
  for (const TReplayFrame& f : ra.Frames) {
    for (int k = 0; k < kReplayKeyCount; ++k) seen[static_cast<size_t>(k)] += (f.Keys >> k) & 1;
    lagged += f.Lag > 1;
    twoDirections += __builtin_popcount(f.Keys & 0x0Fu) > 1;
    ASSERT_GE(f.Lag, 1);
    ASSERT_LE(f.Lag, 3);
  }
  for (int k = 0; k < kReplayKeyCount; ++k) EXPECT_GT(seen[static_cast<size_t>(k)], 10) << kReplayKeyLetters[static_cast<size_t>(k)];
  EXPECT_GT(lagged, 30);
  EXPECT_GT(twoDirections, 10);
}

}  // namespace
}  // namespace zv::test
