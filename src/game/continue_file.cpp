#include "game/continue_file.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/zstream.h"

namespace zv {

namespace {
void PutI32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}
int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
}  // namespace

uint64_t ContinueFileStamp(std::span<const uint8_t> bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  return h < 2 ? h + 2 : h;  // 0 and 1 have their own meanings
}

uint64_t ContinueFileStamp(const std::string& path) {
  if (!FileExists(path)) return 0;
  try {
    return ContinueFileStamp(ReadWholeFile(path, kMaxContinueFileBytes));
  } catch (const TDataError&) {
    return 1;
  }
}

std::vector<uint8_t> ContinueFileBytes(const TContinueData& d) {
  uint8_t raw[kContinueLong];
  raw[0] = d.BombPower;
  raw[1] = static_cast<uint8_t>(static_cast<uint16_t>(d.ShotRange));
  raw[2] = static_cast<uint8_t>(static_cast<uint16_t>(d.ShotRange) >> 8);
  raw[3] = static_cast<uint8_t>(d.Lives);
  raw[4] = static_cast<uint8_t>(d.TotalEaten);
  raw[5] = static_cast<uint8_t>(d.TotalSpent);
  raw[6] = static_cast<uint8_t>(d.TotalKills);
  PutI32(raw + 7, d.LevelNo);
  PutI32(raw + 11, d.TotalEaten);
  PutI32(raw + 15, d.TotalSpent);
  PutI32(raw + 19, d.TotalKills);
  return Deflate(raw, 9);
}

TContinueData ParseContinueFile(std::span<const uint8_t> file, const std::string& fileName) {
  if (file.size() > kMaxContinueFileBytes) throw TDataError(fileName, "the file is longer than allowed");
  const std::vector<uint8_t> raw = Inflate(file, kContinueLong, fileName);
  if (raw.size() != kContinueShort && raw.size() != kContinueLong)
    throw TDataError(fileName, "the continue file holds " + std::to_string(raw.size()) + " bytes; 11 or 23 expected");
  TContinueData d;
  d.BombPower = raw[0];
  d.ShotRange = static_cast<int16_t>(raw[1] | (raw[2] << 8));
  d.Lives = static_cast<int8_t>(raw[3]);
  d.LevelNo = GetI32(raw.data() + 7);
  if (raw.size() == kContinueLong) {
    d.TotalEaten = GetI32(raw.data() + 11);
    d.TotalSpent = GetI32(raw.data() + 15);
    d.TotalKills = GetI32(raw.data() + 19);
  } else {
    d.TotalEaten = raw[4];
    d.TotalSpent = raw[5];
    d.TotalKills = raw[6];
  }
  auto range = [&](const char* field, int64_t v, int64_t lo, int64_t hi) {
    if (v < lo || v > hi)
      throw TDataError(fileName, std::string(field) + " " + std::to_string(v) + " is out of range (" +
                                     std::to_string(lo) + "-" + std::to_string(hi) + ")");
  };
  range("the level number", d.LevelNo, 1, kMaxLevelNumber);
  range("the number of lives", d.Lives, 0, INT8_MAX);
  range("the bomb power", d.BombPower, 1, kMaxContinueBombPower);
  range("the shot range", d.ShotRange, 1, INT16_MAX);
  range("the dots eaten", d.TotalEaten, 0, kMaxContinueTotal);
  range("the dots spent", d.TotalSpent, 0, kMaxContinueTotal);
  range("the monsters killed", d.TotalKills, 0, kMaxContinueTotal);
  return d;
}

}  // namespace zv
