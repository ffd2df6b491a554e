#include "synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "loudness.h"
#include "platform/fnv.h"
#include "vorbis_writer.h"

namespace ag {

namespace {

// Deterministic white noise, seeded per note, so that a note sounds the same wherever
// it falls (the loop's end and start are made of the same notes).
class TNoteNoise {
 public:
  explicit TNoteNoise(uint32_t seed) : S(seed * 2654435761u + 12345u) {}
  double Next() {
    S = S * 1664525u + 1013904223u;
    return ((S >> 8) & 0xFFFF) / 32768.0 - 1.0;
  }

 private:
  uint32_t S;
};

// The step of a band-limited edge (PolyBLEP): takes the alias out of saws and pulses.
double Blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

double Saw(double ph, double dt) { return 2 * ph - 1 - Blep(ph, dt); }
double Pulse(double ph, double duty, double dt) {
  double v = (ph < duty ? 1.0 : -1.0) + Blep(ph, dt) - Blep(std::fmod(ph + 1 - duty, 1.0), dt);
  return v - (2 * duty - 1);  // without its offset
}
double Tri(double ph) { return ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph; }
double Sin(double ph) { return std::sin(2 * M_PI * ph); }

struct TOnePole {
  double Y = 0;
  double LowPass(double x, double a) { return Y += a * (x - Y); }
};
double PoleCoefficient(double hz, int rate) { return 1 - std::exp(-2 * M_PI * std::min(hz, rate * 0.45) / rate); }

// Attack, decay to the sustain level, and after the note ends a release that reaches
// silence exactly (no click when the note's samples stop).
double Envelope(const TInstrument& in, double t, double held) {
  const auto level = [&](double u) {
    if (u < in.Attack) return u / in.Attack;
    return in.Sustain + (1 - in.Sustain) * std::exp(-(u - in.Attack) * 4.6 / in.Decay);
  };
  if (t < held) return level(t);
  const double r = (t - held) / in.Release;
  return r >= 1 ? 0 : level(held) * (1 - r) * (1 - r);
}

void RenderNote(const TInstrument& in, const TNoteEvent& e, double held, int rate, uint32_t seed,
                std::vector<double>& left, std::vector<double>& right, size_t at) {
  const size_t n = static_cast<size_t>(std::ceil((held + in.Release) * rate));
  TNoteNoise noise(seed);
  TOnePole lp1, lp2, hpLow;
  const double lpA = in.Cutoff > 0 ? PoleCoefficient(in.Cutoff, rate) : 0;
  const double hpA = in.HighPass > 0 ? PoleCoefficient(in.HighPass, rate) : 0;
  const double detune = std::pow(2.0, in.DetuneCents / 1200);
  const double gainL = std::cos((in.Pan + 1) * M_PI / 4) * std::sqrt(2.0);
  const double gainR = std::sin((in.Pan + 1) * M_PI / 4) * std::sqrt(2.0);
  double ph = 0, ph2 = 0.25;  // the second oscillator a quarter turn on: no doubled attack
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double env = Envelope(in, t, held);
    double hz = e.Hz;
    if (in.VibratoHz > 0) {
      const double depth = std::clamp((t - in.VibratoDelay) / 0.25, 0.0, 1.0) * in.VibratoSemis;
      hz *= std::pow(2.0, depth * std::sin(2 * M_PI * in.VibratoHz * t) / 12);
    }
    const double dt = hz / rate, dt2 = dt * detune;
    double v = 0;
    switch (in.Kind) {
      case TVoiceKind::Pulse: v = Pulse(ph, in.Duty, dt); if (in.DetuneCents) v = 0.5 * (v + Pulse(ph2, in.Duty, dt2)); break;
      case TVoiceKind::Saw: v = Saw(ph, dt); if (in.DetuneCents) v = 0.5 * (v + Saw(ph2, dt2)); break;
      case TVoiceKind::Triangle: v = Tri(ph); if (in.DetuneCents) v = 0.5 * (v + Tri(ph2)); break;
      case TVoiceKind::Sine: v = Sin(ph); if (in.DetuneCents) v = 0.5 * (v + Sin(ph2)); break;
      case TVoiceKind::Bell:
        // A music-box tine: the fundamental rings, its inharmonic partials die fast.
        v = (Sin(ph) + 0.45 * Sin(ph * 2.756) * std::exp(-t * 9) + 0.22 * Sin(ph * 5.404) * std::exp(-t * 18)) / 1.3;
        break;
      case TVoiceKind::Mallet:
        v = (Sin(ph) + 0.4 * Sin(ph * 3.93) * std::exp(-t * 28) + 0.15 * Sin(ph * 9.2) * std::exp(-t * 70)) / 1.2;
        break;
      case TVoiceKind::Brass: {
        // A saw behind a filter that opens with the envelope: a soft horn.
        v = Saw(ph, dt);
        if (in.DetuneCents) v = 0.5 * (v + Saw(ph2, dt2));
        const double a = PoleCoefficient(hz * (1.2 + 5 * env), rate);
        v = lp2.LowPass(lp1.LowPass(v, a), a) * 1.6;
        break;
      }
      case TVoiceKind::Noise: v = noise.Next(); break;
      case TVoiceKind::Click: {
        // The machines' tick: a few milliseconds of noise and a short metal ping.
        const double pitch = e.Hz > 0 ? e.Hz : 2200;
        v = (t < 0.004 ? noise.Next() * (1 - t / 0.004) : 0) + 0.8 * std::sin(2 * M_PI * pitch * t) * std::exp(-t * 90);
        break;
      }
      case TVoiceKind::Kick: {
        const double base = e.Hz > 0 ? e.Hz : 48;
        hz = base + 2.2 * base * std::exp(-t * 32);
        v = Sin(ph);
        break;
      }
    }
    if (in.HighPass > 0) v -= hpLow.LowPass(v, hpA);
    if (in.Cutoff > 0 && in.Kind != TVoiceKind::Brass) v = lp2.LowPass(lp1.LowPass(v, lpA), lpA);
    const double s = v * env * in.Gain * e.Velocity;
    left[at + i] += s * gainL;
    right[at + i] += s * gainR;
    ph += hz / rate;
    ph -= std::floor(ph);
    ph2 += hz * detune / rate;
    ph2 -= std::floor(ph2);
  }
}

// Runs `process(i)` over the samples; over a loop it runs round several times first,
// so that what rings on past the end (echoes, filters) is heard at the start.
template <class F>
void Circular(bool loops, size_t frames, int passes, F&& process) {
  for (int p = loops ? 0 : passes - 1; p < passes; ++p)
    for (size_t i = 0; i < frames; ++i) process(i, p == passes - 1);
}

float SoftClip(double v, double ceiling) {
  const double knee = 0.7 * ceiling, a = std::abs(v);
  if (a <= knee) return static_cast<float>(v);
  const double out = knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee));
  return static_cast<float>(v < 0 ? -out : out);
}

}  // namespace

