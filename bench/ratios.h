#pragma once
// Seconds per iteration of every benchmark run so far, by name, and the extra
// figures (process timings) that are measured outside Google Benchmark.
#include <time.h>

#include <map>
#include <string>

namespace zv::bench {

std::map<std::string, double>& Seconds();  // benchmark name -> seconds per iteration
// Lines printed after the ratios ("name value"), e.g. start-up statistics.
std::map<std::string, std::string>& Notes();

// This thread's CPU time in seconds. Every ratio is taken on CPU time, not the wall
// clock: the machine is shared, and time spent preempted is no cost of the game's.
inline double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace zv::bench
