#!/usr/bin/env bash
# Regenerates the committed seed corpora (fuzz/corpus/<target>/) from the game's own
# writers. Inputs that libFuzzer found later are kept; only the seeds are rewritten.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j2 --target zelvorn_make_corpus
build/fuzz/zelvorn_make_corpus fuzz/corpus
