// Result submission: the record, the digit scrambling and the addresses handed to the
// browser.
#include <gtest/gtest.h>

#include "platform/shell.h"
#include "web/result.h"

namespace zv {
namespace {

// The server's side: digits in threes, each XOR-ed with the byte recovered before it.
std::string Unscramble(const std::string& digits) {
  std::string out;
  uint8_t k = kScrambleK0;
  for (size_t i = 0; i + 3 <= digits.size(); i += 3) {
    const int v = std::stoi(digits.substr(i, 3));
    const uint8_t b = static_cast<uint8_t>(v ^ k);
    out += static_cast<char>(b);
    k = b;
  }
  return out;
}

TEST(ResultRecord, HasFiveTabSeparatedFields) {
  EXPECT_EQ(ResultRecord("Ann", 1234), "1234\t0\tAnn\tzel\texe");
  EXPECT_EQ(ResultRecord("", -5), "-5\t0\t\tzel\texe");
  EXPECT_EQ(ResultRecord("x", 0), "0\t0\tx\tzel\texe");
}

TEST(ScrambleResult, DigitGroupsUndoToTheTextWithCheckBytes) {
  const std::string texts[] = {"", "A", ResultRecord("Ann", 1234), ResultRecord("Zo\xEB \xFF\x80", -2147483647 - 1),
                               std::string(300, '\xFF')};
  for (const std::string& text : texts) {
    const std::string digits = ScrambleResult(text);
    ASSERT_EQ(digits.size(), 3 * (text.size() + 2)) << text;
    for (size_t i = 0; i < digits.size(); i += 3) {
      EXPECT_TRUE(isdigit(digits[i]) && isdigit(digits[i + 1]) && isdigit(digits[i + 2]));
      EXPECT_LE(std::stoi(digits.substr(i, 3)), 255);
    }
    const std::string plain = Unscramble(digits);
    ASSERT_EQ(plain.substr(2), text);
    uint8_t c1 = 0, c2 = 0;
    for (unsigned char b : text) {
      c1 = static_cast<uint8_t>(c1 + b);
      c2 = static_cast<uint8_t>(c2 + (b ^ kScrambleMask));
    }
    EXPECT_EQ(static_cast<uint8_t>(plain[0]), c1);
    EXPECT_EQ(static_cast<uint8_t>(plain[1]), c2);
  }
}

TEST(ScrambleResult, KnownValues) {
  // Empty text: both check bytes 0; the first group is K0, the second 0 XOR 0.
  char expect[7];
  snprintf(expect, sizeof expect, "%03u000", static_cast<unsigned>(kScrambleK0));
  EXPECT_EQ(ScrambleResult(""), expect);
  // "A" (65): C1 = 65, C2 = 65 ^ M. The chain uses the plain bytes: C1 ^ K0, C2 ^ C1, 65 ^ C2.
  const unsigned c1 = 65, c2 = 65u ^ kScrambleMask;
  char one[10];
  snprintf(one, sizeof one, "%03u%03u%03u", c1 ^ kScrambleK0, c2 ^ c1, 65u ^ c2);
  EXPECT_EQ(ScrambleResult("A"), one);
}

TEST(SubmitResult, OpensTheResultAddressWithDigitsOnly) {
  TRecordingShell shell;
  SubmitResult(shell, "A&b=c d", 77);
  ASSERT_EQ(shell.Opened.size(), 1u);
  const std::string prefix = std::string("http://") + ZELVORN_RESULT_HOST + "/cgi-bin/gameres.pl?e=";
  const std::string& url = shell.Opened[0];
  ASSERT_EQ(url.substr(0, prefix.size()), prefix);
  const std::string digits = url.substr(prefix.size());
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(Unscramble(digits).substr(2), "77\t0\tA&b=c d\tzel\texe");
  EXPECT_EQ(url, SubmitURL("A&b=c d", 77));
}

TEST(GamesPage, IsOnTheResultHost) {
  EXPECT_EQ(GamesPageURL(), std::string("http://") + ZELVORN_RESULT_HOST + "/cgi-bin/screen.pl/games.shtml?r=p&c=b");
}

}  // namespace
}  // namespace zv
