#include "platform/sdl/sdl_sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zv::sdl {

// Qualified: a destructor reaches this class's own Finalize, never an override.
TSdlSound::~TSdlSound() { TSdlSound::Finalize(); }

bool TSdlSound::Initialize() {
  if (Device) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kChunkFrames;
  want.callback = &TSdlSound::Callback;
  want.userdata = this;
  // The rate and the channels may be the device's own (the waves are converted to
  // them); the sample format stays ours, for the mixing.
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, &Have,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (!Device) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Voices.assign(kStartChannels, TVoice{});
  SDL_PauseAudioDevice(Device, 0);
  return true;
}

void TSdlSound::Finalize() {
  if (!Device) return;
  SDL_CloseAudioDevice(Device);  // the callback has run for the last time
  Device = 0;
  Voices.clear();
  Cache.clear();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void TSdlSound::Callback(void* self, Uint8* stream, int len) { static_cast<TSdlSound*>(self)->Mix(stream, len); }

void TSdlSound::Mix(Uint8* stream, int len) {
  // As a mixer at full volume: silence, then every voice added with clipping.
  std::memset(stream, Have.silence, static_cast<size_t>(len));
  for (TVoice& v : Voices) {
    if (!v.Next) continue;
    const uint32_t n = std::min(v.Left, static_cast<uint32_t>(len));
    SDL_MixAudioFormat(stream, v.Next, Have.format, n, SDL_MIX_MAXVOLUME);
    v.Next += n;
    v.Left -= n;
    if (v.Left == 0) v.Next = nullptr;
  }
}

const TSdlSound::TCached* TSdlSound::SamplesFor(int index, const TWave& wave) {
  if (index < 0) return nullptr;
  if (static_cast<size_t>(index) >= Cache.size()) Cache.resize(static_cast<size_t>(index) + 1);
  TCached& c = Cache[static_cast<size_t>(index)];
  if (c.Source != wave.Bytes.data() || c.Size != wave.Bytes.size()) {
    // A different wave under this index: converted afresh, and nothing plays the old
    // samples any more.
    if (c.Ready) {
      SDL_LockAudioDevice(Device);
      const uint8_t* begin = c.Samples.data();
      const uint8_t* end = begin + c.Samples.size();
      for (TVoice& v : Voices)
        if (v.Next >= begin && v.Next < end) v = TVoice{};
      SDL_UnlockAudioDevice(Device);
    }
    c = TCached{};
    c.Source = wave.Bytes.data();
    c.Size = wave.Bytes.size();
  }
  if (c.Ready || c.Failed) return c.Ready ? &c : nullptr;
  // Read as SDL reads any WAVE file, then converted to the device's rate, channels
  // and format.
  SDL_AudioSpec spec{};
  Uint8* pcm = nullptr;
  Uint32 bytes = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(wave.Bytes.data(), static_cast<int>(wave.Bytes.size()));
  SDL_AudioCVT cvt{};
  if (rw && SDL_LoadWAV_RW(rw, 1, &spec, &pcm, &bytes) &&
      SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, Have.format, Have.channels, Have.freq) >= 0) {
    c.Samples.resize(static_cast<size_t>(bytes) * static_cast<size_t>(cvt.len_mult));
    std::memcpy(c.Samples.data(), pcm, bytes);
    cvt.buf = c.Samples.data();
    cvt.len = static_cast<int>(bytes);
    if (!cvt.needed || SDL_ConvertAudio(&cvt) == 0) {
      c.Samples.resize(cvt.needed ? static_cast<size_t>(cvt.len_cvt) : bytes);
      c.Samples.shrink_to_fit();
      c.Ready = true;
    }
  }
  if (pcm) SDL_FreeWAV(pcm);
  if (!c.Ready) {
    // Not tried again on every playing; the game goes on without this sound.
    c.Samples.clear();
    c.Failed = true;
    std::fprintf(stderr, "zelvorn: sound %d cannot be played: %s\n", index, SDL_GetError());
  }
  return c.Ready ? &c : nullptr;
}

void TSdlSound::Play(int index, const TWave& wave) {
  if (!Device) return;
  const TCached* c = SamplesFor(index, wave);
  if (!c || c->Samples.empty()) return;
  const TVoice voice{c->Samples.data(), static_cast<uint32_t>(c->Samples.size())};
  SDL_LockAudioDevice(Device);
  auto free = std::find_if(Voices.begin(), Voices.end(), [](const TVoice& v) { return !v.Next; });
  if (free == Voices.end()) {
    // Every voice is busy: double them and start on one of the new ones.
    const size_t have = Voices.size();
    Voices.resize(have < kStartChannels ? kStartChannels : have * 2);
    free = Voices.begin() + static_cast<std::ptrdiff_t>(have);
  }
  *free = voice;
  SDL_UnlockAudioDevice(Device);
}

void TSdlSound::Prepare(int index, const TWave& wave) {
  if (Device) SamplesFor(index, wave);
}

bool TSdlSound::Prepared(int index) const {
  return index >= 0 && static_cast<size_t>(index) < Cache.size() && Cache[static_cast<size_t>(index)].Ready;
}

int TSdlSound::Channels() const { return Device ? static_cast<int>(Voices.size()) : 0; }

int TSdlSound::Playing() const {
  if (!Device) return 0;
  SDL_LockAudioDevice(Device);
  const int n = static_cast<int>(std::count_if(Voices.begin(), Voices.end(), [](const TVoice& v) { return v.Next; }));
  SDL_UnlockAudioDevice(Device);
  return n;
}

}  // namespace zv::sdl
