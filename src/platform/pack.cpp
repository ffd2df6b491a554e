#include "platform/pack.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/zstream.h"

namespace zv {

// Layout (docs/formats.md): after inflating, a 12-byte header, a directory of 48-byte
// entries, then each item's RGB565 pixels in directory order with nothing between them.
namespace {

constexpr uint8_t kMagic[4] = {'Z', 'V', 'G', 'P'};
constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = 12;
constexpr size_t kEntrySize = 48;
constexpr size_t kNameSize = 32;
constexpr uint8_t kFlagTransparent = 1;
// Largest inflated pack: header, a full directory and the most pixels allowed.
constexpr size_t kMaxPayload = kHeaderSize + kPackMaxItems * kEntrySize + 2 * kPackMaxPixels;
// A compressed pack never needs to be larger than its inflated form plus zlib overhead.
constexpr size_t kMaxFileBytes = kMaxPayload + kMaxPayload / 100 + 1024;

void Put16(std::vector<uint8_t>& out, uint16_t v) { PutLe(out, v); }
void Put32(std::vector<uint8_t>& out, uint32_t v) { PutLe(out, v); }

std::string ItemLabel(size_t i, const std::string& name) {
  std::string s = "item " + std::to_string(i);
  if (!name.empty()) s += " (\"" + name + "\")";
  return s;
}

}  // namespace

std::vector<uint8_t> WritePack(const std::vector<TImageItem>& items) {
  if (items.empty() || items.size() > kPackMaxItems) throw TWriteError("a picture pack holds 1 to 256 items");
  std::vector<uint8_t> raw;
  raw.insert(raw.end(), kMagic, kMagic + 4);
  Put16(raw, kVersion);
  Put16(raw, static_cast<uint16_t>(items.size()));
  Put32(raw, 0);  // reserved
  uint64_t offset = kHeaderSize + items.size() * kEntrySize;
  uint64_t totalPixels = 0;
  for (const TImageItem& it : items) {
    const bool patternsOk = (it.PatternWidth == 0 && it.PatternHeight == 0) ||
                            (it.PatternWidth > 0 && it.PatternHeight > 0 && it.PatternWidth <= it.Width &&
                             it.PatternHeight <= it.Height);
    if (it.Name.empty() || it.Name.size() >= kNameSize || it.Width < 1 || it.Height < 1 ||
        it.Width > kPackMaxSide || it.Height > kPackMaxSide || !patternsOk ||
        it.Pixels.size() != static_cast<size_t>(it.Width) * static_cast<size_t>(it.Height))
      throw TWriteError("picture item \"" + it.Name + "\" cannot be stored in a pack");
    for (char c : it.Name)
      if (c < 0x20 || c > 0x7E) throw TWriteError("picture item name \"" + it.Name + "\" is not printable ASCII");
    totalPixels += it.Pixels.size();
    if (totalPixels > kPackMaxPixels) throw TWriteError("picture pack has too many pixels");
    char name[kNameSize] = {};  // a fixed field, zero-padded (the name is shorter)
    it.Name.copy(name, kNameSize - 1);
    raw.insert(raw.end(), name, name + kNameSize);
    Put16(raw, static_cast<uint16_t>(it.Width));
    Put16(raw, static_cast<uint16_t>(it.Height));
    Put16(raw, static_cast<uint16_t>(it.PatternWidth));
    Put16(raw, static_cast<uint16_t>(it.PatternHeight));
    raw.push_back(it.Transparent ? kFlagTransparent : 0);
    raw.push_back(it.TransparentColor.R);
    raw.push_back(it.TransparentColor.G);
    raw.push_back(it.TransparentColor.B);
    Put32(raw, static_cast<uint32_t>(offset));
    offset += 2 * it.Pixels.size();
  }
  for (const TImageItem& it : items)
    for (uint16_t p : it.Pixels) Put16(raw, p);
  return Deflate(raw, 9);
}

std::vector<TImageItem> ReadPack(std::span<const uint8_t> file, const std::string& fileName,
                                 const TPackLimits& limits) {
  const size_t maxPayload = kHeaderSize + limits.MaxItems * kEntrySize + 2 * limits.MaxPixels;
  const std::vector<uint8_t> raw = Inflate(file, std::min(maxPayload, kMaxPayload), fileName);
  auto fail = [&](const std::string& fault) -> TDataError { return TDataError(fileName, fault); };
  const size_t size = raw.size();
  const uint8_t* p = raw.data();
  if (size < kHeaderSize) throw fail("not a picture pack (too short for its header)");
  if (std::memcmp(p, kMagic, 4) != 0) throw fail("not a picture pack (wrong signature)");
  if (GetLe16(p + 4) != kVersion) throw fail("unsupported picture pack version " + std::to_string(GetLe16(p + 4)));
  const uint32_t count = GetLe16(p + 6);
  if (count == 0) throw fail("the picture pack holds no items");
  if (count > limits.MaxItems) throw fail("the picture pack declares " + std::to_string(count) + " items, more than " + std::to_string(limits.MaxItems));
  if (GetLe32(p + 8) != 0) throw fail("reserved header field is not zero");
  const size_t dirEnd = kHeaderSize + static_cast<size_t>(count) * kEntrySize;
  if (size < dirEnd) throw fail("the item directory is cut short");

  // First pass: validate the whole directory, so nothing is allocated for a bad pack.
  struct TEntry {
    std::string Name;
    int32_t W, H, PW, PH;
    bool Transparent;
    TRgb Key;
    size_t Offset;
  };
  std::vector<TEntry> entries;
  entries.reserve(count);
  uint64_t totalPixels = 0;
  size_t expected = dirEnd;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = p + kHeaderSize + static_cast<size_t>(i) * kEntrySize;
    TEntry en{};
    size_t len = 0;
    while (len < kNameSize && e[len] != 0) ++len;
    if (len == 0) throw fail(ItemLabel(i, "") + ": the name is empty");
    if (len == kNameSize) throw fail(ItemLabel(i, "") + ": the name is not terminated");
    for (size_t k = 0; k < len; ++k)
      if (e[k] < 0x20 || e[k] > 0x7E) throw fail(ItemLabel(i, "") + ": the name holds a non-printable byte");
    for (size_t k = len; k < kNameSize; ++k)
      if (e[k] != 0) throw fail(ItemLabel(i, "") + ": bytes after the end of the name");
    en.Name.assign(reinterpret_cast<const char*>(e), len);
    const std::string label = ItemLabel(i, en.Name);
    en.W = GetLe16(e + 32);
    en.H = GetLe16(e + 34);
    en.PW = GetLe16(e + 36);
    en.PH = GetLe16(e + 38);
    const uint8_t flags = e[40];
    en.Key = TRgb{e[41], e[42], e[43]};
    const uint32_t offset = GetLe32(e + 44);
    if (en.W < 1 || en.H < 1) throw fail(label + ": the picture is " + std::to_string(en.W) + " x " + std::to_string(en.H) + " pixels (zero size)");
    if (en.W > limits.MaxSide || en.H > limits.MaxSide)
      throw fail(label + ": the picture is " + std::to_string(en.W) + " x " + std::to_string(en.H) + " pixels, larger than " + std::to_string(limits.MaxSide));
    if ((en.PW == 0) != (en.PH == 0)) throw fail(label + ": only one of the pattern sides is zero");
    if (en.PW > en.W || en.PH > en.H) throw fail(label + ": the pattern is larger than the picture");
    if (flags & ~kFlagTransparent) throw fail(label + ": unknown flags " + std::to_string(flags));
    en.Transparent = (flags & kFlagTransparent) != 0;
    const uint64_t pixels = static_cast<uint64_t>(en.W) * static_cast<uint64_t>(en.H);
    totalPixels += pixels;
    if (totalPixels > limits.MaxPixels) throw fail(label + ": the pack holds more than " + std::to_string(limits.MaxPixels) + " pixels");
    en.Offset = offset;
    entries.push_back(std::move(en));
  }
  // Second pass, once the sizes are known to be sane: the pixel runs must tile the rest
  // of the pack exactly, in directory order.
  for (uint32_t i = 0; i < count; ++i) {
    const TEntry& en = entries[i];
    const std::string label = ItemLabel(i, en.Name);
    const uint64_t bytes = 2 * static_cast<uint64_t>(en.W) * static_cast<uint64_t>(en.H);
    if (en.Offset > size || bytes > size - en.Offset) throw fail(label + ": the pixel data lies past the end of the pack");
    if (en.Offset != expected) throw fail(label + ": the pixel data does not follow the previous item's");
    expected = en.Offset + static_cast<size_t>(bytes);
  }
  if (expected != size) throw fail(std::to_string(size - expected) + " unexpected bytes after the last picture");

  std::vector<TImageItem> items;
  items.reserve(count);
  for (const TEntry& en : entries) {
    TImageItem it;
    it.Name = en.Name;
    it.Width = en.W;
    it.Height = en.H;
    it.PatternWidth = en.PW;
    it.PatternHeight = en.PH;
    it.Transparent = en.Transparent;
    it.TransparentColor = en.Key;
    it.Pixels.resize(static_cast<size_t>(en.W) * static_cast<size_t>(en.H));
    const uint8_t* src = p + en.Offset;
    for (size_t k = 0; k < it.Pixels.size(); ++k) it.Pixels[k] = GetLe16(src + 2 * k);
    items.push_back(std::move(it));
  }
  return items;
}

std::vector<TImageItem> ReadPackFile(const std::string& path) {
  return ReadPack(ReadWholeFile(path, kMaxFileBytes), path);
}

}  // namespace zv
