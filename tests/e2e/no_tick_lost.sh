#!/usr/bin/env bash
# No tick lost under load: runs the tick clock's test program (the real
# 100 Hz timer, the real loop, the display reopened) while a CPU hog keeps
# every core busy.
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
e2e_open --x

# The hogs are asked to stop (stress-ng ends its workers then).
hogs=()
at_exit 'for p in "${hogs[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"'
if command -v stress-ng >/dev/null; then
  stress-ng --cpu "$(nproc)" --timeout 300s --quiet &
  hogs+=($!)
else
  for ((i = 0; i < $(nproc); i++)); do
    (while :; do :; done) &
    hogs+=($!)
  done
fi

timeout 240 "$build/tests/vorago_clock_test" || fail "ticks were lost or run out of turn (status $?)"
