// The high-score file "scores.sav". A table that reads must write back to the same bytes.
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "menu/score.h"
#include "platform/errors.h"
#include "platform/zstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::array<zv::TScoreEntry, 10> table{};
  try {
    table = zv::ParseScoreTable(zv::fuzz::Bytes(data, size), "scores.sav");
  } catch (const zv::TDataError&) {
    return 0;
  }
  for (const zv::TScoreEntry& e : table)
    if (e.NameLength > 40 || e.NameText().size() != e.NameLength) __builtin_trap();
  std::vector<uint8_t> raw(sizeof table);
  std::memcpy(raw.data(), table.data(), raw.size());
  const auto again = zv::ParseScoreTable(zv::Deflate(raw, 9), "again");
  if (std::memcmp(again.data(), table.data(), sizeof table) != 0) __builtin_trap();
  return 0;
}
