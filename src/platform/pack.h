#pragma once
// Picture packs (DATA/*.gp): an ordered collection of picture items in one zlib
// stream. The layout is written down in docs/formats.md.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/image_list.h"

namespace zv {

// Largest picture side and total pixel count a pack may declare; checked before
// anything is allocated.
constexpr int32_t kPackMaxSide = 4096;
constexpr uint64_t kPackMaxPixels = uint64_t{16} * 1024 * 1024;
constexpr uint32_t kPackMaxItems = 256;

// What a pack read may declare. The game's packs are read with the limits above; the
// fuzz target reads with much smaller ones, so that no input inflates to megabytes and
// every check is reached in a few microseconds.
struct TPackLimits {
  uint32_t MaxItems = kPackMaxItems;
  int32_t MaxSide = kPackMaxSide;
  uint64_t MaxPixels = kPackMaxPixels;
};

std::vector<uint8_t> WritePack(const std::vector<TImageItem>& items);
// Parses the compressed bytes of a pack; every field is validated. `fileName` names the
// file in errors (TDataError).
std::vector<TImageItem> ReadPack(std::span<const uint8_t> file, const std::string& fileName,
                                 const TPackLimits& limits = {});
std::vector<TImageItem> ReadPackFile(const std::string& path);

}  // namespace zv
