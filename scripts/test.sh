#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every
# test: a plain build; the fuzz inputs replayed through the libFuzzer build;
# then the whole suite again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, which fails on any report.  The random series
# of outside events (signals, the display lost) run at full length once, in
# the sanitizer build; the plain build runs each of their cases once.  Tests
# run side by side, each end-to-end script on an X server of its own.  The
# time of each part is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

jobs=$(nproc)
# The end-to-end scripts spend most of their time waiting on the game.
tests=$((2 * jobs))
times=()
part() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  times+=("$(printf '%-10s %dm%02ds' "$name" $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)))")
}

build() {
  cmake -S . -B "$1" "${@:2}"
  cmake --build "$1" -j"$jobs"
}

part build build build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORAGO_TESTS=ON
part tests ctest --test-dir build-test --output-on-failure --no-tests=error -j"$tests"

# The sound-loading fuzz target replays its inputs under clang's sanitizers.
part fuzz scripts/fuzz.sh replay

# The timing trace is only built on request: make sure it still compiles.
trace() {
  cmake -S . -B build-trace -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORAGO_TESTS=OFF -DVORAGO_TRACE=ON
  cmake --build build-trace -j"$jobs" --target vorago
}
part trace trace

part build-asan build build-asan -DCMAKE_BUILD_TYPE=Debug -DVORAGO_TESTS=ON -DVORAGO_SANITIZE=ON
export ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
part tests-asan ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$tests"

echo "test.sh: time of each part"
printf '  %s\n' "${times[@]}"
