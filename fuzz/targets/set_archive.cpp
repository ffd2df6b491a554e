// A level set's zip archive as a player uploads or drops it: the zip's directory and
// entries, stored or deflated files, and every level inside through the game's reader.
// What is taken is only set.txt and levels named as the game names them, under a folder
// name that cannot leave the sets' folder.
#include <string>

#include "fuzz_target.h"
#include "game/game.h"
#include "game/set_archive.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const zv::TSetArchive set = zv::ReadSetArchive(zv::fuzz::Bytes(data, size), "set.zip");
    const std::string& folder = set.Folder;
    if (folder.empty() || folder[0] == '.' || folder.find('/') != std::string::npos ||
        folder.find('\\') != std::string::npos)
      __builtin_trap();
    if (set.Levels() == 0 || set.Levels() > zv::kMaxSetLevels) __builtin_trap();
    for (const auto& [name, bytes] : set.Files)
      if (name != "set.txt" && name.find('/') != std::string::npos) __builtin_trap();
  } catch (const zv::TDataError&) {
  }
  return 0;
}
