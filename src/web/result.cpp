#include "web/result.h"

#include "platform/shell.h"

namespace zv {

std::string ResultRecord(const std::string& name, int32_t score) {
  return std::to_string(score) + "\t0\t" + name + "\tzel\texe";
}

std::string ScrambleResult(const std::string& text) {
  uint8_t sum1 = 0, sum2 = 0;
  for (unsigned char b : text) {
    sum1 = static_cast<uint8_t>(sum1 + b);
    sum2 = static_cast<uint8_t>(sum2 + (b ^ kScrambleMask));
  }
  std::string out;
  out.reserve(3 * (text.size() + 2));
  uint8_t k = kScrambleK0;
  auto put = [&](uint8_t b) {
    const unsigned v = static_cast<unsigned>(k ^ b);
    out += static_cast<char>('0' + v / 100);
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
    k = b;  // the chain follows the plain byte, not the scrambled one
  };
  put(sum1);
  put(sum2);
  for (unsigned char b : text) put(b);
  return out;
}

std::string SubmitURL(const std::string& name, int32_t score) {
  // The query value is digits only, so nothing of the name can reach the address as text.
  return std::string("http://") + ZELVORN_RESULT_HOST + "/cgi-bin/gameres.pl?e=" +
         ScrambleResult(ResultRecord(name, score));
}

void SubmitResult(TShell& shell, const std::string& name, int32_t score) { shell.OpenURL(SubmitURL(name, score)); }

std::string GamesPageURL() {
  return std::string("http://") + ZELVORN_RESULT_HOST + "/cgi-bin/screen.pl/games.shtml?r=p&c=b";
}

}  // namespace zv
