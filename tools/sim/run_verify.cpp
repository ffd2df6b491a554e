#include <iostream>

#include "sim/replay.h"
#include "sim/runs.h"

namespace zv::sim {

int RunVerify(const TCommandLine& cl) {
  const TReplay replay = ReadReplayFile(cl.VerifyFile);
  const TSimOptions options = FolderOptions(cl);
  const TVerifyResult result = VerifyReplay(replay, options);
  (result.Ok ? std::cout : std::cerr) << cl.VerifyFile << ": " << result.Message << "\n";
  return result.Ok ? 0 : kExitReplayDiffers;
}

}  // namespace zv::sim
