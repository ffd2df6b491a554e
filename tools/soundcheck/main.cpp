// soundcheck: measures every track and wave the build made and holds the tracks to
// the limits of measures.h.
//
//   soundcheck [--files DIR] [--check] [--doc FILE | --update-doc FILE]
//
// Without --files it measures what the program stores (the tracks and the eight
// waves); with it, the tracks DIR/<name>.ogg (while composing: assetgen --tracks DIR).
// It prints the tables of docs/assets.md. --check: exits 1 when a track is outside a
// limit. --doc: exits 1 when FILE's tables differ from the measured ones (they are
// generated, never typed); --update-doc writes them into FILE.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/catalogue.h"
#include "assets/embedded.h"
#include "measures.h"
#include "ogg_decode.h"
#include "platform/files.h"
#include "platform/sound.h"

namespace sc {
namespace {

const char* kBegin = "<!-- soundcheck tables: made by scripts/measure-sound.sh, do not edit -->";
const char* kEnd = "<!-- end of the soundcheck tables -->";

std::string Fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

struct TTrackRow {
  TMeasure M;
  size_t Bytes = 0;
};

std::string Tables(const std::vector<TTrackRow>& tracks, const std::vector<TMeasure>& waves) {
  std::ostringstream s;
  s << "| Track | Length (s) | Loops | Loudness (LUFS) | True peak (dBTP) | Clipped | Loop jump / largest step "
       "| Above 4 kHz (%) | Below 150 Hz (%) | Size (KB) |\n|---|---|---|---|---|---|---|---|---|---|\n";
  size_t total = 0;
  for (const TTrackRow& r : tracks) {
    const TMeasure& m = r.M;
    total += r.Bytes;
    s << "| " << m.Name << " | " << Fixed(m.Seconds, 2) << " | " << (m.Loops ? "yes" : "no") << " | "
      << Fixed(m.Lufs, 1) << " | " << Fixed(m.TruePeakDb, 2) << " | " << m.Clipped << " | "
      << (m.Loops ? Fixed(m.LoopJump, 4) + " / " + Fixed(m.LargestStep, 4) : std::string("-")) << " | "
      << Fixed(100 * m.Above4k, 2) << " | " << Fixed(100 * m.Below150, 1) << " | " << Fixed(r.Bytes / 1024.0, 1)
      << " |\n";
  }
  s << "\nAll music: " << Fixed(total / 1024.0, 1) << " KB.\n";
  if (!waves.empty()) {
    s << "\n| Wave | Loudest 400 ms (LUFS) | True peak (dBTP) | Clipped | Above 4 kHz (%) | Below 150 Hz (%) |\n"
         "|---|---|---|---|---|---|\n";
    for (const TMeasure& m : waves)
      s << "| " << m.Name << " | " << Fixed(m.Lufs, 1) << " | " << Fixed(m.TruePeakDb, 2) << " | " << m.Clipped
        << " | " << Fixed(100 * m.Above4k, 2) << " | " << Fixed(100 * m.Below150, 1) << " |\n";
  }
  return s.str();
}

std::vector<float> WaveSamples(const zv::TWave& w) {
  std::vector<float> out;
  const uint8_t* d = w.Bytes.data() + w.DataOffset;
  if (w.Bits == 8) {
    for (uint32_t i = 0; i < w.DataBytes; ++i) out.push_back((d[i] - 128) / 128.0f);
  } else {
    for (uint32_t i = 0; i + 1 < w.DataBytes; i += 2) out.push_back(static_cast<int16_t>(d[i] | d[i + 1] << 8) / 32768.0f);
  }
  return out;
}

// Every track, as compiled into the game or (with filesDir) as the files beside it.
std::vector<TTrackRow> MeasureTracks(const std::string& filesDir) {
  std::vector<TTrackRow> tracks;
  for (int k = 0; k < zv::EmbeddedTrackCount(); ++k) {
    const zv::TEmbeddedTrack t = zv::EmbeddedTrack(k);
    std::vector<uint8_t> bytes(t.Ogg.Data, t.Ogg.Data + t.Ogg.Size);
    if (!filesDir.empty()) bytes = zv::ReadWholeFile(filesDir + "/" + t.Name + ".ogg", size_t{64} << 20);
    const TDecoded d = DecodeOgg(bytes, t.Name);
    tracks.push_back({Measure(t.Name, d.Samples, d.Channels, d.Rate, t.Loops, true), bytes.size()});
  }
  return tracks;
}

std::vector<TMeasure> MeasureWaves() {
  const char* names[zv::snCount] = {"0 dot", "1 fire", "2 shot burst", "3 bomb ignites",
                                    "4 machine dies", "5 pickup", "6 bomb tick", "7 hero dies"};
  std::vector<TMeasure> waves;
  const std::vector<zv::TWave> list = zv::LoadWaves();
  for (size_t i = 0; i < list.size(); ++i)
    waves.push_back(Measure(names[i], WaveSamples(list[i]), list[i].Channels, static_cast<int>(list[i].Rate), false, false));
  return waves;
}

// The tables between the markers of docFile: written there (update), or compared.
// Returns the exit status: 0, or 1 when the file has no markers or other tables.
int CheckDoc(const std::string& docFile, const std::string& tables, bool update) {
  const std::vector<uint8_t> raw = zv::ReadWholeFile(docFile, size_t{64} << 20);
  std::string doc(raw.begin(), raw.end());
  const size_t b = doc.find(kBegin), e = doc.find(kEnd);
  if (b == std::string::npos || e == std::string::npos || e < b) {
    std::cerr << "soundcheck: " << docFile << " has no soundcheck tables (" << kBegin << ")\n";
    return 1;
  }
  const size_t from = b + std::string(kBegin).size() + 1;
  const std::string written = doc.substr(from, e - from);
  const std::string wanted = "\n" + tables + "\n";
  if (update) {
    doc.replace(from, e - from, wanted);
    zv::WriteFileAtomic(docFile, std::vector<uint8_t>(doc.begin(), doc.end()));
  } else if (written != wanted) {
    std::cerr << "soundcheck: the tables in " << docFile << " are not what the build measures: "
                 "run scripts/measure-sound.sh\n";
    return 1;
  }
  return 0;
}

int Run(int argc, char** argv) {
  std::string filesDir, docFile;
  bool check = false, update = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--files" && i + 1 < argc) filesDir = argv[++i];
    else if (a == "--check") check = true;
    else if ((a == "--doc" || a == "--update-doc") && i + 1 < argc) update = a == "--update-doc", docFile = argv[++i];
    else {
      std::cerr << "usage: soundcheck [--files DIR] [--check] [--doc FILE | --update-doc FILE]\n";
      return 2;
    }
  }
  const std::vector<TTrackRow> tracks = MeasureTracks(filesDir);
  const std::vector<TMeasure> waves = filesDir.empty() ? MeasureWaves() : std::vector<TMeasure>();
  const std::string tables = Tables(tracks, waves);
  std::cout << tables;
  int rc = 0;
  std::vector<TMeasure> measured;
  for (const TTrackRow& r : tracks) measured.push_back(r.M);
  if (check)
    for (const std::string& f : TrackFaults(measured)) {
      std::cerr << "soundcheck: " << f << "\n";
      rc = 1;
    }
  if (!docFile.empty()) {
    const int docRc = CheckDoc(docFile, tables, update);
    if (docRc != 0) return docRc;
  }
  return rc;
}

}  // namespace
}  // namespace sc

int main(int argc, char** argv) {
  try {
    return sc::Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "soundcheck: " << e.what() << "\n";
    return 1;
  }
}
