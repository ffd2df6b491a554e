#!/usr/bin/env bash
# Runs one fuzz target for a given time:  scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
# TARGET: level_file level_payload pack jpeg continue_file score_file input_script (or "all").
# Builds the clang-14 libFuzzer binaries in build-fuzz/ first. New interesting inputs go
# to build-fuzz/corpus/TARGET (the committed seeds in fuzz/corpus/TARGET stay as they
# are); a crashing input is written to fuzz/crashes/TARGET/, to be committed with its fix.
# FUZZ_SANITIZERS=undefined builds in build-fuzz-undefined without ASan, for the long runs of
# the small targets (several times as fast); the default is ASan and UBSan together.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?target}"
seconds="${2:?seconds}"
shift 2
sanitizers="${FUZZ_SANITIZERS:-address,undefined}"
build=build-fuzz
[ "$sanitizers" = "address,undefined" ] || build="build-fuzz-${sanitizers//,/-}"
cmake -S . -B "$build" -DZELVORN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELVORN_FUZZ_SANITIZERS="$sanitizers" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
if [ "$target" = all ]; then
  targets=(level_file level_payload pack jpeg continue_file score_file input_script)
else
  targets=("$target")
fi
for t in "${targets[@]}"; do
  cmake --build "$build" -j2 --target "fuzz_$t"
  mkdir -p "build-fuzz/corpus/$t" "fuzz/crashes/$t"
  echo "== fuzz_$t for $seconds s"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="fuzz/crashes/$t/" "$@" "build-fuzz/corpus/$t" "fuzz/corpus/$t"
done
