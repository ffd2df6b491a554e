#pragma once
// The table of the ten best final scores, kept in "scores.sav".
#include <array>
#include <cstdint>
#include <string>

namespace zv {

#pragma pack(push, 1)
struct TScoreEntry {
  uint8_t NameLength = 0;
  char Name[40] = {};
  uint8_t Padding[3] = {};
  int32_t Score = 0;
  std::string NameText() const { return std::string(Name, NameLength > 40 ? 40 : NameLength); }
};
#pragma pack(pop)
static_assert(sizeof(TScoreEntry) == 48);

class TScore {
 public:
  explicit TScore(std::string fileName);
  std::array<TScoreEntry, 10> Entries{};
  const std::string& FileName() const { return Path; }

  void SetDefaults();
  // Reads the file when it exists. A damaged file is moved aside, the defaults stay,
  // and the returned message (empty when all went well) tells the player once.
  std::string Load();
  // Writes atomically; throws TWriteError and keeps the table in memory.
  void Save() const;
  // `name` is in the 8-bit character set (Windows-1252).
  void Insert(const std::string& name, int32_t score);

 private:
  std::string Path;
};

}  // namespace zv
