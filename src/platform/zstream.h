#pragma once
// Whole-stream zlib (RFC 1950) helpers. Inflate verifies the stream end and the
// checksum and refuses trailing bytes and output beyond `maxOut`.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zv {

// Throws TDataError naming `fileName` when the data is not one complete, intact zlib
// stream or inflates to more than maxOut bytes. `sizeHint`, the size expected, saves
// growing the result on the way.
std::vector<uint8_t> Inflate(std::span<const uint8_t> in, size_t maxOut, const std::string& fileName,
                             size_t sizeHint = 0);
// The same into `out`, whose storage is reused (its old content is lost, also on error).
void InflateInto(std::span<const uint8_t> in, size_t maxOut, const std::string& fileName, size_t sizeHint,
                 std::vector<uint8_t>& out);
// Inflates only as much as is needed for the first `want` bytes (or fewer at the end
// of the stream); no checksum is verified. Used for cheap peeks such as a level's number.
std::vector<uint8_t> InflatePrefix(std::span<const uint8_t> in, size_t want);
std::vector<uint8_t> Deflate(std::span<const uint8_t> in, int level);
// A raw deflate stream (RFC 1951, as a zip archive holds its files) that must inflate
// to exactly `size` bytes and end there. Throws TDataError naming `fileName`.
std::vector<uint8_t> InflateRaw(std::span<const uint8_t> in, size_t size, const std::string& fileName);
// CRC-32 (the one of zip and PNG) of the bytes.
uint32_t Crc32(std::span<const uint8_t> data);
// The CRC-32 of bytes that follow those whose CRC-32 is `crc` (0 before the first).
uint32_t Crc32(uint32_t crc, std::span<const uint8_t> data);
// Whether the bytes begin with a valid zlib stream header (deflate, a checksummed
// header), the first thing Inflate checks.
bool LooksLikeZlib(std::span<const uint8_t> data);

}  // namespace zv
