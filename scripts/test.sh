#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every
# test: a plain build; the fuzz inputs replayed through the libFuzzer build;
# then the whole suite again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, which fails on any report.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

jobs=$(nproc)
xvfb=(xvfb-run -a -s "-screen 0 1024x768x24")

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORAGO_TESTS=ON
cmake --build build-test -j"$jobs"
"${xvfb[@]}" ctest --test-dir build-test --output-on-failure --no-tests=error

# The sound-loading fuzz target replays its inputs under clang's sanitizers.
scripts/fuzz.sh replay

# The timing trace is only built on request: make sure it still compiles.
cmake -S . -B build-trace -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORAGO_TESTS=OFF -DVORAGO_TRACE=ON
cmake --build build-trace -j"$jobs" --target vorago

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVORAGO_TESTS=ON -DVORAGO_SANITIZE=ON
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
"${xvfb[@]}" ctest --test-dir build-asan --output-on-failure --no-tests=error
