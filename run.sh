#!/usr/bin/env bash
# Builds Zelvorn if needed (installing missing Debian packages) and starts it.
# Options are passed on to the game (see ./run.sh --help).
# ./run.sh --web builds the browser version and serves it on http://127.0.0.1:8000/.
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = --web ]; then
  scripts/deps.sh web
  site="$(scripts/web-build.sh)"
  echo "Zelvorn in the browser: http://127.0.0.1:8000/zelvorn.html (Ctrl+C ends the server)"
  exec python3 -m http.server 8000 --bind 127.0.0.1 --directory "$site"
fi
scripts/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZELVORN_TESTS=OFF -DZELVORN_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target zelvorn
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "zelvorn: no display found; to run it without one: xvfb-run ./run.sh" >&2
  exit 1
fi
exec build/zelvorn "$@"
