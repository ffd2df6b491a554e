#pragma once
// Shared by every fuzz target. A loader may refuse its input only with TDataError (the
// clear message the player sees); anything else that escapes (another exception, a
// sanitizer report, a crash) is a finding.
#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace zv::fuzz {
inline std::span<const uint8_t> Bytes(const uint8_t* data, size_t size) {
  return size ? std::span<const uint8_t>(data, size) : std::span<const uint8_t>();
}
}  // namespace zv::fuzz
