#pragma once
// Sound: a device that may fail to start, and the wave list whose waves start without
// waiting and overlap every earlier playing, of the same wave or another.
#include <cstdint>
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

class TWaveList {
 public:
  explicit TWaveList(TSoundDevice* device) : Device(device) {}
  void Assign(std::vector<TWave> waves) { Waves = std::move(waves); }
  int Count() const { return static_cast<int>(Waves.size()); }
  const TWave& Wave(int i) const { return Waves[static_cast<size_t>(i)]; }
  // Starts wave i if the device is up; an index that does not exist plays nothing.
  void Play(int i) const;
  // Readies every wave on the device once it is up.
  void Prepare() const;
  TSoundDevice* Sound() const { return Device; }

 private:
  TSoundDevice* Device;
  std::vector<TWave> Waves;
};

}  // namespace zv
