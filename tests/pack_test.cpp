// Picture packs: what is written reads back unchanged, and every kind of damaged pack
// is refused with a TDataError that names the file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/errors.h"
#include "platform/pack.h"
#include "platform/zstream.h"

namespace zv {
namespace {

TImageItem MakeItem(const std::string& name, int w, int h, int pw, int ph, bool keyed) {
  TImageItem it;
  it.Name = name;
  it.Width = w;
  it.Height = h;
  it.PatternWidth = pw;
  it.PatternHeight = ph;
  it.Transparent = keyed;
  it.TransparentColor = keyed ? TRgb{4, 2, 4} : TRgb{};
  it.Pixels.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < it.Pixels.size(); ++i) it.Pixels[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
  return it;
}

std::vector<TImageItem> SampleItems() {
  return {MakeItem("L1_01(out)", 240, 48, 48, 48, true), MakeItem("m00", 64, 40, 0, 0, false),
          MakeItem("x", 1, 1, 1, 1, true)};
}

TEST(PackTest, RoundTripKeepsEveryPropertyAndPixel) {
  const auto items = SampleItems();
  const auto bytes = WritePack(items);
  EXPECT_EQ(ReadPack(bytes, "t.gp"), items);
  // Same input, same bytes.
  EXPECT_EQ(WritePack(items), bytes);
}

// The inflated layout, so that single fields can be damaged: header 12 bytes, 48-byte
// directory entries (name 32, w, h, pw, ph, flags, key RGB, offset), then the pixels.
std::vector<uint8_t> RawOf(const std::vector<TImageItem>& items) {
  return Inflate(WritePack(items), 1 << 26, "raw");
}
void Set16(std::vector<uint8_t>& raw, size_t at, uint16_t v) {
  raw[at] = static_cast<uint8_t>(v);
  raw[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Set32(std::vector<uint8_t>& raw, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) raw[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
constexpr size_t kEntry0 = 12, kEntry1 = 12 + 48;

struct TDamage {
  const char* What;
  std::function<void(std::vector<uint8_t>&)> Apply;
  const char* Fault;  // part of the message
};

TEST(PackTest, DamagedPacksAreRefusedNamingTheFile) {
  const std::vector<TDamage> cases = {
      {"wrong signature", [](auto& r) { r[0] = 'X'; }, "signature"},
      {"unknown version", [](auto& r) { Set16(r, 4, 2); }, "version"},
      {"no items", [](auto& r) { Set16(r, 6, 0); }, "no items"},
      {"too many items", [](auto& r) { Set16(r, 6, kPackMaxItems + 1); }, "more than"},
      {"directory cut short", [](auto& r) { r.resize(12 + 48 + 10); }, "directory"},
      {"zero width", [](auto& r) { Set16(r, kEntry0 + 32, 0); }, "zero size"},
      {"zero height", [](auto& r) { Set16(r, kEntry1 + 34, 0); }, "zero size"},
      {"huge side", [](auto& r) { Set16(r, kEntry0 + 32, kPackMaxSide + 1); }, "larger than"},
      {"too many pixels", [](auto& r) { Set16(r, kEntry0 + 32, 4096); Set16(r, kEntry0 + 34, 4096); Set16(r, kEntry1 + 32, 4096); Set16(r, kEntry1 + 34, 4096); }, "more than"},
      {"pattern wider than picture", [](auto& r) { Set16(r, kEntry0 + 36, 241); }, "pattern"},
      {"one pattern side zero", [](auto& r) { Set16(r, kEntry0 + 38, 0); }, "pattern"},
      {"unknown flag", [](auto& r) { r[kEntry0 + 40] |= 0x80; }, "flags"},
      {"empty name", [](auto& r) { r[kEntry0] = 0; }, "name"},
      {"unprintable name", [](auto& r) { r[kEntry0 + 1] = 7; }, "name"},
      {"unterminated name", [](auto& r) { std::memset(r.data() + kEntry0, 'a', 32); }, "name"},
      {"offset past end", [](auto& r) { Set32(r, kEntry1 + 44, static_cast<uint32_t>(r.size())); }, "past the end"},
      {"offset overlapping", [](auto& r) { Set32(r, kEntry1 + 44, 12 + 3 * 48); }, "does not follow"},
      {"trailing bytes", [](auto& r) { r.push_back(0); r.push_back(0); }, "unexpected bytes"},
      {"missing bytes", [](auto& r) { r.resize(r.size() - 2); }, "past the end"},
      {"header only", [](auto& r) { r.resize(8); }, "too short"},
  };
  const auto items = SampleItems();
  for (const TDamage& c : cases) {
    SCOPED_TRACE(c.What);
    auto raw = RawOf(items);
    c.Apply(raw);
    const auto file = Deflate(raw, 6);
    try {
      ReadPack(file, "DATA/B03.gp");
      ADD_FAILURE() << "accepted";
    } catch (const TDataError& e) {
      EXPECT_EQ(e.FileName, "DATA/B03.gp");
      EXPECT_NE(std::string(e.what()).find(c.Fault), std::string::npos) << e.what();
    }
  }
}

TEST(PackTest, BrokenCompressionIsRefused) {
  auto file = WritePack(SampleItems());
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"truncated stream", std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(file.size() / 2))},
      {"bad checksum", [&] { auto f = file; f.back() ^= 0xFF; return f; }()},
      {"trailing bytes after the stream", [&] { auto f = file; f.push_back(1); return f; }()},
      {"not zlib", {'G', 'P', 0, 1, 2, 3, 4, 5}},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    EXPECT_THROW(ReadPack(bytes, "m01.gp"), TDataError);
  }
}

TEST(PackTest, MissingFileIsADataErrorAndTheListStaysAsItWas) {
  TImageList list("ilB", nullptr);
  list.Add(MakeItem("floor", 48, 48, 48, 48, false));
  EXPECT_THROW(list.LoadFromFile("/nonexistent/zelvorn/B00.gp"), TDataError);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Item(0).Name, "floor");
}

TEST(PackTest, WriterRefusesItemsAPackCannotHold) {
  auto noName = SampleItems();
  noName[0].Name = "";
  EXPECT_THROW(WritePack(noName), TWriteError);
  auto shortPixels = SampleItems();
  shortPixels[1].Pixels.pop_back();
  EXPECT_THROW(WritePack(shortPixels), TWriteError);
  EXPECT_THROW(WritePack({}), TWriteError);
}

}  // namespace
}  // namespace zv
