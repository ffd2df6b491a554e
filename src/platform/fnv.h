#pragma once
// FNV-1a 64: the hash of level files in replays, of the grid in the runner's state and
// of the replay digests. Numbers are hashed little-endian at their own width, so a hash
// never depends on the host's layout or padding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace zv {

class TFnv1a64 {
 public:
  static constexpr uint64_t kBasis = 0xcbf29ce484222325ull;
  static constexpr uint64_t kPrime = 0x100000001b3ull;

  uint64_t H = kBasis;

  TFnv1a64& Byte(uint8_t b) {
    H ^= b;
    H *= kPrime;
    return *this;
  }
  TFnv1a64& Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) Byte(p[i]);
    return *this;
  }
  // An integer (or enum, or bool as one byte) at its own width.
  template <class T>
  TFnv1a64& Put(T v) {
    if constexpr (std::is_enum_v<T>) {
      return Put(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_same_v<T, bool>) {
      return Byte(v ? 1 : 0);
    } else {
      static_assert(std::is_integral_v<T>);
      auto u = static_cast<std::make_unsigned_t<T>>(v);
      for (size_t i = 0; i < sizeof(T); ++i) Byte(static_cast<uint8_t>(u >> (8 * i)));
      return *this;
    }
  }
};

inline uint64_t Fnv1a64(std::span<const uint8_t> bytes, uint64_t h = TFnv1a64::kBasis) {
  TFnv1a64 f{h};
  f.Bytes(bytes.data(), bytes.size());
  return f.H;
}

}  // namespace zv
