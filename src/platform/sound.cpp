#include "platform/sound.h"

#include <cstring>
#include <exception>

#include "platform/byte_order.h"
#include "platform/errors.h"

namespace zv {

TWave ParseWave(std::vector<uint8_t> bytes, const std::string& name) {
  TWave w;
  const size_t n = bytes.size();
  if (n < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    throw TDataError(name, "not a RIFF WAVE file");
  bool haveFmt = false, haveData = false;
  size_t pos = 12;
  while (pos + 8 <= n) {
    const uint8_t* ch = bytes.data() + pos;
    const uint32_t size = GetLe32(ch + 4);
    if (size > n - pos - 8) throw TDataError(name, "a chunk runs past the end of the file");
    if (std::memcmp(ch, "fmt ", 4) == 0) {
      if (size < 16 || GetLe16(ch + 8) != 1) throw TDataError(name, "not uncompressed PCM");
      w.Channels = GetLe16(ch + 10);
      w.Rate = GetLe32(ch + 12);
      w.Bits = GetLe16(ch + 22);
      haveFmt = true;
    } else if (std::memcmp(ch, "data", 4) == 0) {
      w.DataBytes = size;
      w.DataOffset = pos + 8;
      haveData = true;
    }
    pos += 8 + size + (size & 1);
  }
  if (!haveFmt || !haveData) throw TDataError(name, "format or data chunk missing");
  if (w.Channels < 1 || w.Channels > 2 || (w.Bits != 8 && w.Bits != 16) || w.Rate == 0)
    throw TDataError(name, "unsupported PCM format");
  w.Bytes = std::move(bytes);
  return w;
}

void TWaveList::AssignOnFirstUse(TWaveSource source, std::function<void(const std::string&)> problem) {
  Waves.clear();
  Source = std::move(source);
  Problem = std::move(problem);
}

const std::vector<TWave>& TWaveList::Decoded() const {
  if (!Source) return Waves;
  // Taken out first: whatever happens, the source is asked once.
  const TWaveSource source = std::move(Source);
  Source = nullptr;
  try {
    Waves = source();
  } catch (const std::exception& e) {
    Waves.clear();
    if (Problem) Problem(e.what());
  }
  return Waves;
}

void TWaveList::Play(int i) const {
  // The device first: with sound off nothing is decoded.
  if (!Device || !Device->Initialized() || i < 0 || i >= Count()) return;
  Device->Play(i, Waves[static_cast<size_t>(i)]);
}

void TWaveList::Prepare() const {
  if (!Device || !Device->Initialized()) return;
  for (int i = 0; i < Count(); ++i) Device->Prepare(i, Waves[static_cast<size_t>(i)]);
}

}  // namespace zv
