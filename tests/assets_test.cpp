// The pictures and sounds the build generates: the lists stored in the program match
// the catalogue the drawing code relies on, sprites are cleanly keyed, the menu packs
// have every item the screens draw, and the generator is deterministic.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "assets/catalogue.h"
#include "assets/embedded.h"
#include "platform/errors.h"
#include "platform/jpeg.h"
#include "platform/pack.h"

namespace zv {
namespace {

struct TPictureRow {
  int Index;
  const char* Name;
  int W, H, PW, PH, Patterns;
  TRgb Key;
};

constexpr TRgb kK424{4, 2, 4}, kK000{0, 0, 0}, kK16{16, 16, 16};

// The level pictures, as the drawing code uses them.
const TPictureRow kLevelRows[] = {
    {0, "L0_02", 768, 48, 48, 48, 16, kK424},     {1, "L1_01", 240, 48, 48, 48, 5, kK424},
    {2, "L1_01(out)", 240, 48, 48, 48, 5, kK424}, {3, "L1_02", 24, 24, 24, 24, 1, kK424},
    {4, "L1_04", 288, 24, 24, 24, 12, kK000},     {5, "L1_05", 288, 24, 24, 24, 12, kK000},
    {6, "L1_06", 288, 24, 24, 24, 12, kK000},     {7, "L1_07", 288, 24, 24, 24, 12, kK000},
    {8, "L1_08", 288, 24, 24, 24, 12, kK000},     {9, "L1_09", 288, 24, 24, 24, 12, kK000},
    {10, "L1_10", 288, 24, 24, 24, 12, kK000},    {11, "L1_11", 288, 24, 24, 24, 12, kK000},
    {12, "L1_12", 288, 24, 24, 24, 12, kK000},    {13, "L1_13", 288, 24, 24, 24, 12, kK000},
    {14, "L1_14", 288, 24, 24, 24, 12, kK424},    {15, "splash", 63, 21, 21, 21, 3, kK000},
};

const TPictureRow kActorRows[] = {
    {0, "p_stop", 48, 48, 48, 48, 1, kK16},      {1, "p_up", 48, 48, 48, 48, 1, kK16},
    {2, "p_right", 48, 48, 48, 48, 1, kK16},     {3, "p_down", 48, 48, 48, 48, 1, kK16},
    {4, "p_left", 48, 48, 48, 48, 1, kK16},      {5, "p_bomb", 240, 48, 48, 48, 5, kK424},
    {6, "p_bombb", 240, 48, 48, 48, 5, kK424},   {7, "p_gun", 240, 48, 48, 48, 5, kK424},
    {8, "p_gunb", 288, 48, 48, 48, 6, kK424},    {9, "b1_stop", 48, 48, 48, 48, 1, kK16},
    {10, "b1_up", 48, 48, 48, 48, 1, kK16},      {11, "b1_right", 48, 48, 48, 48, 1, kK16},
    {12, "b1_down", 48, 48, 48, 48, 1, kK16},    {13, "b1_left", 48, 48, 48, 48, 1, kK16},
    {14, "b1_bomb", 240, 48, 48, 48, 5, kK424},  {15, "b1_bombb", 240, 48, 48, 48, 5, kK424},
    {16, "b1_gun", 240, 48, 48, 48, 5, kK424},   {17, "b1_gunb", 288, 48, 48, 48, 6, kK424},
    {18, "b0_v", 240, 48, 48, 48, 5, kK424},     {19, "b0_h", 240, 48, 48, 48, 5, kK424},
    {20, "b0_v_", 240, 48, 48, 48, 5, {1, 5, 5}}, {21, "b0_h_", 240, 48, 48, 48, 5, {1, 5, 5}},
    {22, "b0_v_1", 240, 48, 48, 48, 5, {6, 0, 5}}, {23, "b0_h_1", 240, 48, 48, 48, 5, {6, 0, 5}},
    {24, "b2_stop", 48, 48, 48, 48, 1, kK16},    {25, "b2_up", 48, 48, 48, 48, 1, kK16},
    {26, "b2_right", 48, 48, 48, 48, 1, kK16},   {27, "b2_down", 48, 48, 48, 48, 1, kK16},
    {28, "b2_left", 48, 48, 48, 48, 1, kK16},    {29, "b2_bomb", 240, 48, 48, 48, 5, {0, 6, 6}},
    {30, "b2_bombb", 240, 48, 48, 48, 5, {0, 6, 6}}, {31, "b2_gun", 240, 48, 48, 48, 5, {0, 6, 6}},
    {32, "b2_gunb", 288, 48, 48, 48, 6, {0, 6, 6}}, {33, "b3_stop", 48, 48, 48, 48, 1, kK16},
    {34, "b3_up", 48, 48, 48, 48, 1, kK16},      {35, "b3_right", 48, 48, 48, 48, 1, kK16},
    {36, "b3_down", 48, 48, 48, 48, 1, kK16},    {37, "b3_left", 48, 48, 48, 48, 1, kK16},
    {38, "b3_bomb", 240, 48, 48, 48, 5, {6, 0, 6}}, {39, "b3_bombb", 240, 48, 48, 48, 5, {6, 0, 6}},
    {40, "b3_gun", 240, 48, 48, 48, 5, {6, 0, 6}}, {41, "b3_gunb", 288, 48, 48, 48, 6, {6, 0, 6}},
};

std::vector<uint16_t> PatternPixels(const TImageItem& it, int p) {
  const int cw = it.CellWidth(), ch = it.CellHeight(), perRow = it.Width / cw;
  const int sx = (p % perRow) * cw, sy = (p / perRow) * ch;
  std::vector<uint16_t> out;
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) out.push_back(it.Pixels[static_cast<size_t>(sy + y) * it.Width + sx + x]);
  return out;
}

// A drawn pixel that happens to equal the key shows as a pin-hole: a key pixel with no
// key pixel beside it. The real background around a sprite is never a lone pixel.
int LoneKeyPixels(const TImageItem& it, int p) {
  const int cw = it.CellWidth(), ch = it.CellHeight();
  const auto px = PatternPixels(it, p);
  const uint16_t key = Rgb565(it.TransparentColor);
  auto isKey = [&](int x, int y) { return x < 0 || y < 0 || x >= cw || y >= ch || px[static_cast<size_t>(y) * cw + x] == key; };
  int lone = 0;
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x)
      if (isKey(x, y) && !isKey(x - 1, y) && !isKey(x + 1, y) && !isKey(x, y - 1) && !isKey(x, y + 1)) ++lone;
  return lone;
}

