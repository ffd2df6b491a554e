// Process timings that Google Benchmark cannot take: start-up of zelvorn-sim to its
// first drawn intro frame against /bin/true, and the runner's frames per second on a
// shipped level with random input, with drawing and without (the image lists emptied,
// so every pass runs and every counter advances but no pixel is written).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "ratios.h"
#include "sim/script.h"
#include "sim/simulator.h"

extern char** environ;

namespace zv::bench {
namespace {

using TClock = std::chrono::steady_clock;

// Seconds from spawning the program to its end, output discarded; `cpu` receives the
// child's user and system CPU time, which machine load does not inflate.
double RunOnce(const std::vector<std::string>& argv, double* cpu = nullptr) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto t0 = TClock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  const double s = std::chrono::duration<double>(TClock::now() - t0).count();
  if (cpu)
    *cpu = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

struct TStats {
  double Min = 0, Median = 0, Max = 0;
};
TStats Stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return {};
  return {v.front(), v[v.size() / 2], v.back()};
}
std::string Ms(const TStats& s) {
  char b[96];
  std::snprintf(b, sizeof b, "%.1f ms (min %.1f, max %.1f)", s.Median * 1e3, s.Min * 1e3, s.Max * 1e3);
  return b;
}

// Random play input: runs of 4-30 frames holding a random mix of the direction,
// fire, bomb and hold keys; never a key that leaves play (Esc, F-keys).
std::string RandomScript(int64_t frames, uint32_t seed) {
  static const char* kKeys[] = {"Up", "Down", "Left", "Right", "Space", "Alt", "Ctrl"};
  std::string text;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
  };
  for (int64_t f = 0; f < frames;) {
    const int64_t len = 4 + next(27);
    std::string keys;
    keys += kKeys[next(4)];  // always walking somewhere
    for (int k = 4; k < 7; ++k)
      if (next(3) == 0) keys += std::string("+") + kKeys[k];
    text += std::to_string(f) + "-" + std::to_string(std::min(frames, f + len) - 1) + " " + keys + "\n";
    f += len;
  }
  return text;
}

void InProcessThroughput(const std::string& script, int64_t frames) {
  for (bool draw : {true, false}) {
    test::TTempDir home;
    sim::TSimOptions o;
    o.DataDir = ZELVORN_BENCH_DATA_DIR;
    o.HomeDir = home.Path();
    o.PlayLevel = 1;
    o.Script = sim::ParseInputScript(script).Script;
    sim::TSimulator s(o);
    if (!draw)
      for (TImageList* il : {&s.Main().ilS, &s.Main().ilP, &s.Main().ilB, &s.Main().ilD, &s.Main().ilM, &s.Main().ilM1})
        il->Clear();
    int64_t play = 0;
    const auto t0 = TClock::now();
    for (int64_t f = 0; f < frames; ++f) {
      s.RunFrame();
      play += s.Main().Mode() == TAppMode::Play;
    }
    const double sec = std::chrono::duration<double>(TClock::now() - t0).count();
    char b[128];
    std::snprintf(b, sizeof b, "%.0f frames/s (%lld of %lld frames in play)", frames / sec,
                  static_cast<long long>(play), static_cast<long long>(frames));
    Notes()[draw ? "sim_throughput.draw" : "sim_throughput.no_draw"] = b;
  }
}

}  // namespace

