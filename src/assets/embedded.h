#pragma once
// The pictures and sounds stored in the program. Their bytes are generated at build
// time (embedded_assets.cpp); these functions decode them.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/image_list.h"
#include "platform/sound.h"

namespace zv {

// Raw generated blobs (defined in the generated embedded_assets.cpp).
struct TEmbeddedBlob {
  const uint8_t* Data;
  size_t Size;
  std::span<const uint8_t> Span() const { return {Data, Size}; }
};
TEmbeddedBlob EmbeddedLevelPack();   // ilS as a picture pack
TEmbeddedBlob EmbeddedActorPack();   // ilP as a picture pack
TEmbeddedBlob EmbeddedDeskJpeg();    // "Desk" 640 x 32
TEmbeddedBlob EmbeddedDigitsJpeg();  // "Digits" 220 x 352
TEmbeddedBlob EmbeddedTop10Jpeg();   // top-ten window art 300 x 440
TEmbeddedBlob EmbeddedNameJpeg();    // name window art 300 x 200
TEmbeddedBlob EmbeddedWave(int index);  // 0-7, RIFF WAVE
TEmbeddedBlob EmbeddedIconPng(int size);  // application icon, size 48, 64, 128 or 256; empty if none

// A music track (Ogg Vorbis, stereo), rendered from its score at build time. The
// browser build holds the table without the bytes (Ogg empty): the page fetches
// music/<Name>.ogg instead.
struct TEmbeddedTrack {
  TEmbeddedBlob Ogg{nullptr, 0};
  const char* Name = "";
  uint32_t Frames = 0;  // its length in stereo frames, exactly
  uint32_t Rate = 0;
  bool Loops = false;   // repeats without a seam, from its end to its start
};
int EmbeddedTrackCount();
TEmbeddedTrack EmbeddedTrack(int index);  // catalogue order (TMusic); empty if none

// A file the build wrote to the DATA folder: its name, size and the CRC-32 of its bytes.
struct TDataFileSum {
  const char* Name;
  uint64_t Size;
  uint32_t Crc32;
};
// Every picture pack of the DATA folder as this build wrote it.
std::span<const TDataFileSum> BuiltDataFiles();

// Decoded lists, checked against the catalogue; throw TDataError when the build
// produced something else.
std::vector<TImageItem> LoadLevelPictures();
std::vector<TImageItem> LoadActorPictures();
std::vector<TImageItem> LoadDeskPictures();
std::vector<TWave> LoadWaves();

}  // namespace zv
