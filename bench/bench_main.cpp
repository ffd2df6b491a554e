// The benchmark driver: runs the Google Benchmark cases, then the process timings
// (start-up, the runner's throughput), and prints every ratio against its floor as
// "RATIO name value" lines that scripts/bench.sh gathers over several runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ratios.h"

namespace zv::bench {

std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> s;
  return s;
}
std::map<std::string, std::string>& Notes() {
  static std::map<std::string, std::string> n;
  return n;
}

void RunProcessTimings();  // process_bench.cpp
void NoteReplaySizes();    // replay_bench.cpp

namespace {

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
        Seconds()[r.run_name.function_name] = r.real_accumulated_time / static_cast<double>(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
};

double Get(const std::string& name) {
  const auto it = Seconds().find(name);
  return it == Seconds().end() ? -1.0 : it->second;
}

void Ratio(const char* label, double num, double den, const char* target) {
  if (num <= 0 || den <= 0) return;
  std::printf("RATIO %-28s %8.2f   (target %s)\n", label, num / den, target);
}

}  // namespace
}  // namespace zv::bench

int main(int argc, char** argv) {
  using namespace zv::bench;
  bool processes = true;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-process") == 0) {
      processes = false;
      continue;
    }
    args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (processes) RunProcessTimings();
  NoteReplaySizes();

  const double floor = Get("frame_vs_floor/memset");
  std::printf("\n");
  Ratio("frame_vs_floor.think_draw", Get("frame_vs_floor/think_draw"), floor, "<= 30, aim 15");
  Ratio("frame_vs_floor.draw", Get("frame_vs_floor/draw"), floor, "<= 25");
  Ratio("frame_vs_floor.think", Get("frame_vs_floor/think"), floor, "<= 5");
  // The editor's drawing against play's drawing of the same busy screen.
  const double playDraw = Get("frame_vs_floor/draw");
  Ratio("editor_vs_play.screen", Get("editor_vs_play/screen"), playDraw, "<= 1.5");
  Ratio("editor_vs_play.overview", Get("editor_vs_play/overview"), playDraw, "<= 1");
  Ratio("editor_vs_play.overview_changed", Get("editor_vs_play/overview_changed"), playDraw, "-");
  Ratio("replay_vs_frame.record", Get("replay_vs_frame/record"), Get("frame_vs_floor/think_draw"), "< 0.01");
  if (Get("replay_vs_frame/record") > 0 && Get("frame_vs_floor/think_draw") > 0) {
    char pct[64];
    std::snprintf(pct, sizeof pct, "%.3f %% of the busy frame (goal < 1 %%)",
                  100.0 * Get("replay_vs_frame/record") / Get("frame_vs_floor/think_draw"));
    Notes()["replay_vs_frame.record"] = pct;
  }
  Ratio("present_vs_draw", Get("present_vs_draw/present"), Get("frame_vs_floor/draw"), "<= 1");
  Ratio("present_vs_draw.upload", Get("present_vs_draw/upload"), Get("frame_vs_floor/draw"), "-");
  Ratio("fit.one_pass_vs_two_steps", Get("fit/one_pass"), Get("fit/two_steps"), "< 1");
  const double load = Get("load_vs_inflate/load_level"), pack = Get("load_vs_inflate/pack_decode");
  if (load > 0 && pack > 0)
    Ratio("load_vs_inflate", load - pack, Get("load_vs_inflate/inflate_level"), "<= 1.5 (pack apart)");
  Ratio("load_vs_inflate.pack", pack, Get("load_vs_inflate/inflate_pack"), "-");
  Ratio("load_vs_inflate.whole", load, Get("load_vs_inflate/inflate_level") + Get("load_vs_inflate/inflate_pack"), "-");
  for (const auto& [name, value] : Notes()) std::printf("FIGURE %-27s %s\n", name.c_str(), value.c_str());
  std::fflush(stdout);
  return 0;
}
