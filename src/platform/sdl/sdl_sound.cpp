#include "platform/sdl/sdl_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

namespace zv::sdl {

// Qualified: a destructor reaches this class's own Finalize, never an override.
TSdlSound::~TSdlSound() { TSdlSound::Finalize(); }

bool TSdlSound::Initialize() {
  if (Ready) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kStartChannels);
  Ready = true;
  return true;
}

void TSdlSound::Finalize() {
  if (!Ready) return;
  Mix_HaltChannel(-1);
  for (TCached& c : Cache)
    if (c.Chunk) Mix_FreeChunk(c.Chunk);
  Cache.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  Ready = false;
}

Mix_Chunk* TSdlSound::ChunkFor(int index, const TWave& wave) {
  if (index < 0) return nullptr;
  if (static_cast<size_t>(index) >= Cache.size()) Cache.resize(static_cast<size_t>(index) + 1);
  TCached& c = Cache[static_cast<size_t>(index)];
  if (c.Source != wave.Bytes.data() || c.Size != wave.Bytes.size()) {
    // A different wave under this index: convert afresh.
    if (c.Chunk) Mix_FreeChunk(c.Chunk);
    c = TCached{nullptr, wave.Bytes.data(), wave.Bytes.size(), false};
  }
  if (!c.Chunk && !c.Failed) {
    SDL_RWops* rw = SDL_RWFromConstMem(wave.Bytes.data(), static_cast<int>(wave.Bytes.size()));
    c.Chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!c.Chunk) {
      // Not tried again on every playing; the game goes on without this sound.
      c.Failed = true;
      std::fprintf(stderr, "zelvorn: sound %d cannot be played: %s\n", index, Mix_GetError());
    }
  }
  return c.Chunk;
}

void TSdlSound::Play(int index, const TWave& wave) {
  if (!Ready) return;
  Mix_Chunk* chunk = ChunkFor(index, wave);
  if (!chunk) return;
  if (Mix_PlayChannel(-1, chunk, 0) >= 0) return;
  // Every channel is busy: double them and start on one of the new ones.
  const int have = Mix_AllocateChannels(-1);
  if (Mix_AllocateChannels(have < kStartChannels ? kStartChannels : have * 2) > have) Mix_PlayChannel(have, chunk, 0);
}

void TSdlSound::Prepare(int index, const TWave& wave) {
  if (Ready) ChunkFor(index, wave);
}

bool TSdlSound::Prepared(int index) const {
  return index >= 0 && static_cast<size_t>(index) < Cache.size() && Cache[static_cast<size_t>(index)].Chunk;
}

int TSdlSound::Channels() const { return Ready ? Mix_AllocateChannels(-1) : 0; }

int TSdlSound::Playing() const { return Ready ? Mix_Playing(-1) : 0; }

}  // namespace zv::sdl