void RunProcessTimings() {
  constexpr int64_t kFrames = 3000;
  const std::string script = RandomScript(kFrames, 20240601u);
  InProcessThroughput(script, kFrames);
#ifdef ZELVORN_SIM_PATH
  const std::string sim = ZELVORN_SIM_PATH;
  test::TTempDir home;
  const std::string scriptFile = home / "random.txt";
  std::ofstream(scriptFile) << script;

  // Start-up: interleaved so that all see the same machine load. CPU time (user +
  // system of the child) is the measure; the wall clock of a shared machine is mostly
  // its queue.
  std::vector<double> simTimes, trueTimes, simCpu, trueCpu, gameTimes, gameCpu, soundCpu, linkCpu, sdlOnlyCpu,
      versionCpu;
#ifdef ZELVORN_GAME_PATH
  // The game as a player starts it (DATA checked against the build's sums), on SDL's
  // dummy drivers, to its first presented frame and out; and to its second frame, the
  // whole start with the sound device opened (which follows the first frame).
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
#endif
  for (int i = 0; i < 25; ++i) {
    double cpu = 0;
    trueTimes.push_back(RunOnce({"/bin/true"}, &cpu));
    trueCpu.push_back(cpu);
    simTimes.push_back(RunOnce({sim, "--frames", "1", "--home", home.Path()}, &cpu));
    simCpu.push_back(cpu);
#ifdef ZELVORN_GAME_PATH
    gameTimes.push_back(RunOnce({ZELVORN_GAME_PATH, "--windowed", "--frames", "1"}, &cpu));
    gameCpu.push_back(cpu);
    RunOnce({ZELVORN_GAME_PATH, "--windowed", "--frames", "2"}, &cpu);
    soundCpu.push_back(cpu);
    // What loading the game's libraries costs before any of its own work: the game
    // answering --version, and a program that only links SDL and SDL2_mixer.
    RunOnce({ZELVORN_GAME_PATH, "--version"}, &cpu);
    versionCpu.push_back(cpu);
#endif
#ifdef ZELVORN_SDL_LINKED_PATH
    RunOnce({ZELVORN_SDL_LINKED_PATH}, &cpu);
    linkCpu.push_back(cpu);
    RunOnce({ZELVORN_SDL_ONLY_PATH}, &cpu);
    sdlOnlyCpu.push_back(cpu);
#endif
  }
  const TStats st = Stats(simTimes), tt = Stats(trueTimes), sc = Stats(simCpu), tc = Stats(trueCpu);
  Notes()["startup.sim_frames_1"] = Ms(st);
  Notes()["startup.bin_true"] = Ms(tt);
  Notes()["startup.sim_frames_1_cpu"] = Ms(sc);
  Notes()["startup.bin_true_cpu"] = Ms(tc);
  char b[128];
  std::snprintf(b, sizeof b, "%.1f ms", (st.Median - tt.Median) * 1e3);
  Notes()["startup.above_true"] = b;
  std::snprintf(b, sizeof b, "%.1f ms   (target < 40)", (sc.Median - tc.Median) * 1e3);
  Notes()["startup.above_true_cpu"] = b;
  if (!gameTimes.empty()) {
    const TStats gt = Stats(gameTimes), gc = Stats(gameCpu), vc = Stats(versionCpu);
    Notes()["startup.game_frames_1"] = Ms(gt);
    Notes()["startup.game_frames_1_cpu"] = Ms(gc);
    std::snprintf(b, sizeof b, "%.1f ms", (gt.Median - tt.Median) * 1e3);
    Notes()["startup.game_above_true"] = b;
    std::snprintf(b, sizeof b, "%.1f ms   (target < 40)", (gc.Median - tc.Median) * 1e3);
    Notes()["startup.game_above_true_cpu"] = b;
    std::snprintf(b, sizeof b, "%.1f ms", (Stats(soundCpu).Median - tc.Median) * 1e3);
    Notes()["startup.game_sound_open_above_true_cpu"] = b;
    std::snprintf(b, sizeof b, "%.1f ms", (vc.Median - tc.Median) * 1e3);
    Notes()["startup.game_version_above_true_cpu"] = b;
  }
  if (!linkCpu.empty()) {
    std::snprintf(b, sizeof b, "%.1f ms", (Stats(linkCpu).Median - tc.Median) * 1e3);
    Notes()["startup.sdl_linked_above_true_cpu"] = b;
    std::snprintf(b, sizeof b, "%.1f ms", (Stats(sdlOnlyCpu).Median - tc.Median) * 1e3);
    Notes()["startup.sdl_only_above_true_cpu"] = b;
  }

  // The tool itself: many frames against one, the difference is the frames' cost.
  std::vector<double> one, many;
  for (int i = 0; i < 3; ++i) {
    one.push_back(RunOnce({sim, "--play", "1", "--frames", "1", "--home", home.Path()}));
    many.push_back(RunOnce({sim, "--play", "1", "--frames", std::to_string(kFrames + 1), "--input", scriptFile,
                            "--home", home.Path()}));
  }
  const double framesSec = Stats(many).Median - Stats(one).Median;
  std::snprintf(b, sizeof b, "%.0f frames/s", framesSec > 0 ? kFrames / framesSec : 0.0);
  Notes()["sim_throughput.process_draw"] = b;
#endif
}

}  // namespace zv::bench