int64_t FramesPerStep(const TScore& s, int rate) {
  return std::llround(rate * 60.0 / (s.Tempo * s.StepsPerBeat));
}

namespace {

// Every note, into buffers long enough for the last release and, where the track ends
// with an echo, for the echoes to die away to -60 dB.
void RenderNotes(const TScore& s, int rate, int64_t step, size_t songFrames, size_t delay, bool echo,
                 std::vector<double>& left, std::vector<double>& right) {
  size_t length = songFrames;
  for (const TNoteEvent& e : s.Notes) {
    const TInstrument& in = s.Instruments[static_cast<size_t>(e.Instrument)];
    const double held = static_cast<double>(e.Length * step) / rate;
    length = std::max(length, static_cast<size_t>(e.Start * step) +
                                  static_cast<size_t>(std::ceil((held + in.Release) * rate)) + 1);
  }
  if (!s.Loops && echo) {
    const double repeats = s.EchoFeedback > 0 ? std::log(0.001) / std::log(s.EchoFeedback) : 1;
    length += static_cast<size_t>(repeats * static_cast<double>(delay));
  }
  left.assign(length, 0);
  right.assign(length, 0);
  for (size_t k = 0; k < s.Notes.size(); ++k) {
    const TNoteEvent& e = s.Notes[k];
    const TInstrument& in = s.Instruments[static_cast<size_t>(e.Instrument)];
    const double held = static_cast<double>(e.Length * step) / rate;
    RenderNote(in, e, held, rate, s.Seed * 7919u + static_cast<uint32_t>(k), left, right,
               static_cast<size_t>(e.Start * step));
  }
}

// A loop: what rings past its end sounds over its start.
void FoldLoop(size_t songFrames, std::vector<double>& left, std::vector<double>& right) {
  for (size_t i = songFrames; i < left.size(); ++i) {
    left[i % songFrames] += left[i];
    right[i % songFrames] += right[i];
  }
  left.resize(songFrames);
  right.resize(songFrames);
}

// A ping-pong echo: each repeat crosses to the other side.
void PingPongEcho(const TScore& s, size_t delay, std::vector<double>& left, std::vector<double>& right) {
  const std::vector<double> dryL = left, dryR = right;
  std::vector<double> lineL(delay), lineR(delay);
  size_t at = 0;
  Circular(s.Loops, left.size(), 6, [&](size_t i, bool last) {
    const double wl = lineL[at], wr = lineR[at];
    lineL[at] = dryL[i] * 0.5 + dryR[i] * 0.5 * 0.3 + s.EchoFeedback * wr;
    lineR[at] = dryR[i] * 0.5 * 0.3 + s.EchoFeedback * wl;
    at = (at + 1) % delay;
    if (last) {
      left[i] = dryL[i] + s.EchoLevel * wl;
      right[i] = dryR[i] + s.EchoLevel * wr;
    }
  });
}

// No offset: a high-pass at 20 Hz.
void HighPass(bool loops, int rate, std::vector<double>& left, std::vector<double>& right) {
  const double pole = 1 - 2 * M_PI * 20 / rate;
  double inL = 0, outL = 0, inR = 0, outR = 0;
  const std::vector<double> dryL = left, dryR = right;
  Circular(loops, left.size(), 3, [&](size_t i, bool) {
    outL = dryL[i] - inL + pole * outL;
    inL = dryL[i];
    outR = dryR[i] - inR + pole * outR;
    inR = dryR[i];
    left[i] = outL;
    right[i] = outR;
  });
}

// The last 60 ms fade out, whatever still rings.
void FadeOut(int rate, std::vector<double>& left, std::vector<double>& right) {
  const size_t frames = left.size();
  const size_t fade = std::min(frames, static_cast<size_t>(rate * 0.06));
  for (size_t i = 0; i < fade; ++i) {
    const double g = static_cast<double>(i) / static_cast<double>(fade);
    left[frames - 1 - i] *= g;
    right[frames - 1 - i] *= g;
  }
}

// Mastering: the loudness the game's tracks share, peaks rounded off by a soft knee
// where they would pass the ceiling; measured again after the knee. Interleaved stereo.
std::vector<float> Master(const TScore& s, int rate, const std::vector<double>& left,
                          const std::vector<double>& right) {
  const size_t frames = left.size();
  std::vector<float> out(2 * frames);
  const double ceiling = std::pow(10.0, kMusicPeakDbtp / 20) * 0.97;
  double gain = 1;
  for (int round = 0; round < 4; ++round) {
    for (size_t i = 0; i < frames; ++i) {
      out[2 * i] = SoftClip(left[i] * gain, ceiling);
      out[2 * i + 1] = SoftClip(right[i] * gain, ceiling);
    }
    const double lufs = IntegratedLoudness(out, 2, rate);
    if (!std::isfinite(lufs)) throw std::runtime_error(s.Name + ".score: the track is silent");
    if (std::abs(lufs - kMusicLufs) < 0.05) break;
    gain *= std::pow(10.0, (kMusicLufs - lufs) / 20);
  }
  return out;
}

}  // namespace

