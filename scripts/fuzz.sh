#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer) in build-fuzz, then either
#   scripts/fuzz.sh replay                 runs every kept input once: fuzz/corpus and
#                                          fuzz/crashers through the sound loader,
#                                          fuzz/recordings through the recording reader,
#                                          fuzz/kept-tables through the kept table's reader;
#   scripts/fuzz.sh [sound] [RUNS]         fuzzes sound loading for RUNS executions
#                                          (default 1200000);
#   scripts/fuzz.sh recording [RUNS]       fuzzes the recording reader (--verify);
#   scripts/fuzz.sh kept [RUNS]            fuzzes the kept table's reader.
# Fuzzing grows a corpus of its own in build-fuzz/corpus-TARGET and writes what
# it finds to build-fuzz/artifacts/; a finding, once fixed, is kept named by its
# verdict: fuzz/crashers/ok-*.wav or bad-<reason>-*.wav for a sound file,
# fuzz/recordings/ok-*.vrec or bad-<reason>-*.vrec for a recording,
# fuzz/kept-tables/ok-*.tbl or bad-<reason>-*.tbl for a kept table.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh fuzz
build=build-fuzz

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2 >/dev/null

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The refusal lines on stderr and the scores on stdout would flood the log:
# -close_fd_mask closes the target's stderr (2) and stdout (1), while
# libFuzzer and the sanitizers still report.
target=sound
case "${1:-}" in
  replay)
    "$build/sound_load_fuzz" -runs=0 -close_fd_mask=2 fuzz/corpus fuzz/crashers
    "$build/recording_fuzz" -runs=0 -close_fd_mask=3 fuzz/recordings
    exec "$build/kept_table_fuzz" -runs=0 fuzz/kept-tables ;;
  sound|recording|kept)
    target=$1; shift ;;
esac
runs=${1:-1200000}
case "$runs" in
  *[!0-9]*|'') echo "usage: $0 replay | [sound|recording|kept] [RUNS]" >&2; exit 2 ;;
esac
mkdir -p "$build/corpus-$target" "$build/artifacts"
if [ "$target" = sound ]; then
  exec "$build/sound_load_fuzz" -runs="$runs" -max_len=4096 -dict=fuzz/wav.dict -close_fd_mask=2 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$build/corpus-$target" fuzz/corpus
fi
if [ "$target" = kept ]; then
  exec "$build/kept_table_fuzz" -runs="$runs" -max_len=400 -dict=fuzz/kept.dict \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$build/corpus-$target" fuzz/kept-tables
fi
exec "$build/recording_fuzz" -runs="$runs" -max_len=2048 -timeout=10 -dict=fuzz/vrec.dict -close_fd_mask=3 \
  -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$build/corpus-$target" fuzz/recordings
