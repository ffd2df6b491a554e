// Think + draw of the busy frame, as a plain program: the same code runs natively and
// as WebAssembly under node, and scripts/web-bench.sh sets the two side by side in one
// run. Prints the median microseconds per frame over several rounds, in the process's
// CPU time (the machine is shared: wall time would count other jobs' turns) and, for
// comparison, the wall clock.
//   zelvorn-busy-frame DATA_DIR [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "busy_scene.h"

#if defined(__EMSCRIPTEN__)
extern "C" double zv_bench_cpu_us();  // bench/busy_frame_cpu.js: node's process.cpuUsage()
static double CpuMicros() { return zv_bench_cpu_us(); }
#else
static double CpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}
#endif

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  constexpr int kFrames = 40;  // per round, from the same busy state
  zv::test::TBusyScene scene(argv[1]);
  std::vector<double> cpu, wall;
  for (int r = 0; r < rounds; ++r) {
    scene.Restart();
    const double c0 = CpuMicros();
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) scene.Step();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - t0;
    cpu.push_back((CpuMicros() - c0) / kFrames);
    wall.push_back(spent.count() / kFrames);
  }
  std::sort(cpu.begin(), cpu.end());
  std::sort(wall.begin(), wall.end());
  std::printf("busy frame think+draw: median %.1f us, best %.1f us CPU; wall clock median %.1f us; over %d rounds of %d frames\n",
              cpu[cpu.size() / 2], cpu.front(), wall[wall.size() / 2], rounds, kFrames);
  return 0;
}
