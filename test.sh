#!/usr/bin/env bash
# Builds everything and runs every test: once in a release build, then again under
# AddressSanitizer and UndefinedBehaviorSanitizer. Installs missing Debian packages.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
jobs="$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Each build dir is configured with the tests on, whatever ./run.sh or an earlier run
# left in its cache; a stage that finds no test to run fails instead of passing.
tests_on=(-DZELVORN_TESTS=ON -DZELVORN_FUZZ=OFF)
run_tests() { ctest --test-dir "$1" --output-on-failure --no-tests=error -j"$jobs"; }

echo "== release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZELVORN_SANITIZE=OFF -DZELVORN_BENCH=ON "${tests_on[@]}" >/dev/null
cmake --build build -j"$jobs"
run_tests build

echo "== browser build and tests (WebAssembly: replays under node, the page in Chromium)"
web_start=$SECONDS
scripts/web-build.sh build build-web >/dev/null
ctest --test-dir build-web --output-on-failure -j"$jobs"
echo "== browser stage: $((SECONDS - web_start)) s"

echo "== sanitizer build and tests (ASan + UBSan)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVORN_SANITIZE=ON -DZELVORN_BENCH=OFF "${tests_on[@]}" >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_tests build-asan
echo "== all tests passed"