void CheckList(const std::vector<TImageItem>& items, const TPictureRow* rows, size_t n) {
  ASSERT_EQ(items.size(), n);
  for (size_t r = 0; r < n; ++r) {
    const TPictureRow& e = rows[r];
    const TImageItem& it = items[static_cast<size_t>(e.Index)];
    SCOPED_TRACE(e.Name);
    EXPECT_EQ(it.Name, e.Name);
    EXPECT_EQ(it.Width, e.W);
    EXPECT_EQ(it.Height, e.H);
    EXPECT_EQ(it.CellWidth(), e.PW);
    EXPECT_EQ(it.CellHeight(), e.PH);
    EXPECT_EQ(it.PatternCount(), e.Patterns);
    EXPECT_TRUE(it.Transparent);
    EXPECT_EQ(Rgb565(it.TransparentColor), Rgb565(e.Key));
    const uint16_t key = Rgb565(e.Key);
    for (int p = 0; p < it.PatternCount(); ++p) {
      const auto px = PatternPixels(it, p);
      const auto drawn = std::count_if(px.begin(), px.end(), [&](uint16_t v) { return v != key; });
      EXPECT_GT(drawn, 20) << "pattern " << p << " is (nearly) empty";
      EXPECT_LT(drawn, static_cast<long>(px.size())) << "pattern " << p << " leaves no background";
      EXPECT_EQ(LoneKeyPixels(it, p), 0) << "pattern " << p << " has drawn pixels on the key colour";
      // Animations move: each pattern differs from the one before.
      if (p > 0) { EXPECT_NE(px, PatternPixels(it, p - 1)) << "pattern " << p << " repeats " << p - 1; }
    }
  }
}

