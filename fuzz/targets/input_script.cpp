// The runner's input script. A script either parses or names the first faulty line.
#include <string_view>

#include "fuzz_target.h"
#include "sim/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const zv::sim::TScriptResult r = zv::sim::ParseInputScript(text);
  if (r.Ok() != r.Error.empty()) __builtin_trap();
  if (!r.Ok() && (!r.Script.Holds.empty() || !r.Script.Events.empty())) __builtin_trap();
  for (const auto& h : r.Script.Holds)
    if (h.First < 0 || h.Last < h.First || h.Last > zv::sim::kMaxScriptFrame || h.Keys.empty()) __builtin_trap();
  for (const auto& e : r.Script.Events)
    if (e.Frame < 0 || e.Frame > zv::sim::kMaxScriptFrame ||
        (e.Kind == zv::sim::TScriptEventKind::Lag && (e.Lag < 1 || e.Lag > zv::sim::kMaxLag)))
      __builtin_trap();
  return 0;
}
