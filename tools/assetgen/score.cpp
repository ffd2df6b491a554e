#include "score.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace ag {

namespace {

struct TLine {
  int Number = 0;
  std::vector<std::string> Words;
};

// The file's lines as words, comments and continuations taken care of.
std::vector<TLine> Lines(const std::string& text) {
  std::vector<TLine> out;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  bool continued = false;
  while (std::getline(in, raw)) {
    ++number;
    // A comment starts with "#" at the start of a word (C#4 is a note).
    for (size_t i = 0; i < raw.size(); ++i)
      if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
        raw.erase(i);
        break;
      }
    bool more = false;
    while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back()))) raw.pop_back();
    if (!raw.empty() && raw.back() == '\\') {
      raw.pop_back();
      more = true;
    }
    std::istringstream words(raw);
    std::string w;
    if (!continued) out.push_back({number, {}});
    while (words >> w)
      if (w != "|") out.back().Words.push_back(w);
    continued = more;
  }
  std::erase_if(out, [](const TLine& l) { return l.Words.empty(); });
  return out;
}

[[noreturn]] void Fail(const std::string& name, int line, const std::string& what) {
  throw std::runtime_error(name + ".score:" + std::to_string(line) + ": " + what);
}

double Number(const std::string& name, const TLine& l, size_t i) {
  if (i >= l.Words.size()) Fail(name, l.Number, "a number is missing after \"" + l.Words[i - 1] + "\"");
  try {
    size_t used = 0;
    const double v = std::stod(l.Words[i], &used);
    if (used != l.Words[i].size() || !std::isfinite(v)) throw std::invalid_argument("");
    return v;
  } catch (const std::exception&) {
    Fail(name, l.Number, "\"" + l.Words[i] + "\" is not a number");
  }
}

TVoiceKind KindOf(const std::string& name, const TLine& l, const std::string& w) {
  static const std::map<std::string, TVoiceKind> kinds = {
      {"pulse", TVoiceKind::Pulse}, {"triangle", TVoiceKind::Triangle}, {"sine", TVoiceKind::Sine},
      {"saw", TVoiceKind::Saw},     {"bell", TVoiceKind::Bell},         {"mallet", TVoiceKind::Mallet},
      {"brass", TVoiceKind::Brass}, {"noise", TVoiceKind::Noise},       {"click", TVoiceKind::Click},
      {"kick", TVoiceKind::Kick}};
  const auto it = kinds.find(w);
  if (it == kinds.end()) Fail(name, l.Number, "no voice kind \"" + w + "\"");
  return it->second;
}

TInstrument ParseInstrument(const std::string& name, const TLine& l) {
  if (l.Words.size() < 3) Fail(name, l.Number, "instrument NAME KIND [settings]");
  TInstrument in;
  in.Name = l.Words[1];
  in.Kind = KindOf(name, l, l.Words[2]);
  for (size_t i = 3; i < l.Words.size(); ++i) {
    const std::string& key = l.Words[i];
    const auto num = [&] { return Number(name, l, ++i); };
    if (key == "duty") in.Duty = std::clamp(num(), 0.05, 0.95);
    else if (key == "attack") in.Attack = std::max(0.001, num());
    else if (key == "decay") in.Decay = std::max(0.001, num());
    else if (key == "sustain") in.Sustain = std::clamp(num(), 0.0, 1.0);
    else if (key == "release") in.Release = std::max(0.002, num());
    else if (key == "vibrato") {
      in.VibratoHz = num();
      in.VibratoSemis = num();
      in.VibratoDelay = num();
    } else if (key == "gain") in.Gain = num();
    else if (key == "pan") in.Pan = std::clamp(num(), -1.0, 1.0);
    else if (key == "cutoff") in.Cutoff = num();
    else if (key == "highpass") in.HighPass = num();
    else if (key == "detune") in.DetuneCents = num();
    else if (key == "pitch") in.Pitch = num();
    else Fail(name, l.Number, "no instrument setting \"" + key + "\"");
  }
  return in;
}

struct TPatternLine {
  int Instrument = 0;
  int Number = 0;
  std::vector<std::string> Tokens;
};
struct TPattern {
  std::vector<TPatternLine> Lines;
  int64_t Steps = 0;
};

}  // namespace

