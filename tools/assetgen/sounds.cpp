#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/byte_order.h"

namespace ag {

const TWaveFormat kWaveFormats[8] = {
    {2, 22050, 16, 5584},  {2, 22050, 8, 18200}, {2, 22050, 8, 7644},  {2, 22050, 8, 31548},
    {2, 22050, 8, 9640},   {2, 22050, 8, 33248}, {2, 22050, 8, 11440}, {2, 16000, 8, 49284},
};

namespace {

// Deterministic white noise.
class TNoise {
 public:
  double Next() {
    S = S * 1664525u + 1013904223u;
    return ((S >> 8) & 0xFFFF) / 32768.0 - 1.0;
  }
 private:
  uint32_t S = 22222u;
};

double Square(double phase, double duty) { return std::fmod(phase, 1.0) < duty ? 1.0 : -1.0; }
double Triangle(double phase) {
  const double p = std::fmod(phase, 1.0);
  return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
}

// Envelope: linear attack, then exponential-ish decay to zero at the end.
double Env(double t, double len, double attack, double power) {
  if (t < attack) return t / attack;
  const double u = std::clamp((t - attack) / std::max(1e-6, len - attack), 0.0, 1.0);
  return std::pow(1 - u, power);
}

// One-pole low-pass filter.
struct TLowPass {
  double Y = 0;
  double Run(double x, double cutoff, double rate) {
    const double a = 1 - std::exp(-2 * M_PI * cutoff / rate);
    Y += a * (x - Y);
    return Y;
  }
};

// Loudness of every wave: RMS of its loudest 50 ms, in dB below full scale. The tick
// sounds three times on every rise of every bomb on the screen, so it sits lower.
constexpr double kLoudDb = -12.0;
constexpr double kTickLoudDb = -15.0;
// Highest sample after mastering: 1.5 dB of headroom, so a wave never clips.
constexpr double kPeak = 0.84;

// Fades both ends to rest over 2 ms (no click when a wave starts or stops).
void FadeEnds(std::vector<double>& s, double rate) {
  const size_t fade = std::min<size_t>(s.size() / 4, static_cast<size_t>(rate / 500));
  for (size_t i = 0; i < fade; ++i) {
    const double g = static_cast<double>(i) / static_cast<double>(fade);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

// Takes out any offset (square waves of uneven duty carry one), brings the loudest
// 50 ms to `loudDb` and keeps the peak below kPeak.
void Master(std::vector<double>& s, double rate, double loudDb) {
  // A DC blocker (high-pass at 20 Hz): subtracting the mean would leave the offset
  // standing where the sound has died away.
  const double pole = 1 - 2 * M_PI * 20 / rate;
  double lastIn = 0, lastOut = 0;
  for (double& v : s) {
    const double out = v - lastIn + pole * lastOut;
    lastIn = v;
    v = lastOut = out;
  }
  FadeEnds(s, rate);
  const size_t win = std::min(s.size(), static_cast<size_t>(rate * 0.05));
  double loudest = 0, energy = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    energy += s[i] * s[i];
    if (i >= win) energy -= s[i - win] * s[i - win];
    if (i + 1 >= win) loudest = std::max(loudest, std::sqrt(std::max(0.0, energy) / static_cast<double>(win)));
  }
  double peak = 0;
  for (double v : s) peak = std::max(peak, std::abs(v));
  if (loudest <= 0 || peak <= 0) return;
  const double gain = std::min(std::pow(10.0, loudDb / 20) / loudest, kPeak / peak);
  for (double& v : s) v *= gain;
}

std::vector<double> Render(const TWaveFormat& f, const std::function<double(double t, double len, double rate)>& gen,
                           double loudDb = kLoudDb) {
  const uint32_t frames = f.DataBytes / (f.Channels * f.Bits / 8);
  std::vector<double> s(frames);
  const double len = static_cast<double>(frames) / f.Rate;
  for (uint32_t i = 0; i < frames; ++i) s[i] = gen(static_cast<double>(i) / f.Rate, len, f.Rate);
  FadeEnds(s, f.Rate);
  Master(s, f.Rate, loudDb);
  return s;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) { zv::PutLe(out, static_cast<uint16_t>(v)); }
void Put32(std::vector<uint8_t>& out, uint32_t v) { zv::PutLe(out, v); }

// Byte by byte: GCC 12 flags range inserts into a growing vector with a false
// -Wstringop-overflow.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

std::vector<uint8_t> Encode(const TWaveFormat& f, const std::vector<double>& s) {
  std::vector<uint8_t> out;
  out.reserve(44 + f.DataBytes);
  const uint32_t block = static_cast<uint32_t>(f.Channels * f.Bits / 8);
  PutTag(out, "RIFF");
  Put32(out, 36 + f.DataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(f.Channels));
  Put32(out, static_cast<uint32_t>(f.Rate));
  Put32(out, static_cast<uint32_t>(f.Rate) * block);
  Put16(out, block);
  Put16(out, static_cast<uint32_t>(f.Bits));
  PutTag(out, "data");
  Put32(out, f.DataBytes);
  for (double v : s) {
    v = std::clamp(v, -1.0, 1.0);
    for (int c = 0; c < f.Channels; ++c) {
      if (f.Bits == 16) {
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32000))));
      } else {
        out.push_back(static_cast<uint8_t>(std::clamp(128 + std::lround(v * 126), 0L, 255L)));
      }
    }
  }
  return out;
}

