#!/usr/bin/env bash
# Builds everything and runs every test: once in a release build, then again under
# AddressSanitizer and UndefinedBehaviorSanitizer. Installs missing Debian packages.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
jobs="$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

echo "== release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== browser build and tests (WebAssembly: replays under node, the page in Chromium)"
web_start=$SECONDS
scripts/web-build.sh build build-web >/dev/null
ctest --test-dir build-web --output-on-failure -j"$jobs"
echo "== browser stage: $((SECONDS - web_start)) s"

echo "== sanitizer build and tests (ASan + UBSan)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVORN_SANITIZE=ON -DZELVORN_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"
echo "== all tests passed"
