// The result server's query decoder: the digits of "e=" undone, both check bytes
// verified, the five fields split and checked. A record that is taken must be exactly
// what the game would send for its name and score (the form has one spelling).
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "platform/charset.h"
#include "web/record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view digits(reinterpret_cast<const char*>(data), size);
  const zv::TUnscrambled u = zv::UnscrambleResult(digits, zv::kMaxResultDigits);
  if (u.Error != zv::TUnscrambleError::None) {
    if (!u.Text.empty()) __builtin_trap();
    return 0;
  }
  if (size > zv::kMaxResultDigits || zv::ScrambleResult(u.Text) != digits) __builtin_trap();
  const zv::TResultFields f = zv::ParseResultRecord(u.Text);
  if (f.Error != zv::TRecordError::None) return 0;
  if (f.Name.empty() || f.Name.size() > zv::kMaxResultName) __builtin_trap();
  if (zv::ScrambleResult(zv::ResultRecord(f.Name, f.Score)) != digits) __builtin_trap();
  if (zv::Cp1252ToUtf8(f.Name).size() < f.Name.size()) __builtin_trap();
  return 0;
}
