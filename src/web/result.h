#pragma once
// Result submission: the score record is scrambled into digits and handed to the
// default browser as a query on the result server. The game never talks to the
// network itself.
#include <cstdint>
#include <string>

namespace zv {

class TShell;

// Check mask M and chain start K0; the result server must use the same values.
constexpr uint8_t kScrambleMask = static_cast<uint8_t>(ZELVORN_SCRAMBLE_MASK);
constexpr uint8_t kScrambleK0 = static_cast<uint8_t>(ZELVORN_SCRAMBLE_K0);

// score TAB "0" TAB name TAB "zel" TAB "exe"; the name's 8-bit bytes go unchanged.
std::string ResultRecord(const std::string& name, int32_t score);
// Two check bytes in front of the text, then every byte XOR-ed with the plain byte
// before it (K0 for the first), each written as three decimal digits.
std::string ScrambleResult(const std::string& text);
// The submission address for a name and score.
std::string SubmitURL(const std::string& name, int32_t score);
// Opens the submission address in the default browser; the outcome is not looked at.
void SubmitResult(TShell& shell, const std::string& name, int32_t score);
// The maker's games page, opened from the help menu.
std::string GamesPageURL();

}  // namespace zv
