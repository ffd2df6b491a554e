#include "replay/player.h"

#include <algorithm>

#include "game/hero.h"
#include "game/level.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "replay/digest.h"

namespace zv {

const char* GameVersion() { return ZELVORN_VERSION; }

uint8_t ReplayKeysOf(const TInput& in) {
  // The directions as the hero reads them (keys or pad), the buttons as their keys.
  uint8_t keys = 0;
  if (in.State(isUp)) keys |= rkUp;
  if (in.State(isDown)) keys |= rkDown;
  if (in.State(isLeft)) keys |= rkLeft;
  if (in.State(isRight)) keys |= rkRight;
  if (in.Key(vkMenu)) keys |= rkBomb;
  if (in.Key(vkSpace)) keys |= rkFire;
  if (in.Key(vkControl)) keys |= rkHold;
  return keys;
}

TGameRecorder::TGameRecorder() : Frames(kReserveFrames), Checks(kReserveFrames / kGameCheckInterval + 2) {}

void TGameRecorder::Begin(const TGame& g, bool fromContinue) {
  Replay = TReplay{};
  Replay.Version = kReplayVersionGame;
  Replay.GameVersion = GameVersion();
  Replay.Recorder = "game";
  Replay.FromContinue = fromContinue;
  if (fromContinue) {
    // What the continue file held, as the game took it over.
    Replay.Continue = {static_cast<uint8_t>(g.Hero->BombPower), g.Hero->ShotRange, g.Lives, g.LevelNo,
                       g.TotalEaten, g.TotalSpent, g.TotalKills};
  }
  // Room for every level a game can have, and the first ten minutes of frames.
  Replay.Levels.reserve(100);
  Frames.Clear();
  Checks.Clear();
  Frames.Ready();
  Checks.Ready();
  Stopped.clear();
  Active = true;
}

bool TGameRecorder::Frame(const TGame& g, const TInput& input, int32_t lag) {
  if (!Active) return true;
  if (Replay.Levels.empty() || Replay.Levels.back().Number != g.LevelNo) {
    // A level begins, named by the file it was loaded from.
    if (g.LevelFileRead.Size == 0) {
      Active = false;
      Stopped = "level " + std::to_string(g.LevelNo) +
                " was read from no level file, so this game cannot be played again: it is not recorded";
      return false;
    }
    Replay.Levels.push_back({g.LevelNo, g.LevelFileRead.Hash, g.LevelFileRead.Size, FrameCount()});
  }
  Frames.PushBack({ReplayKeysOf(input), static_cast<uint16_t>(std::clamp(lag, 1, 1000)), false});
  if (FrameCount() % kGameCheckInterval == 0) Checks.PushBack({FrameCount() - 1, DigestWholeGame(g)});
  return true;
}

void TGameRecorder::Seal(const TGame& g) {
  const int64_t last = FrameCount() - 1;
  if (Active && last >= 0 && (Checks.Empty() || Checks.Back().Frame != last))
    Checks.PushBack({last, DigestWholeGame(g)});
}

TReplay TGameRecorder::Finish(const TGame& g, TGameEnding ending, const std::string& playerName) {
  Seal(g);
  Active = false;
  Replay.Ending = ending;
  Replay.FinalScore = g.FinalScore();
  Replay.PlayerName = playerName;
  Replay.Frames = Frames.Take();
  Replay.Checks = Checks.Take();
  TReplay out = std::move(Replay);
  Replay = TReplay{};
  return out;
}

TReplayPlayer::TReplayPlayer(const TGameComponents& components, const TGamePaths& paths, TReplay replay)
    : Tape(std::move(replay)) {
  TGameComponents c = components;
  c.dxi = &Input;
  Play = std::make_unique<TGame>(c, paths);
  if (!c.dxs) Play->SoundOn = false;
  if (Tape.Version != kReplayVersionGame) {
    Why = "this replay is a test run of one level, not a recorded game";
    return;
  }
  if (Tape.GameVersion != GameVersion()) {
    Why = "this replay was recorded by version " + Tape.GameVersion + " of the game; this is version " + GameVersion();
    return;
  }
  if (Tape.Levels.empty() || Tape.Frames.empty()) {
    Why = "this replay holds no play";
    return;
  }
  for (const TReplayLevel& l : Tape.Levels) {
    const std::string path = Play->LevelFileName(l.Number);
    uint64_t hash = 0, size = 0;
    try {
      HashFile(path, hash, size);
    } catch (const TDataError&) {
    }
    if (hash != l.Hash || size != l.Size || !Play->LevelExists(l.Number)) {
      Why = "this replay was recorded on other levels (level " + std::to_string(l.Number) + " is not the one here, " +
            path + ")";
      return;
    }
  }
  try {
    Play->NewGame();
    if (Tape.FromContinue) Play->ApplyContinue(Tape.Continue);
  } catch (const TDataError& e) {
    Why = e.what();
    return;
  }
  if (Play->LevelNo != Tape.Levels.front().Number) Why = "the replay's first level is not where its game begins";
}

TReplayPlayer::~TReplayPlayer() = default;

void TReplayPlayer::Fail(const std::string& why) {
  if (Failure.empty()) Failure = why;
}

bool TReplayPlayer::Step(bool render) {
  if (!Why.empty() || Failed() || AtEnd()) return false;
  TGame& g = *Play;
  if (NextLevel < Tape.Levels.size() && Tape.Levels[NextLevel].FirstFrame == Next) {
    // The next level begins as the summary's Enter begins it.
    const int32_t n = Tape.Levels[NextLevel].Number;
    if (NextLevel > 0) {
      if (!g.LevelDone || n != g.LevelNo + 1) {
        Fail("level " + std::to_string(n) + " begins at frame " + std::to_string(Next) +
             ", but the game there has not finished level " + std::to_string(n - 1));
        return false;
      }
      try {
        g.LoadLevel(n);
      } catch (const TDataError& e) {
        Fail(e.what());
        return false;
      }
    }
    ++NextLevel;
  }
  if (g.Lives < 0) {
    Fail("the replay goes on after the game was over (frame " + std::to_string(Next) + ")");
    return false;
  }
  const TReplayFrame& f = Tape.Frames[static_cast<size_t>(Next)];
  for (int b = 0; b < kReplayKeyCount; ++b) Input.SetKey(ReplayKeyVk(b), (f.Keys >> b) & 1u);
  Input.Update();
  g.Think(f.Lag);
  // Render changes nothing: a check without a screen animates only.
  if (render)
    g.Draw();
  else
    g.Animate();
  LagSum += f.Lag;
  if (NextCheck < Tape.Checks.size() && Tape.Checks[NextCheck].Frame == Next) {
    const TStateDigest got = DigestWholeGame(g);
    const TStateDigest& want = Tape.Checks[NextCheck].Digest;
    if (got != want) {
      std::string parts;
      for (int p = 0; p < spCount; ++p)
        if (got.Parts[static_cast<size_t>(p)] != want.Parts[static_cast<size_t>(p)])
          parts += std::string(parts.empty() ? "" : ", ") + StatePartName(p);
      const int64_t from = NextCheck == 0 ? 0 : Tape.Checks[NextCheck - 1].Frame + 1;
      Fail("the game differs from the recording after frame " + std::to_string(Next) + " (first differing frame " +
           std::to_string(from) + "-" + std::to_string(Next) + "; " + (parts.empty() ? "whole digest" : parts) + ")");
    }
    ++NextCheck;
  }
  ++Next;
  if (AtEnd()) CheckResult();
  return true;
}

void TReplayPlayer::CheckResult() {
  TGame& g = *Play;
  // As the main window: game over is seen one frame after the last life went, and the
  // level's counts go into the totals then; an abandoned game banks nothing more.
  const bool over = g.Lives < 0;
  const bool victory = g.LevelDone && !over && !g.LevelExists(g.LevelNo + 1);
  if (Tape.Ending == TGameEnding::GameOver && over) g.BankLevel();
  if ((Tape.Ending == TGameEnding::GameOver && !over) || (Tape.Ending == TGameEnding::Victory && !victory))
    Fail(std::string("the replay says the game ended by ") + GameEndingName(Tape.Ending) +
         ", but its input does not end so");
  else if (g.FinalScore() != Tape.FinalScore)
    Fail("the replay says the final score is " + std::to_string(Tape.FinalScore) + ", but its input gives " +
         std::to_string(g.FinalScore()));
}

TReplayCheckResult CheckGameReplay(const TReplay& replay, const TGameComponents& components, const TGamePaths& paths) {
  TReplayCheckResult result;
  TReplayPlayer player(components, paths, replay);
  if (!player.Problem().empty()) {
    result.Message = player.Problem();
    return result;
  }
  while (player.Step(false)) {
  }
  result.FramesRun = player.FramesRun();
  result.FinalScore = player.Game().FinalScore();
  if (player.Failed()) {
    result.Message = player.FailureMessage();
    return result;
  }
  result.Ok = true;
  result.Message = "ok: " + std::to_string(player.FrameCount()) + " frames over " +
                   std::to_string(replay.Levels.size()) + " level(s), " + std::to_string(replay.Checks.size()) +
                   " checkpoints, " + GameEndingName(replay.Ending) + " with " + std::to_string(result.FinalScore);
  return result;
}

}  // namespace zv