std::vector<float> RenderScore(const TScore& s, int rate) {
  const int64_t step = FramesPerStep(s, rate);
  const size_t songFrames = static_cast<size_t>(s.Steps * step);
  if (songFrames == 0) throw std::runtime_error(s.Name + ".score: the song has no steps");
  const size_t delay = static_cast<size_t>(std::llround(s.EchoBeats * 60.0 / s.Tempo * rate));
  const bool echo = delay > 0 && s.EchoLevel > 0;
  std::vector<double> left, right;
  RenderNotes(s, rate, step, songFrames, delay, echo, left, right);
  if (s.Loops) FoldLoop(songFrames, left, right);
  if (echo) PingPongEcho(s, delay, left, right);
  HighPass(s.Loops, rate, left, right);
  if (!s.Loops) FadeOut(rate, left, right);
  return Master(s, rate, left, right);
}

const std::vector<std::string>& TrackNames() {
  static const std::vector<std::string> names = {
      "intro",      "menu",     "help",       "play_stone", "play_garden", "play_ice",
      "play_desert", "play_brass", "summary", "victory",    "game_over"};
  return names;
}

std::vector<TTrack> MakeTracks(const std::string& dir) {
  const std::vector<std::string>& names = TrackNames();
  std::vector<TScore> scores;
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name + ".score";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot read the score");
    std::ostringstream text;
    text << in.rdbuf();
    scores.push_back(ParseScore(text.str(), name));
  }
  // A track a thread: each is rendered and encoded on its own, so the bytes do not
  // depend on the order they finish in.
  std::vector<TTrack> tracks(names.size());
  std::vector<std::string> errors(names.size());
  std::vector<std::thread> workers;
  for (size_t k = 0; k < names.size(); ++k)
    workers.emplace_back([&, k] {
      try {
        const TScore& s = scores[k];
        const std::vector<float> pcm = RenderScore(s, kMusicRate);
        TTrack& t = tracks[k];
        t.Name = s.Name;
        t.Loops = s.Loops;
        t.Frames = static_cast<uint32_t>(pcm.size() / 2);
        std::vector<std::string> comments = {"TITLE=" + (s.Title.empty() ? s.Name : s.Title)};
        if (s.Loops) {
          comments.push_back("LOOPSTART=0");
          comments.push_back("LOOPLENGTH=" + std::to_string(t.Frames));
        }
        const uint32_t serial = static_cast<uint32_t>(zv::TFnv1a64().Bytes(s.Name.data(), s.Name.size()).H);
        t.Ogg = EncodeVorbis(pcm, kMusicRate, kMusicQuality, serial, comments);
      } catch (const std::exception& e) {
        errors[k] = e.what();
      }
    });
  for (std::thread& w : workers) w.join();
  for (const std::string& e : errors)
    if (!e.empty()) throw std::runtime_error(e);
  return tracks;
}

}  // namespace ag
