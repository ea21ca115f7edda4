#!/usr/bin/env bash
# Builds the sound-loading fuzz target with clang (libFuzzer with
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer) in
# build-fuzz, then either
#   scripts/fuzz.sh replay       runs every file of fuzz/corpus and fuzz/crashers once, or
#   scripts/fuzz.sh [RUNS]       fuzzes for RUNS executions (default 1200000).
# Fuzzing grows a corpus of its own in build-fuzz/corpus and writes what it
# finds to build-fuzz/artifacts/; a finding, once fixed, goes into
# fuzz/crashers named ok-*.wav or bad-<reason>-*.wav by its verdict.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh fuzz
build=build-fuzz

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2 >/dev/null
fuzzer=$build/sound_load_fuzz

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The refusal lines on stderr would flood the log: -close_fd_mask=2 closes
# the target's stderr, while libFuzzer and the sanitizers still report.
case "${1:-1200000}" in
  replay)
    exec "$fuzzer" -runs=0 -close_fd_mask=2 fuzz/corpus fuzz/crashers ;;
  *[!0-9]*|'')
    echo "usage: $0 replay|RUNS" >&2; exit 2 ;;
  *)
    mkdir -p "$build/corpus" "$build/artifacts"
    exec "$fuzzer" -runs="$1" -max_len=4096 -dict=fuzz/wav.dict -close_fd_mask=2 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/" "$build/corpus" fuzz/corpus ;;
esac
