#!/usr/bin/env bash
# Re-records the golden replays tests/replays/L01.replay ... from the levels generated
# in the build tree. Run it only when the generated levels (or the game's rules) change
# on purpose; commit the new replays with that change, saying why they changed.
# Usage: scripts/record-replays.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
frames=5000   # per level: close to three minutes of play at 30 frames a second

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target zelvorn-sim
sim="$build/tools/sim/zelvorn-sim"

n=1
while [ -f "$build/DATA/L$(printf %02d "$n").lvl" ]; do
  name="L$(printf %02d "$n")"
  # The scripted player's seed is the level number, so a re-recording is reproducible.
  "$sim" --home "$build" --play "$n" --frames "$frames" --bot "$n" --record "tests/replays/$name.replay" |
    sed "s/^/$name: /"
  "$sim" --home "$build" --verify "tests/replays/$name.replay"
  n=$((n + 1))
done
echo "recorded $((n - 1)) replays in tests/replays/"
