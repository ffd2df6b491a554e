#pragma once
// The eight waves, synthesised (square, triangle, noise, pitch sweeps, short envelopes).
#include <cstdint>
#include <vector>

namespace ag {

struct TWaveFormat {
  int Channels, Rate, Bits;
  uint32_t DataBytes;
};
// Channels, rate, bits and data length of each wave, in list order.
extern const TWaveFormat kWaveFormats[8];

// RIFF WAVE files, uncompressed PCM, in list order.
std::vector<std::vector<uint8_t>> MakeWaves();

}  // namespace ag
