/*
 * Decodes the embedded blobs into lists and refuses whatever differs from the tables below. Both
 * picture packs go through ReadPack and then Check, the two JPEGs are compared by size only, and
 * the waves are parsed one at a time against kWaves. A row's position in a table is the catalogue
 * index, so tables and enumerations must change together. Nothing is kept between calls: each
 * loader decodes afresh and hands the list to its caller.
 */
#include "assets/embedded.h"

#include <string>

#include "assets/catalogue.h"
#include "platform/errors.h"
#include "platform/jpeg.h"
#include "platform/pack.h"

namespace zv {

namespace {

// What the game expects of each stored picture: drawing code relies on these names,
// sizes, pattern layouts and colour keys.
struct TExpected {
  const char* Name;
  // Whole picture first, then one pattern: "splash" at 63 x 21 with 21 x 21 patterns holds 3.
  int32_t Width, Height, PatternWidth, PatternHeight;
  TRgb Key;  // every stored sprite is colour-keyed
};

constexpr TRgb kDark{4, 2, 4}, kBlack{0, 0, 0}, kGrey{16, 16, 16};

// Row i describes picture i. Surplus rows do not compile, but a shortage leaves zeroed rows whose
// null Name must not reach the comparison in Check, so raise lpCount and add the row together.
constexpr TExpected kLevel[lpCount] = {
    {"L0_02", 768, 48, 48, 48, kDark},      {"L1_01", 240, 48, 48, 48, kDark},
    {"L1_01(out)", 240, 48, 48, 48, kDark}, {"L1_02", 24, 24, 24, 24, kDark},
    {"L1_04", 288, 24, 24, 24, kBlack},     {"L1_05", 288, 24, 24, 24, kBlack},
    {"L1_06", 288, 24, 24, 24, kBlack},     {"L1_07", 288, 24, 24, 24, kBlack},
    {"L1_08", 288, 24, 24, 24, kBlack},     {"L1_09", 288, 24, 24, 24, kBlack},
    {"L1_10", 288, 24, 24, 24, kBlack},     {"L1_11", 288, 24, 24, 24, kBlack},
    {"L1_12", 288, 24, 24, 24, kBlack},     {"L1_13", 288, 24, 24, 24, kBlack},
    {"L1_14", 288, 24, 24, 24, kDark},      {"splash", 63, 21, 21, 21, kBlack},
};

// Keys for two pairs of roller strips and for the bombs and shots of two shooters; the standing
// and walking pictures of those shooters keep kGrey.
constexpr TRgb kRoller3{1, 5, 5}, kRoller7{6, 0, 5}, kShooter8{0, 6, 6}, kShooter9{6, 0, 6};

// Neighbouring rows depend on each other. TPlayer::Render adds the direction to Sprite, so a stop
// picture and its four directions must stay consecutive, and TBomb::Render takes the flames from
// Picture + 1. A bomb pulses through patterns 0 to 4, which is why its strip is 240 / 48 = 5
// patterns wide.
constexpr TExpected kActor[apCount] = {
    {"p_stop", 48, 48, 48, 48, kGrey},      {"p_up", 48, 48, 48, 48, kGrey},
    {"p_right", 48, 48, 48, 48, kGrey},     {"p_down", 48, 48, 48, 48, kGrey},
    {"p_left", 48, 48, 48, 48, kGrey},      {"p_bomb", 240, 48, 48, 48, kDark},
    {"p_bombb", 240, 48, 48, 48, kDark},    {"p_gun", 240, 48, 48, 48, kDark},
    {"p_gunb", 288, 48, 48, 48, kDark},     {"b1_stop", 48, 48, 48, 48, kGrey},
    {"b1_up", 48, 48, 48, 48, kGrey},       {"b1_right", 48, 48, 48, 48, kGrey},
    {"b1_down", 48, 48, 48, 48, kGrey},     {"b1_left", 48, 48, 48, 48, kGrey},
    {"b1_bomb", 240, 48, 48, 48, kDark},    {"b1_bombb", 240, 48, 48, 48, kDark},
    {"b1_gun", 240, 48, 48, 48, kDark},     {"b1_gunb", 288, 48, 48, 48, kDark},
    {"b0_v", 240, 48, 48, 48, kDark},       {"b0_h", 240, 48, 48, 48, kDark},
    {"b0_v_", 240, 48, 48, 48, kRoller3},   {"b0_h_", 240, 48, 48, 48, kRoller3},
    {"b0_v_1", 240, 48, 48, 48, kRoller7},  {"b0_h_1", 240, 48, 48, 48, kRoller7},
    {"b2_stop", 48, 48, 48, 48, kGrey},     {"b2_up", 48, 48, 48, 48, kGrey},
    {"b2_right", 48, 48, 48, 48, kGrey},    {"b2_down", 48, 48, 48, 48, kGrey},
    {"b2_left", 48, 48, 48, 48, kGrey},     {"b2_bomb", 240, 48, 48, 48, kShooter8},
    {"b2_bombb", 240, 48, 48, 48, kShooter8}, {"b2_gun", 240, 48, 48, 48, kShooter8},
    {"b2_gunb", 288, 48, 48, 48, kShooter8}, {"b3_stop", 48, 48, 48, 48, kGrey},
    {"b3_up", 48, 48, 48, 48, kGrey},       {"b3_right", 48, 48, 48, 48, kGrey},
    {"b3_down", 48, 48, 48, 48, kGrey},     {"b3_left", 48, 48, 48, 48, kGrey},
    {"b3_bomb", 240, 48, 48, 48, kShooter9}, {"b3_bombb", 240, 48, 48, 48, kShooter9},
    {"b3_gun", 240, 48, 48, 48, kShooter9}, {"b3_gunb", 288, 48, 48, 48, kShooter9},
};

// Format of each wave: channels, rate, bits, data bytes.
struct TWaveShape {
  uint16_t Channels;
  uint32_t Rate;
  uint16_t Bits;
  // Bytes, not samples: the first wave's 5584 bytes at 2 channels of 16 bits make 1396 sample
  // frames, about 63 ms at 22050 Hz.
  uint32_t DataBytes;
};
constexpr TWaveShape kWaves[snCount] = {
    {2, 22050, 16, 5584},  {2, 22050, 8, 18200}, {2, 22050, 8, 7644},  {2, 22050, 8, 31548},
    {2, 22050, 8, 9640},   {2, 22050, 8, 33248}, {2, 22050, 8, 11440}, {2, 16000, 8, 49284},
};

// Stops at the first mismatch. `expected` must hold `count` rows; `list` serves only the error
// text.
void Check(const std::vector<TImageItem>& items, const TExpected* expected, size_t count, const std::string& list) {
  // Must come before the loop, which indexes items up to count.
  if (items.size() != count)
    throw TDataError(list, "holds " + std::to_string(items.size()) + " pictures instead of " + std::to_string(count));
  for (size_t i = 0; i < count; ++i) {
    const TImageItem& it = items[i];
    const TExpected& e = expected[i];
    const std::string where = "picture " + std::to_string(i) + " (\"" + it.Name + "\")";
    // The name is tested before the size, so a picture out of order is reported as misplaced and
    // not as wrongly sized.
    if (it.Name != e.Name) throw TDataError(list, where + " should be \"" + e.Name + "\"");
    if (it.Width != e.Width || it.Height != e.Height || it.PatternWidth != e.PatternWidth ||
        it.PatternHeight != e.PatternHeight)
      throw TDataError(list, where + " has the wrong size or pattern layout");
    // Keys are compared in 16-bit form, so a difference lost in the 5-6-5 reduction passes. A
    // picture without transparency fails whatever its key.
    if (!it.Transparent || Rgb565(it.TransparentColor) != Rgb565(e.Key))
      throw TDataError(list, where + " has the wrong colour key");
  }
}

}  // namespace

std::vector<TImageItem> LoadLevelPictures() {
  const std::string list = "stored level pictures (ilS)";
  // Checked before it is returned, so callers may index the list with any TLevelPicture below
  // lpCount.
  std::vector<TImageItem> items = ReadPack(EmbeddedLevelPack().Span(), list);
  Check(items, kLevel, lpCount, list);
  return items;
}

std::vector<TImageItem> LoadActorPictures() {
  const std::string list = "stored actor pictures (ilP)";
  std::vector<TImageItem> items = ReadPack(EmbeddedActorPack().Span(), list);
  Check(items, kActor, apCount, list);
  return items;
}

std::vector<TImageItem> LoadDeskPictures() {
  TImageItem desk = DecodeJpeg(EmbeddedDeskJpeg().Span(), "Desk");
  TImageItem digits = DecodeJpeg(EmbeddedDigitsJpeg().Span(), "Digits");
  if (desk.Width != 640 || desk.Height != 32) throw TDataError("Desk", "the status panel picture is not 640 x 32");
  if (digits.Width != 220 || digits.Height != 352) throw TDataError("Digits", "the digits picture is not 220 x 352");
  // The pattern grid is set here, after the size test it relies on: 220 / 20 = 11 columns and 352
  // / 32 = 11 rows.
  digits.PatternWidth = 20;
  digits.PatternHeight = 32;
  std::vector<TImageItem> items;
  // The order follows TDeskPicture: the panel at 0, the digits at 1.
  items.push_back(std::move(desk));
  items.push_back(std::move(digits));
  return items;
}

std::vector<TWave> LoadWaves() {
  std::vector<TWave> waves;
  for (int i = 0; i < snCount; ++i) {
    const TEmbeddedBlob b = EmbeddedWave(i);
    const std::string name = "stored wave " + std::to_string(i);
    // Tested before the pointer range below is formed from Data and Size.
    if (!b.Data || b.Size == 0) throw TDataError(name, "missing");
    TWave w = ParseWave(std::vector<uint8_t>(b.Data, b.Data + b.Size), name);
    const TWaveShape& e = kWaves[i];
    if (w.Channels != e.Channels || w.Rate != e.Rate || w.Bits != e.Bits || w.DataBytes != e.DataBytes)
      throw TDataError(name, "has the wrong format or length");
    // Appended in index order, so a TSoundRole value is also the position in the list.
    waves.push_back(std::move(w));
  }
  return waves;
}

}  // namespace zv
