#include "platform/zstream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/errors.h"

namespace zv {

namespace {

// The player's words for zlib's data errors: a foreign file, a damaged one, or a
// checksum that does not match.
std::string DataErrorText(const char* msg) {
  const std::string m = msg ? msg : "";
  if (m == "incorrect header check" || m == "unknown compression method" || m == "invalid window size")
    return "not a zlib stream (" + m + ")";
  if (m == "incorrect data check") return "the checksum does not match: the data is damaged";
  return "the compressed data is damaged" + (m.empty() ? std::string() : " (" + m + ")");
}

}  // namespace

std::vector<uint8_t> Inflate(std::span<const uint8_t> in, size_t maxOut, const std::string& fileName,
                             size_t sizeHint) {
  std::vector<uint8_t> out;
  InflateInto(in, maxOut, fileName, sizeHint, out);
  return out;
}

namespace {

// One inflate state per thread, reset for each stream: zlib's state and its 32 KiB
// window are allocated once instead of for every file read.
class TInflater {
 public:
  TInflater() {
    if (inflateInit(&Zs) == Z_OK) Ready = true;
  }
  ~TInflater() {
    if (Ready) inflateEnd(&Zs);
  }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
  // The stream, reset for a new input; nullptr when zlib could not start.
  z_stream* Fresh() {
    if (!Ready || inflateReset(&Zs) != Z_OK) return nullptr;
    return &Zs;
  }

 private:
  z_stream Zs{};
  bool Ready = false;
};

}  // namespace

void InflateInto(std::span<const uint8_t> in, size_t maxOut, const std::string& fileName, size_t sizeHint,
                 std::vector<uint8_t>& out) {
  if (in.empty()) throw TDataError(fileName, "the file is empty");
  if (in.size() > UINT_MAX) throw TDataError(fileName, "the file is too large");
  // Inflated straight into the result, which grows by doubling; one byte of room past
  // maxOut tells an over-long stream from one that fills the limit exactly.
  const size_t limit = maxOut < SIZE_MAX ? maxOut + 1 : maxOut;
  const size_t first = sizeHint ? sizeHint + 1 : std::max<size_t>(in.size() * 4, 4096);
  // Grown only where it is too small: a reused buffer keeps its memory.
  if (out.size() < std::min(limit, first)) out.resize(std::min(limit, first));
  thread_local TInflater inflater;
  z_stream* zs = inflater.Fresh();
  if (!zs) throw TDataError(fileName, "cannot start decompression");
  zs->next_in = const_cast<Bytef*>(in.data());
  zs->avail_in = static_cast<uInt>(in.size());
  size_t pos = 0;
  auto fail = [&](const std::string& why) { throw TDataError(fileName, why); };
  for (;;) {
    const size_t room = std::min<size_t>(out.size() - pos, UINT_MAX);
    zs->next_out = out.data() + pos;
    zs->avail_out = static_cast<uInt>(room);
    const int rc = inflate(zs, Z_NO_FLUSH);
    pos += room - zs->avail_out;
    if (pos > maxOut)
      fail("the decompressed data is longer than allowed (at most " + std::to_string(maxOut) + " bytes)");
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && zs->avail_in == 0 && zs->avail_out != 0) fail("the compressed data is cut short");
    if (rc != Z_OK && rc != Z_BUF_ERROR)
      fail(rc == Z_DATA_ERROR ? DataErrorText(zs->msg) : "the data cannot be decompressed");
    if (pos == out.size()) out.resize(std::min(limit, out.size() * 2));
  }
  if (zs->avail_in != 0) throw TDataError(fileName, "there are stray bytes after the compressed data");
  out.resize(pos);
}

std::vector<uint8_t> InflatePrefix(std::span<const uint8_t> in, size_t want) {
  std::vector<uint8_t> out(want);
  if (in.empty() || in.size() > UINT_MAX || want == 0) return {};
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return {};
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(want);
  while (zs.avail_out > 0) {
    const int rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK) break;
  }
  out.resize(want - zs.avail_out);
  inflateEnd(&zs);
  return out;
}

std::vector<uint8_t> Deflate(std::span<const uint8_t> in, int level) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), level) != Z_OK)
    throw TWriteError("compression failed");
  out.resize(size);
  return out;
}

std::vector<uint8_t> InflateRaw(std::span<const uint8_t> in, size_t size, const std::string& fileName) {
  if (in.size() > UINT_MAX || size >= UINT_MAX) throw TDataError(fileName, "the file is too large");
  // One byte of room past the size tells a longer stream from one of the size exactly.
  std::vector<uint8_t> out(size + 1);
  z_stream zs{};
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) throw TDataError(fileName, "cannot start decompression");
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = Z_OK;
  while (rc == Z_OK) rc = inflate(&zs, Z_NO_FLUSH);
  const size_t got = out.size() - zs.avail_out;
  const char* msg = zs.msg;
  const std::string fault = rc == Z_DATA_ERROR ? DataErrorText(msg) : "";
  inflateEnd(&zs);
  if (rc == Z_DATA_ERROR) throw TDataError(fileName, fault);
  if (rc != Z_STREAM_END && got > size)
    throw TDataError(fileName, "the decompressed data is longer than its stated size");
  if (rc != Z_STREAM_END) throw TDataError(fileName, "the compressed data is cut short");
  if (got != size) throw TDataError(fileName, "the decompressed data is not of its stated size");
  out.resize(size);
  return out;
}

uint32_t Crc32(std::span<const uint8_t> data) { return Crc32(0, data); }

uint32_t Crc32(uint32_t start, std::span<const uint8_t> data) {
  uLong crc = start;
  size_t pos = 0;
  while (pos < data.size()) {
    const size_t n = std::min<size_t>(data.size() - pos, UINT_MAX);
    crc = crc32(crc, data.data() + pos, static_cast<uInt>(n));
    pos += n;
  }
  return static_cast<uint32_t>(crc);
}

bool LooksLikeZlib(std::span<const uint8_t> data) {
  return data.size() >= 2 && (data[0] & 0x0F) == Z_DEFLATED && (data[0] >> 4) <= 7 &&
         ((data[0] << 8) | data[1]) % 31 == 0;
}

}  // namespace zv
