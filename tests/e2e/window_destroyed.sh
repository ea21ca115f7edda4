#!/usr/bin/env bash
# The game's window destroyed by another client, or the game's connection
# killed by one (a window manager's force quit), on the title, flight and
# wreck screens, in each display mode: every time the game says it lost
# the display in one line and exits with status 1, leaving no shared
# memory.
set -euo pipefail
build=$(cd "$1" && pwd); src=$(cd "$2" && pwd)
. "$src/tests/e2e/lib/xgame.bash"
. "$src/tests/e2e/lib/outside.bash"
ensure_xvfb "$@"

work=$(mktemp -d)
trap 'kill -9 ${game_pid:-} 2>/dev/null || true; rm -rf "$work"' EXIT
install_game
screens=(title flight wreck)
runs=50

echo "== the window destroyed or its client killed, $runs times"
for ((i = 0; i < runs; i++)); do
  screen=${screens[i % 3]}
  display_mode "${DISPLAY_MODES[i / 3 % ${#DISPLAY_MODES[@]}]}"
  launch
  reach "$screen"
  random_moment
  [ $((i % 2)) = 0 ] && how=windowclose || how=windowkill
  xdotool "$how" "$game_window" 2>/dev/null || true
  expect_lost "$how on the $screen screen (${game_options[*]:-no option})"
done
echo "PASS"
