#!/usr/bin/env bash
# Figures of the browser version (a benchmark, not a test): think + draw of the busy
# frame as WebAssembly under node against the native build, in one run (alternating,
# five times each; each the median CPU time per frame of its rounds), and the download
# sizes of the page, raw and gzipped.
# Usage: scripts/web-bench.sh [NATIVE_BUILD_DIR [WEB_BUILD_DIR]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="${1:-$root/build}"
web="${2:-$root/build-web}"
source "$root/scripts/web-env.sh"
cmake --build "$native" -j2 --target zelvorn-busy-frame >/dev/null
cmake --build "$web" -j2 --target zelvorn-busy-frame zelvorn >/dev/null
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
n=() w=()
cpu_median() { sed -n 's/^busy frame think+draw: median \([0-9.]*\) us.*/\1/p'; }
for i in 1 2 3 4 5; do
  n+=("$("$native/bench/zelvorn-busy-frame" "$native/DATA/" | cpu_median)")
  w+=("$(node --no-experimental-fetch "$web/zelvorn-busy-frame.js" "$native/DATA/" | cpu_median)")
done
nm="$(printf '%s\n' "${n[@]}" | median)"
wm="$(printf '%s\n' "${w[@]}" | median)"
echo "busy frame think+draw (CPU time): native ${nm} us, wasm under node ${wm} us, ratio $(awk -v a="$wm" -v b="$nm" 'BEGIN { printf "%.2f", a / b }') (goal at most 2)"
echo "download sizes (raw / gzip -9):"
total_raw=0 total_gz=0
# The site's files (the music in its folder too), without the build's .gz twins.
for f in "$web"/site/* "$web"/site/music/*; do
  [ -f "$f" ] || continue
  case "$f" in *.gz) continue ;; esac
  raw=$(stat -c %s "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  total_raw=$((total_raw + raw))
  total_gz=$((total_gz + gz))
  printf '  %-16s %9d / %9d bytes\n' "$(basename "$f")" "$raw" "$gz"
done
printf '  %-16s %9d / %9d bytes (goals: wasm at most 1.5 MB, everything gzipped at most 4 MB)\n' total "$total_raw" "$total_gz"
# The journey's figures in a real Chromium against a real result server: bytes of a
# first and a repeat visit, the first intro frame at 10 Mbit/s, touch to frame.
if [ -x "$native/server/zelvorn-server" ] && command -v chromium >/dev/null 2>&1; then
  python3 "$root/bench/web_journey.py" --site "$web/site" --server "$native/server/zelvorn-server" --runs 3
fi
