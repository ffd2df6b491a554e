// replay_vs_frame: what recording a game costs a play frame (the input and lag kept,
// a state digest every 128 frames, averaged over a stretch of 128) against the busy
// frame's own think and draw; and the size of a recorded game per minute of play,
// compressed as it travels (a figure, not a ratio).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "busy_scene.h"
#include "ratios.h"
#include "platform/zstream.h"
#include "replay/format.h"
#include "replay/player.h"

namespace zv::bench {
namespace {

constexpr int kStretch = static_cast<int>(kGameCheckInterval);

void BM_RecordFrame(benchmark::State& state) {
  static test::TBusyScene scene(ZELVORN_BENCH_DATA_DIR);
  TGame& game = *scene.Game;
  TGameRecorder recorder;
  for (auto _ : state) {
    // A fresh game's first frame begins its level (the mark the load took, kept once
    // per level), so outside the measured frames.
    recorder.Begin(game, false);
    recorder.Frame(game, scene.dxi, 1);
    const double t0 = ThreadSeconds();
    for (int f = 1; f <= kStretch; ++f) recorder.Frame(game, scene.dxi, 1);
    state.SetIterationTime((ThreadSeconds() - t0) / kStretch);
    benchmark::DoNotOptimize(recorder.FrameCount());
  }
}
BENCHMARK(BM_RecordFrame)->Name("replay_vs_frame/record")->UseManualTime()->Iterations(400);

}  // namespace

// The shipped demo and, when given, a longer recorded game: compressed bytes per minute.
void NoteReplaySizes() {
  for (const char* name : {"demo.replay"}) {
    try {
      const TReplay r = ReadReplayFile(std::string(ZELVORN_BENCH_DATA_DIR) + name);
      const std::string text = WriteReplay(r);
      const std::vector<uint8_t> packed =
          Deflate(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 9);
      int64_t lag = 0;
      for (const TReplayFrame& f : r.Frames) lag += f.Lag;
      const double minutes = static_cast<double>(lag) * 0.033 / 60.0;
      char buf[160];
      std::snprintf(buf, sizeof buf, "%.0f bytes a minute compressed (%zu bytes, %.1f min of play; goal <= 2048)",
                    static_cast<double>(packed.size()) / minutes, packed.size(), minutes);
      Notes()[std::string("replay_size.") + name] = buf;
    } catch (const std::exception& e) {
      Notes()[std::string("replay_size.") + name] = e.what();
    }
  }
}

}  // namespace zv::bench
