#pragma once
// The sound device over SDL2_mixer: every playing gets a mixer channel of its own, and
// the channels grow when all are busy, so a wave started again while it still plays
// plays a second time alongside, with no limit.
#include <cstdint>
#include <vector>

#include "platform/sound.h"

struct Mix_Chunk;

namespace zv::sdl {

class TSdlSound : public TSoundDevice {
 public:
  // Frames per mixing buffer: 512 at 44.1 kHz is under 12 ms, so a sound starts
  // within a frame of the event that played it.
  static constexpr int kChunkFrames = 512;
  static constexpr int kStartChannels = 16;

  TSdlSound() = default;
  ~TSdlSound() override;
  TSdlSound(const TSdlSound&) = delete;
  TSdlSound& operator=(const TSdlSound&) = delete;

  // Opens the audio device; false (and nothing held) when there is none.
  bool Initialize() override;
  void Finalize() override;
  bool Initialized() const override { return Ready; }
  // Converts the wave to the device's format (kept per index; done by Prepare before
  // the first play frame or when the sound is switched on, else on its first playing)
  // and starts it on a free channel.
  void Play(int index, const TWave& wave) override;
  void Prepare(int index, const TWave& wave) override;
  bool Prepared(int index) const;  // converted and kept

  int Channels() const;  // mixer channels allocated
  int Playing() const;   // channels playing now

 private:
  struct TCached {
    Mix_Chunk* Chunk = nullptr;
    const uint8_t* Source = nullptr;  // the wave bytes the chunk was made from
    size_t Size = 0;
    bool Failed = false;
  };
  Mix_Chunk* ChunkFor(int index, const TWave& wave);

  bool Ready = false;
  std::vector<TCached> Cache;
};

}  // namespace zv::sdl
