#include "game/desk.h"

#include <algorithm>
#include <cstdint>

#include "assets/catalogue.h"
#include "game/game.h"
#include "platform/image_list.h"

namespace zv {

namespace {
constexpr int32_t kDigitsPerRow = 11;  // the "Digits" picture: 11 patterns a row, one row per position
constexpr int32_t kBulletsX = 534;
constexpr int32_t kDigitWidth = 20;
constexpr int32_t kBulletsFirstRow = 6;
constexpr int32_t kMaxBullets = 99999;

// A two-digit read-out: the tens row at x, the units row right of it. A single digit
// sits at the tens position in the tens row.
void DrawPair(const TImageList& il, int32_t value, int32_t tensRow, int32_t x) {
  if (value >= 10) {
    il.Draw(dpDigits, value / 10 + tensRow * kDigitsPerRow, x, 0);
    il.Draw(dpDigits, value % 10 + (tensRow + 1) * kDigitsPerRow, x + kDigitWidth, 0);
  } else {
    il.Draw(dpDigits, value + tensRow * kDigitsPerRow, x, 0);
  }
}
}  // namespace

void TDesk::Render() const {
  const TGame& g = *Game;
  const TImageList& il = *g.ilD;
  il.Draw(dpDesk, 0, 0, 0);

  DrawPair(il, std::min<int32_t>(g.LevelNo, 99), 0, 87);
  DrawPair(il, std::clamp<int32_t>(static_cast<int8_t>(g.KeysLeft), 0, 99), 2, 258);
  DrawPair(il, std::clamp<int32_t>(g.Lives, 0, 99), 4, 378);

  // Bullets: left-aligned at 534, each position with its own row of digits.
  const int32_t n = std::clamp<int32_t>(g.Dots, 0, kMaxBullets);
  uint8_t digits[8];
  int32_t len = 0;
  int32_t v = n;
  do {
    digits[len++] = static_cast<uint8_t>(v % 10);
    v /= 10;
  } while (v > 0);
  for (int32_t i = 0; i < len; ++i) {
    const int32_t digit = digits[len - 1 - i];
    il.Draw(dpDigits, digit + kDigitsPerRow * (kBulletsFirstRow + i), kBulletsX + kDigitWidth * i, 0);
  }
}

}  // namespace zv
