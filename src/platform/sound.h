#pragma once
// Sound: a device that may fail to start, and the wave list whose waves start without
// waiting and overlap every earlier playing, of the same wave or another.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zv {

// One RIFF WAVE file (uncompressed PCM) as stored in the program.
struct TWave {
  std::vector<uint8_t> Bytes;
  // Parsed from Bytes by ParseWave.
  uint16_t Channels = 0;
  uint32_t Rate = 0;
  uint16_t Bits = 0;
  uint32_t DataBytes = 0;
  size_t DataOffset = 0;
};

// Parses the RIFF header; throws TDataError naming `name` when it is not PCM WAVE.
TWave ParseWave(std::vector<uint8_t> bytes, const std::string& name);

class TSoundDevice {
 public:
  virtual ~TSoundDevice() = default;
  virtual bool Initialize() = 0;  // false when no device can be opened
  virtual void Finalize() = 0;
  virtual bool Initialized() const = 0;
  // Starts wave `index` of `wave` from its beginning, alongside anything playing.
  virtual void Play(int index, const TWave& wave) = 0;
  // Readies wave `index` for playing (a device that converts waves does it here, once,
  // rather than in the frame that first plays it).
  virtual void Prepare(int /*index*/, const TWave& /*wave*/) {}
};

// A device that works and records which waves start (the runner and the tests).
class TRecordingSound : public TSoundDevice {
 public:
  bool Initialize() override { Ready = !FailInit; if (Ready) ++InitCount; return Ready; }
  void Finalize() override { Ready = false; }
  bool Initialized() const override { return Ready; }
  void Play(int index, const TWave&) override { Started.push_back(index); }

  bool FailInit = false;     // simulate a machine without audio
  int InitCount = 0;
  std::vector<int> Started;  // every wave started, in order

 private:
  bool Ready = false;
};

// Makes the waves when they are first needed; throws (a TDataError naming the wave)
// when they cannot be made.
using TWaveSource = std::function<std::vector<TWave>()>;

class TWaveList {
 public:
  explicit TWaveList(TSoundDevice* device) : Device(device) {}
  void Assign(std::vector<TWave> waves) {
    Source = nullptr;
    Waves = std::move(waves);
  }
  // The waves come from `source` when one is first needed with the device up (played
  // or readied), once: with sound off or no sound device they are never made. A source
  // that fails leaves the list empty (nothing plays), is not asked again, and its
  // message goes to `problem` at that first use.
  void AssignOnFirstUse(TWaveSource source, std::function<void(const std::string&)> problem);
  int Count() const { return static_cast<int>(Decoded().size()); }
  const TWave& Wave(int i) const { return Decoded()[static_cast<size_t>(i)]; }
  bool Pending() const { return static_cast<bool>(Source); }
  // Starts wave i if the device is up; an index that does not exist plays nothing.
  void Play(int i) const;
  // Readies every wave on the device once it is up.
  void Prepare() const;
  TSoundDevice* Sound() const { return Device; }

 private:
  const std::vector<TWave>& Decoded() const;

  TSoundDevice* Device;
  // Mutable: a list assigned for first use is filled by its first player.
  mutable std::vector<TWave> Waves;
  mutable TWaveSource Source;
  std::function<void(const std::string&)> Problem;
};

}  // namespace zv
