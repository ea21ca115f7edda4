#!/usr/bin/env bash
# No tick lost under load: runs the tick clock's test program (the real
# 100 Hz timer, the real loop, the display reopened) while a CPU hog keeps
# every core busy.
set -euo pipefail
build=$(cd "$1" && pwd); src=$(cd "$2" && pwd)
. "$src/tests/e2e/lib/xgame.bash"
ensure_xvfb "$@"

hogs=()
at_exit 'for p in "${hogs[@]}"; do kill "$p" 2>/dev/null || true; done'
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
