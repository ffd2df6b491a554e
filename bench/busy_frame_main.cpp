// Think + draw of the busy frame, as a plain program: the same code runs natively and
// as WebAssembly under node, and scripts/web-bench.sh sets the two side by side in one
// run. Prints the median microseconds per frame over several rounds.
//   zelvorn-busy-frame DATA_DIR [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "busy_scene.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  constexpr int kFrames = 40;  // per round, from the same busy state
  zv::test::TBusyScene scene(argv[1]);
  std::vector<double> perFrame;
  for (int r = 0; r < rounds; ++r) {
    scene.Restart();
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) scene.Step();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - t0;
    perFrame.push_back(spent.count() / kFrames);
  }
  std::sort(perFrame.begin(), perFrame.end());
  std::printf("busy frame think+draw: median %.1f us, best %.1f us over %d rounds of %d frames\n",
              perFrame[perFrame.size() / 2], perFrame.front(), rounds, kFrames);
  return 0;
}
