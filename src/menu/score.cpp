#include "menu/score.h"

#include <cstring>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/zstream.h"

namespace zv {

namespace {
constexpr size_t kTableBytes = sizeof(TScoreEntry) * 10;  // 480
static_assert(kTableBytes == 480);
// A genuine file is a few hundred bytes; anything much larger is not ours.
constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr uint8_t kMaxName = 40;
}  // namespace

TScore::TScore(std::string fileName) : Path(std::move(fileName)) { SetDefaults(); }

void TScore::SetDefaults() {
  for (TScoreEntry& e : Entries) {
    e = TScoreEntry{};
    e.NameLength = 35;
    std::memset(e.Name, '.', 35);
    e.Score = 0;
  }
}

std::string TScore::Load() {
  if (!FileExists(Path)) return {};
  std::string fault;
  std::array<TScoreEntry, 10> table{};
  try {
    const std::vector<uint8_t> file = ReadWholeFile(Path, kMaxFileBytes);
    const std::vector<uint8_t> raw = Inflate(file, kTableBytes, Path);
    if (raw.size() != kTableBytes) throw TDataError(Path, "the table is cut short");
    std::memcpy(table.data(), raw.data(), kTableBytes);
    for (const TScoreEntry& e : table)
      if (e.NameLength > kMaxName) throw TDataError(Path, "a name is longer than 40 characters");
  } catch (const TDataError& e) {
    fault = e.what();
  }
  if (fault.empty()) {
    Entries = table;  // committed only once the whole file was read and checked
    return {};
  }
  // The damaged file is kept for the player to look at; the game goes on with a fresh table.
  SetDefaults();
  const std::string aside = MoveAside(Path);
  return fault + ". The high-score table starts afresh" +
         (aside.empty() ? std::string("; the damaged file could not be moved aside.")
                        : "; the damaged file was kept as " + aside + ".");
}

void TScore::Save() const {
  std::vector<uint8_t> raw(kTableBytes);
  std::memcpy(raw.data(), Entries.data(), kTableBytes);
  WriteFileAtomic(Path, Deflate(raw, 9));
}

void TScore::Insert(const std::string& name, int32_t score) {
  int i = 0;
  while (i < 10 && !(Entries[static_cast<size_t>(i)].Score < score)) ++i;
  if (i == 10) return;  // does not rank; equal scores stay ahead of the new one
  for (int j = 9; j > i; --j) Entries[static_cast<size_t>(j)] = Entries[static_cast<size_t>(j - 1)];
  TScoreEntry& e = Entries[static_cast<size_t>(i)];
  const size_t n = name.size() < kMaxName ? name.size() : kMaxName;
  // Only the length and the first n characters change; the bytes after them keep what
  // the record held (readers go by the length).
  e.NameLength = static_cast<uint8_t>(n);
  std::memcpy(e.Name, name.data(), n);
  e.Score = score;
}

}  // namespace zv
