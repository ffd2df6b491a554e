#!/usr/bin/env bash
# The full soak: random play input (keys held for random spans, lags of 2-3 now and
# then) on every shipped level, in the sanitizer build (AddressSanitizer, UBSan and
# LeakSanitizer). A level passes with no sanitizer report, no error from the game and
# no growth of the memory in use after the warm-up.
# Usage: scripts/soak.sh [FRAMES_PER_LEVEL] [SEED]     (default: 100000 frames, seed 1)
# Level N runs with the soak seed SEED * 100 + N.
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-100000}"
seed="${2:-1}"
build=build-asan

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVORN_SANITIZE=ON -DZELVORN_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zelvorn-sim
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
logs="$build/soak"
home="$logs/home"
mkdir -p "$home"

levels=()
n=1
while [ -f "$build/DATA/L$(printf %02d "$n").lvl" ]; do
  levels+=("$n")
  n=$((n + 1))
done

soak_level() {
  local n="$1" name log
  name="L$(printf %02d "$n")"
  log="$logs/$name.log"
  if "$build/tools/sim/zelvorn-sim" --home "$home" --play "$n" --frames "$frames" --soak "$((seed * 100 + n))" \
      >"$log" 2>&1; then
    echo "$name: passed: $(head -1 "$log")"
  else
    echo "$name: FAILED (log: $log); make the failing run a golden replay with:"
    echo "  build/tools/sim/zelvorn-sim --play $n --frames $frames --soak $((seed * 100 + n))" \
         "--record tests/replays/soak-$name-$((seed * 100 + n)).replay"
    return 1
  fi
}
export -f soak_level
export build frames seed logs home

start=$(date +%s)
status=0
printf '%s\n' "${levels[@]}" | xargs -P "$(nproc)" -I{} bash -c 'soak_level {}' || status=1
echo "soak: ${#levels[@]} levels x $frames frames in $(( $(date +%s) - start )) s: $([ $status = 0 ] && echo passed || echo FAILED)"
exit $status