// Wave 0: a dot eaten: a high soft blip, triangle rising a little.
std::vector<uint8_t> DotEatenWave() {
  double ph = 0;
  return Encode(kWaveFormats[0], Render(kWaveFormats[0], [&](double t, double len, double rate) {
    const double f = 1320 + 600 * (t / len);
    ph += f / rate;
    return 0.45 * Triangle(ph) * Env(t, len, 0.004, 1.6);
  }));
}

// Wave 1: firing: a zappy rising sweep, square with a shrinking duty.
std::vector<uint8_t> FiringWave() {
  double ph = 0;
  TLowPass lp;
  return Encode(kWaveFormats[1], Render(kWaveFormats[1], [&](double t, double len, double rate) {
    const double u = t / len;
    const double f = 220 + 1500 * std::pow(u, 0.6) + 40 * std::sin(t * 2 * M_PI * 30);
    ph += f / rate;
    const double v = Square(ph, 0.5 - 0.35 * u);
    return 0.5 * lp.Run(v, 5000, rate) * Env(t, len, 0.005, 2.2);
  }));
}

// Wave 2: a shot bursting: a short noise pop.
std::vector<uint8_t> ShotBurstWave(TNoise& noise) {
  TLowPass lp;
  return Encode(kWaveFormats[2], Render(kWaveFormats[2], [&](double t, double len, double rate) {
    const double u = t / len;
    return 0.85 * lp.Run(noise.Next(), 3500 - 2800 * u, rate) * Env(t, len, 0.002, 3.0) * 1.6;
  }));
}

// Wave 3: ignition: a low noise boom with a falling thump under it.
std::vector<uint8_t> IgnitionWave(TNoise& noise) {
  TLowPass lp, lp2;
  double ph = 0;
  return Encode(kWaveFormats[3], Render(kWaveFormats[3], [&](double t, double len, double rate) {
    const double u = t / len;
    const double n = lp2.Run(lp.Run(noise.Next(), 900 * (1 - u) + 120, rate), 700 * (1 - u) + 90, rate);
    ph += (90 - 55 * u) / rate;
    const double thump = std::sin(2 * M_PI * ph) * std::exp(-t * 7);
    return (2.6 * n + 0.55 * thump) * Env(t, len, 0.003, 1.4);
  }));
}

// Wave 4: a machine dying: a falling metallic clank (two detuned squares, inharmonic).
std::vector<uint8_t> MachineDyingWave(TNoise& noise) {
  double p1 = 0, p2 = 0, p3 = 0;
  return Encode(kWaveFormats[4], Render(kWaveFormats[4], [&](double t, double len, double rate) {
    const double u = t / len;
    const double f = 880 * std::pow(0.32, u);
    p1 += f / rate;
    p2 += f * 1.414 / rate;
    p3 += f * 2.76 / rate;
    const double v = 0.45 * Square(p1, 0.5) + 0.3 * Square(p2, 0.3) + 0.2 * std::sin(2 * M_PI * p3);
    return 0.55 * (v + 0.15 * noise.Next()) * Env(t, len, 0.002, 1.8);
  }));
}

// Wave 5: a pickup: a bright three-note arpeggio.
std::vector<uint8_t> PickupWave() {
  double ph = 0;
  return Encode(kWaveFormats[5], Render(kWaveFormats[5], [&](double t, double len, double rate) {
    const double notes[3] = {1046.5, 1318.5, 1568.0};
    const double step = 0.09;
    const int n = std::min(2, static_cast<int>(t / step));
    ph += notes[n] / rate;
    const double local = t - n * step;
    const double noteEnv = n < 2 ? Env(local, step, 0.003, 0.5) : Env(t - 2 * step, len - 2 * step, 0.003, 2.0);
    const double v = 0.6 * Square(ph, 0.25) + 0.3 * Square(ph * 2, 0.5);
    return 0.42 * v * noteEnv;
  }));
}

// Wave 6: the bomb's tick: a dry click with a faint wooden knock after it.
std::vector<uint8_t> BombTickWave(TNoise& noise) {
  TLowPass lp;
  double ph = 0;
  return Encode(kWaveFormats[6], Render(kWaveFormats[6], [&](double t, double, double rate) {
    ph += 1900 / rate;
    const double click = (t < 0.012) ? (0.7 * noise.Next() + 0.5 * Square(ph, 0.5)) * (1 - t / 0.012) : 0;
    const double knock = std::sin(2 * M_PI * 420 * t) * std::exp(-t * 38) * 0.5;
    return lp.Run(click + knock, 6000, rate) * 1.2;
  }, kTickLoudDb));
}

// Wave 7: the hero dying: a long falling wail with vibrato.
std::vector<uint8_t> HeroDyingWave() {
  double ph = 0;
  return Encode(kWaveFormats[7], Render(kWaveFormats[7], [&](double t, double len, double rate) {
    const double u = t / len;
    const double f = (760 * std::pow(0.14, u)) * (1 + 0.06 * std::sin(2 * M_PI * 7 * t));
    ph += f / rate;
    const double v = 0.6 * Triangle(ph) + 0.35 * Square(ph, 0.5);
    return 0.6 * v * Env(t, len, 0.01, 1.2);
  }));
}

}  // namespace

std::vector<std::vector<uint8_t>> MakeWaves() {
  // One noise source for all, drawn from in the waves' order.
  TNoise noise;
  std::vector<std::vector<uint8_t>> waves;
  waves.push_back(DotEatenWave());
  waves.push_back(FiringWave());
  waves.push_back(ShotBurstWave(noise));
  waves.push_back(IgnitionWave(noise));
  waves.push_back(MachineDyingWave(noise));
  waves.push_back(PickupWave());
  waves.push_back(BombTickWave(noise));
  waves.push_back(HeroDyingWave());
  return waves;
}

}  // namespace ag
