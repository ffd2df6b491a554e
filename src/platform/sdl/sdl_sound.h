#pragma once
// The sound device over SDL's own audio: every playing gets a voice of its own, mixed
// with the others in the audio callback, and the voices grow when all are busy, so a
// wave started again while it still plays plays a second time alongside, with no limit.
// SDL2_mixer would do the same, but it brings some twenty libraries for music formats
// the game never plays, and loading them was a third of the program's start-up.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/sound.h"

namespace zv::sdl {

class TSdlSound : public TSoundDevice {
 public:
  // Frames per mixing buffer: 512 at 44.1 kHz is under 12 ms, so a sound starts
  // within a frame of the event that played it.
  static constexpr int kChunkFrames = 512;
  static constexpr int kRate = 44100;
  static constexpr int kStartChannels = 16;

  TSdlSound() = default;
  ~TSdlSound() override;
  TSdlSound(const TSdlSound&) = delete;
  TSdlSound& operator=(const TSdlSound&) = delete;

  // Opens the audio device; false (and nothing held) when there is none.
  bool Initialize() override;
  void Finalize() override;
  bool Initialized() const override { return Device != 0; }
  // Converts the wave to the device's format (kept per index; done by Prepare when
  // play starts or the sound is switched on, else on its first playing) and starts it
  // on a free voice.
  void Play(int index, const TWave& wave) override;
  void Prepare(int index, const TWave& wave) override;
  bool Prepared(int index) const;  // converted and kept

  int Channels() const;  // voices allocated
  int Playing() const;   // voices playing now

 private:
  struct TCached {
    std::vector<uint8_t> Samples;     // in the device's format
    const uint8_t* Source = nullptr;  // the wave bytes the samples were made from
    size_t Size = 0;
    bool Ready = false;
    bool Failed = false;
  };
  struct TVoice {
    const uint8_t* Next = nullptr;  // nullptr: free
    uint32_t Left = 0;              // bytes still to play
  };
  const TCached* SamplesFor(int index, const TWave& wave);
  static void Callback(void* self, Uint8* stream, int len);
  void Mix(Uint8* stream, int len);

  SDL_AudioDeviceID Device = 0;
  SDL_AudioSpec Have{};
  std::vector<TCached> Cache;
  std::vector<TVoice> Voices;  // shared with the audio thread: changed under the device lock
};

}  // namespace zv::sdl