TEST(StoredPicturesTest, LevelPicturesMatchTheCatalogue) { CheckList(LoadLevelPictures(), kLevelRows, std::size(kLevelRows)); }

// The open exit's pictures, 3, 2, 1 (and the spare 0), each show the door open, with
// light where the leaves meet when it is shut; the closed exit (4) shows none.
TEST(StoredPicturesTest, EveryOpenExitPictureShowsTheDoorOpen) {
  const auto items = LoadLevelPictures();
  const TImageItem& exit = items[lpExit];
  ASSERT_EQ(exit.PatternCount(), 5);
  // The door's middle: a strip 10 pixels wide and 20 high where the two leaves meet.
  auto lit = [&](int p) {
    const auto px = PatternPixels(exit, p);
    int n = 0;
    for (int y = 14; y < 34; ++y)
      for (int x = 19; x < 29; ++x) {
        const uint16_t v = px[static_cast<size_t>(y) * 48 + x];
        const int r = (v >> 11) << 3, g = ((v >> 5) & 63) << 2;
        if (r >= 200 && g >= 120) ++n;  // golden light, not the brown wood
      }
    return n;
  };
  EXPECT_EQ(lit(4), 0) << "the closed exit shows light";
  for (int p = 0; p < 4; ++p) EXPECT_GE(lit(p), 190) << "pattern " << p << " looks shut";
}

TEST(StoredPicturesTest, ActorPicturesMatchTheCatalogue) { CheckList(LoadActorPictures(), kActorRows, std::size(kActorRows)); }

TEST(StoredPicturesTest, DistinctActorsLookDistinct) {
  const auto items = LoadActorPictures();
  // The three roller variants, the three shooters and the hero in each direction.
  const std::vector<std::vector<int>> groups = {{18, 20, 22}, {19, 21, 23}, {9, 24, 33}, {10, 25, 34}, {0, 1, 2, 3, 4},
                                                {5, 14, 29, 38}, {7, 16, 31, 40}};
  for (const auto& g : groups)
    for (size_t a = 0; a < g.size(); ++a)
      for (size_t b = a + 1; b < g.size(); ++b)
        EXPECT_NE(items[static_cast<size_t>(g[a])].Pixels, items[static_cast<size_t>(g[b])].Pixels)
            << items[static_cast<size_t>(g[a])].Name << " vs " << items[static_cast<size_t>(g[b])].Name;
}

