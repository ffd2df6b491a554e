// load_vs_inflate: LoadLevel of a shipped level (file, checks, grid, monsters,
// background pack, gates, keys, first screen) against a bare zlib inflate of the same
// file from memory into a buffer made beforehand; the picture pack's decode is timed
// apart, against the bare inflate of the pack file.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "game_fixture.h"
#include "platform/files.h"
#include "platform/pack.h"
#include "ratios.h"

namespace zv::bench {
namespace {

constexpr int kLevel = 1;
const std::string kData = ZELVORN_BENCH_DATA_DIR;

// The inflated size of a whole zlib stream.
size_t InflatedSize(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> out(64u << 20);
  uLongf n = out.size();
  if (uncompress(out.data(), &n, file.data(), file.size()) != Z_OK) return 0;
  return n;
}

void BareInflate(benchmark::State& state, const std::string& name) {
  const std::vector<uint8_t> file = ReadWholeFile(kData + name, 64u << 20);
  const size_t size = InflatedSize(file);
  std::vector<uint8_t> out(size);
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    uLongf n = out.size();
    if (uncompress(out.data(), &n, file.data(), file.size()) != Z_OK) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
    state.SetIterationTime(ThreadSeconds() - t0);
  }
  state.SetLabel(name + ": " + std::to_string(file.size()) + " -> " + std::to_string(size) + " bytes");
}
BENCHMARK_CAPTURE(BareInflate, level, std::string("L01.lvl"))->Name("load_vs_inflate/inflate_level")->UseManualTime()->MinTime(0.5);
BENCHMARK_CAPTURE(BareInflate, pack, std::string("B01.gp"))->Name("load_vs_inflate/inflate_pack")->UseManualTime()->MinTime(0.5);

void BM_LoadLevel(benchmark::State& state) {
  test::TGameFixture g;
  g.dxd.Surface.SetDrawLog(nullptr);
  g.Game->DataDir = kData;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    g.Game->LoadLevel(kLevel);
    benchmark::DoNotOptimize(g.Game->KeysLeft);
    state.SetIterationTime(ThreadSeconds() - t0);
  }
  if (g.Game->LevelNo != kLevel) state.SkipWithError("level 1 did not load");
}
BENCHMARK(BM_LoadLevel)->Name("load_vs_inflate/load_level")->UseManualTime()->MinTime(0.5);

void BM_PackDecode(benchmark::State& state) {
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    std::vector<TImageItem> items = ReadPackFile(kData + "B01.gp");
    benchmark::DoNotOptimize(items.data());
    state.SetIterationTime(ThreadSeconds() - t0);
  }
}
BENCHMARK(BM_PackDecode)->Name("load_vs_inflate/pack_decode")->UseManualTime()->MinTime(0.5);

}  // namespace
}  // namespace zv::bench