double NoteHz(const std::string& token) {
  static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (token.size() < 2 || token[0] < 'A' || token[0] > 'G') return 0;
  int semis = kSemis[token[0] - 'A'];
  size_t i = 1;
  if (token[i] == '#') ++semis, ++i;
  else if (token[i] == 'b') --semis, ++i;
  if (i + 1 != token.size() || token[i] < '0' || token[i] > '8') return 0;
  const int octave = token[i] - '0';
  const int midi = 12 * (octave + 1) + semis;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

namespace {

// The lines of the pattern that starts at lines[k] (its "pattern NAME"), up to its
// "end": each an instrument and its steps, all as many steps as the first. Returns
// the index of the "end" line.
size_t ParsePattern(const std::string& name, const std::vector<TLine>& lines, size_t k,
                    const std::vector<TInstrument>& instruments, TPattern& p) {
  const TLine& l = lines[k];
  for (++k; k < lines.size() && lines[k].Words[0] != "end"; ++k) {
    const TLine& pl = lines[k];
    const auto it = std::find_if(instruments.begin(), instruments.end(),
                                 [&](const TInstrument& in) { return in.Name == pl.Words[0]; });
    if (it == instruments.end()) Fail(name, pl.Number, "no instrument \"" + pl.Words[0] + "\"");
    TPatternLine line{static_cast<int>(it - instruments.begin()), pl.Number,
                      std::vector<std::string>(pl.Words.begin() + 1, pl.Words.end())};
    const auto steps = static_cast<int64_t>(line.Tokens.size());
    if (p.Lines.empty()) p.Steps = steps;
    else if (steps != p.Steps)
      Fail(name, pl.Number, std::to_string(steps) + " steps where the pattern's first line has " +
                                std::to_string(p.Steps));
    p.Lines.push_back(std::move(line));
  }
  if (k == lines.size()) Fail(name, l.Number, "pattern " + l.Words[1] + " has no \"end\"");
  if (p.Lines.empty()) Fail(name, l.Number, "pattern " + l.Words[1] + " is empty");
  return k;
}

// The notes of one pattern line, played from the score's step s.Steps on: a note
// (with ! louder, ? softer), x or X the instrument's own pitch, - holds the last note
// on, . rests.
void AddLineNotes(TScore& s, const TPatternLine& line, const std::string& name) {
  const TInstrument& in = s.Instruments[static_cast<size_t>(line.Instrument)];
  TNoteEvent* open = nullptr;
  for (size_t i = 0; i < line.Tokens.size(); ++i) {
    const std::string& t = line.Tokens[i];
    const int64_t at = s.Steps + static_cast<int64_t>(i);
    if (t == "-") {
      if (open) ++open->Length;
      continue;
    }
    open = nullptr;
    if (t == ".") continue;
    TNoteEvent e{line.Instrument, at, 1, 0, 1};
    std::string note = t;
    if (note.size() > 1 && (note.back() == '!' || note.back() == '?')) {
      e.Velocity = note.back() == '!' ? 1.35 : 0.6;
      note.pop_back();
    }
    if (note == "x" || note == "X") {
      e.Hz = in.Pitch;
      if (note == "X") e.Velocity *= 1.4;
    } else {
      e.Hz = NoteHz(note);
      if (e.Hz <= 0) Fail(name, line.Number, "\"" + t + "\" is not a note, \"-\", \".\", \"x\" or \"X\"");
    }
    s.Notes.push_back(e);
    open = &s.Notes.back();
  }
}

}  // namespace

TScore ParseScore(const std::string& text, const std::string& name) {
  TScore s;
  s.Name = name;
  std::map<std::string, TPattern> patterns;
  std::vector<std::string> song;
  int songLine = 0;
  const std::vector<TLine> lines = Lines(text);
  for (size_t k = 0; k < lines.size(); ++k) {
    const TLine& l = lines[k];
    const std::string& key = l.Words[0];
    if (key == "title") {
      s.Title.clear();
      for (size_t i = 1; i < l.Words.size(); ++i) s.Title += (i > 1 ? " " : "") + l.Words[i];
    } else if (key == "tempo") {
      s.Tempo = Number(name, l, 1);
      if (s.Tempo < 30 || s.Tempo > 300) Fail(name, l.Number, "tempo outside 30-300");
    } else if (key == "steps") {
      s.StepsPerBeat = static_cast<int>(Number(name, l, 1));
      if (s.StepsPerBeat < 1 || s.StepsPerBeat > 12) Fail(name, l.Number, "steps outside 1-12");
    } else if (key == "loop" || key == "once") {
      s.Loops = key == "loop";
    } else if (key == "echo") {
      s.EchoBeats = Number(name, l, 1);
      s.EchoFeedback = std::clamp(Number(name, l, 2), 0.0, 0.9);
      s.EchoLevel = Number(name, l, 3);
    } else if (key == "seed") {
      s.Seed = static_cast<uint32_t>(Number(name, l, 1));
    } else if (key == "instrument") {
      s.Instruments.push_back(ParseInstrument(name, l));
    } else if (key == "pattern") {
      if (l.Words.size() != 2) Fail(name, l.Number, "pattern NAME");
      TPattern& p = patterns[l.Words[1]];
      if (!p.Lines.empty()) Fail(name, l.Number, "pattern " + l.Words[1] + " twice");
      k = ParsePattern(name, lines, k, s.Instruments, p);
    } else if (key == "song") {
      song.assign(l.Words.begin() + 1, l.Words.end());
      songLine = l.Number;
    } else {
      Fail(name, l.Number, "unknown line \"" + key + "\"");
    }
  }
  if (song.empty()) Fail(name, songLine, "no song line");
  for (const std::string& pname : song) {
    const auto it = patterns.find(pname);
    if (it == patterns.end()) Fail(name, songLine, "no pattern \"" + pname + "\"");
    const TPattern& p = it->second;
    for (const TPatternLine& line : p.Lines) AddLineNotes(s, line, name);
    s.Steps += p.Steps;
  }
  std::stable_sort(s.Notes.begin(), s.Notes.end(),
                   [](const TNoteEvent& a, const TNoteEvent& b) { return a.Start < b.Start; });
  return s;
}

}  // namespace ag