TEST(StoredPicturesTest, StatusPanelPictures) {
  const auto items = LoadDeskPictures();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[dpDesk].Name, "Desk");
  EXPECT_EQ(items[dpDesk].Width, 640);
  EXPECT_EQ(items[dpDesk].Height, 32);
  EXPECT_EQ(items[dpDesk].PatternCount(), 1);
  EXPECT_FALSE(items[dpDesk].Transparent);
  EXPECT_EQ(items[dpDigits].Name, "Digits");
  EXPECT_EQ(items[dpDigits].Width, 220);
  EXPECT_EQ(items[dpDigits].Height, 352);
  EXPECT_EQ(items[dpDigits].PatternCount(), 121);
  EXPECT_FALSE(items[dpDigits].Transparent);
  // Each row's digit colour: rows 0-1 blue, 2-3 yellow, 4-5 red, 6-10 green, judged by
  // the summed colour of digit 8 above its background.
  const TImageItem& d = items[dpDigits];
  const auto bg = PatternPixels(d, 10);
  for (int row = 0; row < 11; ++row) {
    long sr = 0, sg = 0, sb = 0;
    const auto px = PatternPixels(d, row * 11 + 8);
    for (size_t k = 0; k < px.size(); ++k) {
      sr += ((px[k] >> 11) << 3) - ((bg[k] >> 11) << 3);
      sg += (((px[k] >> 5) & 63) << 2) - (((bg[k] >> 5) & 63) << 2);
      sb += ((px[k] & 31) << 3) - ((bg[k] & 31) << 3);
    }
    SCOPED_TRACE(row);
    const long total = sr + sg + sb;
    ASSERT_GT(total, 0);
    if (row < 2) {
      EXPECT_GT(sb, total * 2 / 5) << sr << "," << sg << "," << sb;
    } else if (row < 4) {
      EXPECT_LT(sb, total / 5) << sr << "," << sg << "," << sb;
      EXPECT_GT(sg, total / 3) << sr << "," << sg << "," << sb;
    } else if (row < 6) {
      EXPECT_GT(sr, total / 2) << sr << "," << sg << "," << sb;
    } else {
      EXPECT_GT(sg, total * 2 / 5) << sr << "," << sg << "," << sb;
      EXPECT_GT(sg, sr + sb / 2) << sr << "," << sg << "," << sb;
    }
  }
  // Column 10 is plain background, the same as the panel behind the read-outs.
  const auto blank = PatternPixels(d, 10);
  for (int x : {87, 107, 258, 278, 378, 398, 534, 554, 574, 594, 614}) {
    const uint16_t panel = items[dpDesk].Pixels[static_cast<size_t>(16) * 640 + x + 10];
    const uint16_t digitBg = blank[16 * 20 + 10];
    EXPECT_LE(std::abs(int(panel >> 11) - int(digitBg >> 11)) + std::abs(int(panel & 31) - int(digitBg & 31)), 2) << x;
  }
}

TEST(StoredPicturesTest, WindowArtAndIcons) {
  const TImageItem top = DecodeJpeg(EmbeddedTop10Jpeg().Span(), "top10");
  EXPECT_EQ(top.Width, 300);
  EXPECT_EQ(top.Height, 440);
  const TImageItem name = DecodeJpeg(EmbeddedNameJpeg().Span(), "name");
  EXPECT_EQ(name.Width, 300);
  EXPECT_EQ(name.Height, 200);
  for (int size : {48, 64, 128, 256}) {
    const TEmbeddedBlob b = EmbeddedIconPng(size);
    ASSERT_GT(b.Size, 24u) << size;
    EXPECT_EQ(std::memcmp(b.Data, "\x89PNG", 4), 0);
    const uint32_t w = (b.Data[16] << 24) | (b.Data[17] << 16) | (b.Data[18] << 8) | b.Data[19];
    EXPECT_EQ(w, static_cast<uint32_t>(size));
  }
  EXPECT_EQ(EmbeddedIconPng(32).Size, 0u);
}

TEST(StoredPicturesTest, DamagedJpegIsADataErrorNamingIt) {
  const TEmbeddedBlob desk = EmbeddedDeskJpeg();
  std::vector<uint8_t> cut(desk.Data, desk.Data + desk.Size / 3);
  std::vector<uint8_t> noise(desk.Data, desk.Data + desk.Size);
  for (size_t i = 200; i < noise.size(); i += 7) noise[i] = static_cast<uint8_t>(i);
  for (const auto& bytes : {cut, noise, std::vector<uint8_t>{0xFF, 0xD8, 0xFF}, std::vector<uint8_t>{'P', 'N', 'G', 0}}) {
    try {
      DecodeJpeg(bytes, "Desk");
      ADD_FAILURE() << "accepted";
    } catch (const TDataError& e) {
      EXPECT_EQ(e.FileName, "Desk");
    }
  }
}

