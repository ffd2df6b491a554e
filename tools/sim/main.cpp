// zelvorn-sim: the headless runner (see --help and docs/sim.md).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim/options.h"
#include "platform/charset.h"
#include "platform/errors.h"
#include "sim/script.h"
#include "sim/simulator.h"
#include "web/result.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.flush();
  if (!out) throw zv::TWriteError("cannot write " + path);
}

int Run(const zv::sim::TCommandLine& cl) {
  using namespace zv::sim;
  TSimOptions options;
  options.DataDir = cl.DataDir;
  options.HomeDir = cl.HomeDir;
  options.Lag = cl.Lag;
  options.PlayLevel = cl.PlayLevel;
  options.NoSoundDevice = cl.NoSoundDevice;
  options.Cells = cl.Cells;
  if (!cl.InputFile.empty()) {
    std::ifstream in(cl.InputFile, std::ios::binary);
    if (!in) {
      std::cerr << "zelvorn-sim: cannot read the input script " << cl.InputFile << "\n";
      return kExitUsage;
    }
    std::stringstream text;
    text << in.rdbuf();
    TScriptResult parsed = ParseInputScript(text.str());
    if (!parsed.Ok()) {
      std::cerr << cl.InputFile << ":" << parsed.ErrorLine << ": " << parsed.Error << "\n";
      return kExitUsage;
    }
    options.Script = std::move(parsed.Script);
  }

  int64_t frames = cl.Frames;
  if (frames < 0) {
    frames = std::max<int64_t>(1, options.Script.LastFrame() + 1);
    for (const auto* list : {&cl.Shots, &cl.Draws})
      for (const auto& ff : *list) frames = std::max(frames, ff.Frame + 1);
  }
  std::map<int64_t, std::vector<std::string>> shots, draws;
  for (const auto& ff : cl.Shots) shots[ff.Frame].push_back(ff.Path);
  for (const auto& ff : cl.Draws) draws[ff.Frame].push_back(ff.Path);

  std::ofstream trace;
  if (!cl.TraceFile.empty()) {
    trace.open(cl.TraceFile, std::ios::binary | std::ios::trunc);
    if (!trace) throw zv::TWriteError("cannot write " + cl.TraceFile);
  }

  // Errors the game reports while it runs go to stderr from the main window itself.
  TSimulator sim(options);

  TJsonDrawLog drawLog;
  for (int64_t f = 0; f < frames && !sim.Closed(); ++f) {
    const auto d = draws.find(f);
    if (d != draws.end()) {
      drawLog.Clear();
      sim.SetDrawLog(&drawLog);
    }
    sim.RunFrame();
    if (d != draws.end()) {
      sim.SetDrawLog(nullptr);
      for (const auto& path : d->second) WriteTextFile(path, drawLog.Text());
    }
    if (trace.is_open()) trace << sim.TraceLine() << '\n';
    if (const auto s = shots.find(f); s != shots.end())
      for (const auto& path : s->second) sim.WriteShot(path);
  }
  if (trace.is_open()) {
    trace.flush();
    if (!trace) throw zv::TWriteError("cannot write " + cl.TraceFile);
  }
  for (const auto* list : {&shots, &draws})
    for (const auto& [frame, paths] : *list)
      if (frame >= sim.FramesRun())
        for (const auto& path : paths)
          std::cerr << "zelvorn-sim: " << path << " not written: the game closed before frame " << frame << "\n";
  if (!cl.StateFile.empty()) WriteTextFile(cl.StateFile, sim.StateJson());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zv::sim;
  std::vector<std::string> args(argv + 1, argv + argc);
  const TCommandLineResult cl = ParseCommandLine(args, ZELVORN_SIM_DATA_DIR);
  if (!cl.Error.empty()) {
    std::cerr << "zelvorn-sim: " << cl.Error << "\n";
    return kExitUsage;
  }
  if (cl.Line.Help) {
    std::cout << HelpText(ZELVORN_SIM_DATA_DIR);
    return 0;
  }
  if (cl.Line.HasScramble) {
    // The game scrambles its record in its 8-bit character set.
    std::cout << zv::ScrambleResult(zv::Utf8ToCp1252(cl.Line.ScrambleText)) << "\n";
    return 0;
  }
  try {
    return Run(cl.Line);
  } catch (const std::exception& e) {
    std::cerr << "zelvorn-sim: " << e.what() << "\n";
    return kExitFailure;
  }
}
