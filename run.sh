#!/usr/bin/env bash
# Builds Zelvorn if needed (installing missing Debian packages) and starts it.
# Options are passed on to the game (see ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZELVORN_TESTS=OFF -DZELVORN_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target zelvorn
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "zelvorn: no display found; to run it without one: xvfb-run ./run.sh" >&2
  exit 1
fi
exec build/zelvorn "$@"