TEST(StoredSoundsTest, WavesHaveTheirFormatsAndLengths) {
  struct TRow { uint16_t Ch; uint32_t Rate; uint16_t Bits; uint32_t Data; };
  const TRow rows[snCount] = {{2, 22050, 16, 5584}, {2, 22050, 8, 18200}, {2, 22050, 8, 7644},
                              {2, 22050, 8, 31548}, {2, 22050, 8, 9640},  {2, 22050, 8, 33248},
                              {2, 22050, 8, 11440}, {2, 16000, 8, 49284}};
  const auto waves = LoadWaves();
  ASSERT_EQ(waves.size(), static_cast<size_t>(snCount));
  for (int i = 0; i < snCount; ++i) {
    SCOPED_TRACE(i);
    const TWave& w = waves[static_cast<size_t>(i)];
    EXPECT_EQ(w.Channels, rows[i].Ch);
    EXPECT_EQ(w.Rate, rows[i].Rate);
    EXPECT_EQ(w.Bits, rows[i].Bits);
    EXPECT_EQ(w.DataBytes, rows[i].Data);
    EXPECT_EQ(w.DataOffset + w.DataBytes, w.Bytes.size());
    // Audible, and not clipped into a square wall: peak well above silence.
    int peak = 0;
    for (size_t k = w.DataOffset; k + 1 < w.Bytes.size(); k += w.Bits / 8) {
      const int v = w.Bits == 8 ? std::abs(int(w.Bytes[k]) - 128) * 256
                                : std::abs(int(int16_t(w.Bytes[k] | (w.Bytes[k + 1] << 8))));
      peak = std::max(peak, v);
    }
    EXPECT_GT(peak, 8000);
    // Starts and ends near silence: no click.
    const size_t last = w.Bytes.size() - w.Bits / 8;
    const int end = w.Bits == 8 ? std::abs(int(w.Bytes[last]) - 128) : std::abs(int(int16_t(w.Bytes[last] | (w.Bytes[last + 1] << 8)))) / 256;
    EXPECT_LE(end, 2);
  }
}

// ---- the packs of the DATA folder ----

std::vector<TImageItem> Pack(const std::string& name) { return ReadPackFile(std::string(ZELVORN_TEST_DATA_DIR) + name + ".gp"); }

struct TPlacement {
  const char* Pack;
  int Item;
  int MinPatterns;
  int X, Y;  // where the screens draw pattern 0 (-1: not drawn at a fixed place)
  int StepY; // distance between patterns drawn one below the other (0: one place)
};

TEST(MenuPacksTest, EveryItemTheScreensDrawIsThereAndFitsTheScreen) {
  const TPlacement rows[] = {
      {"m00", 0, 1, 0, 0, 0},      {"m01", 2, 5, 204, 124, 48}, {"m01", 3, 5, 204, 124, 48},
      {"m01", 4, 1, 35, 434, 0},   {"m02", 0, 6, 188, 100, 48}, {"m02", 1, 6, 188, 100, 48},
      {"m02", 2, 1, 254, 28, 0},   {"m03", 0, 1, 0, 0, 0},      {"m04", 0, 1, 0, 0, 0},
      {"m05", 0, 1, 0, 0, 0},      {"m07", 0, 1, 0, 0, 0},      {"m06", 5, 5, 40, 100, 44},
      {"m06", 6, 1, 110, 30, 0},   {"m06", 7, 1, 182, 30, 0},   {"m06", 8, 2, 34, 404, 30},
      {"i01", 0, 1, 0, 0, 0},      {"i02", 0, 1, 0, 0, 0},      {"i03", 0, 1, 0, 0, 0},
      {"i04", 0, 1, 0, 0, 0},
  };
  for (const TPlacement& r : rows) {
    SCOPED_TRACE(std::string(r.Pack) + " item " + std::to_string(r.Item));
    const auto items = Pack(r.Pack);
    ASSERT_LT(r.Item, static_cast<int>(items.size()));
    const TImageItem& it = items[static_cast<size_t>(r.Item)];
    EXPECT_GE(it.PatternCount(), r.MinPatterns);
    const int n = r.StepY ? r.MinPatterns : 1;
    EXPECT_LE(r.X + it.CellWidth(), 640);
    EXPECT_LE(r.Y + (n - 1) * r.StepY + it.CellHeight(), 480);
    if (r.StepY) { EXPECT_LE(it.CellHeight(), r.StepY) << "patterns drawn one below the other overlap"; }
    if (r.X == 0 && r.Y == 0) {
      EXPECT_EQ(it.Width, 640);
      EXPECT_EQ(it.Height, 480);
    }
  }
}

