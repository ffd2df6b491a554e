#include "platform/zstream.h"

#include <zlib.h>

#include <climits>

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

std::vector<uint8_t> Inflate(std::span<const uint8_t> in, size_t maxOut, const std::string& fileName) {
  if (in.empty()) throw TDataError(fileName, "the file is empty");
  if (in.size() > UINT_MAX) throw TDataError(fileName, "the file is too large");
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw TDataError(fileName, "cannot start decompression");
  std::vector<uint8_t> out;
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  uint8_t chunk[16384];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    const size_t got = sizeof chunk - zs.avail_out;
    if (out.size() + got > maxOut) {
      inflateEnd(&zs);
      throw TDataError(fileName, "the decompressed data is longer than allowed (at most " + std::to_string(maxOut) +
                                     " bytes)");
    }
    out.insert(out.end(), chunk, chunk + got);
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) {
      inflateEnd(&zs);
      throw TDataError(fileName, "the compressed data is cut short");
    }
    if (rc != Z_OK) {
      const std::string why = rc == Z_DATA_ERROR ? DataErrorText(zs.msg) : "the data cannot be decompressed";
      inflateEnd(&zs);
      throw TDataError(fileName, why);
    }
  }
  const bool trailing = zs.avail_in != 0;
  inflateEnd(&zs);
  if (trailing) throw TDataError(fileName, "there are stray bytes after the compressed data");
  return out;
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

}  // namespace zv