TEST(MenuPacksTest, SummaryDigitsHaveElevenPatternsPerPlace) {
  const auto items = Pack("m06");
  ASSERT_GE(items.size(), 9u);
  for (int r = 0; r < 5; ++r) {
    const TImageItem& it = items[static_cast<size_t>(r)];
    SCOPED_TRACE(r);
    EXPECT_GE(it.PatternCount(), 66);
    // Places are 28 pixels apart and rows 44: the digit fits its place.
    EXPECT_LE(it.CellWidth(), 28);
    EXPECT_LE(it.CellHeight(), 44);
    EXPECT_LE(438 + 5 * 28 + it.CellWidth(), 640);
    // The ten digits and the minus sign of one place are all different.
    for (int a = 0; a < 11; ++a)
      for (int b = a + 1; b < 11; ++b) EXPECT_NE(PatternPixels(it, a), PatternPixels(it, b)) << a << " " << b;
  }
}

TEST(MenuPacksTest, IntroTitlesFillTheirRectangles) {
  const auto items = Pack("i00");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Width, 624 - 15);
  EXPECT_EQ(items[0].Height, 204 - 135);
  EXPECT_EQ(items[1].Width, 389 - 250);
  EXPECT_EQ(items[1].Height, 269 - 220);
}

TEST(BackgroundPacksTest, FiveThemesOfFloorSolidAndBreakableWalls) {
  std::vector<std::vector<uint16_t>> floors;
  for (int t = 0; t < 5; ++t) {
    SCOPED_TRACE(t);
    const auto items = Pack("B0" + std::to_string(t));
    ASSERT_EQ(items.size(), static_cast<size_t>(bpCount));
    const int minPatterns[bpCount] = {1, 3, 2};
    for (int i = 0; i < bpCount; ++i) {
      const TImageItem& it = items[static_cast<size_t>(i)];
      EXPECT_EQ(it.CellWidth(), 48);
      EXPECT_EQ(it.CellHeight(), 48);
      EXPECT_EQ(it.Height, 48);
      EXPECT_GE(it.PatternCount(), minPatterns[i]);
      EXPECT_FALSE(it.Transparent);
    }
    floors.push_back(items[bpFloor].Pixels);
  }
  for (size_t a = 0; a < floors.size(); ++a)
    for (size_t b = a + 1; b < floors.size(); ++b) EXPECT_NE(floors[a], floors[b]) << a << " " << b;
}

// ---- the generator itself ----

std::vector<uint8_t> Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(AssetGeneratorTest, TwoRunsWriteIdenticalFiles) {
  const std::string tool = std::string(ZELVORN_BUILD_DIR) + "tools/assetgen/assetgen";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "assetgen not built";
  const auto base = std::filesystem::temp_directory_path() / ("zelvorn_assetgen_" + std::to_string(::getpid()));
  std::filesystem::remove_all(base);
  for (const char* run : {"a", "b"}) {
    const auto dir = base / run;
    const std::string cmd = "'" + tool + "' --data '" + (dir / "DATA").string() + "' --gen '" + (dir / "gen").string() +
                            "' --music '" + ZELVORN_SOURCE_DIR + "tools/assetgen/music'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(base / "a")) {
    if (!e.is_regular_file()) continue;
    const auto rel = std::filesystem::relative(e.path(), base / "a");
    SCOPED_TRACE(rel.string());
    ASSERT_TRUE(std::filesystem::exists(base / "b" / rel));
    EXPECT_TRUE(Slurp(e.path()) == Slurp(base / "b" / rel));
    ++files;
  }
  // B00-B04, m00-m07 and i00-i04, the three sources (the pictures, the music, the music's
  // table alone), the packs' texts, eleven tracks, four icons
  EXPECT_EQ(files, 5u + 13u + 3u + 1u + 11u + 4u);
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace zv
