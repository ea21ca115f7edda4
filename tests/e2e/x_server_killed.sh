#!/usr/bin/env bash
# The X server killed under the game (a server of its own for each run),
# on the title, flight and wreck screens, in each display mode: every time the game says it lost
# the connection to the display in one line and exits with status 1,
# leaving no shared memory.
set -euo pipefail
build=$(cd "$1" && pwd); src=$(cd "$2" && pwd)
. "$src/tests/e2e/lib/xgame.bash"
. "$src/tests/e2e/lib/outside.bash"
ensure_xvfb "$@"

work=$(mktemp -d)
server=
trap 'kill -9 ${game_pid:-} $server 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
install_game
screens=(title flight wreck)

# An X server of its own on a display number nobody uses; Xvfb names the
# number on fd 3 once it accepts clients.
own_server() {
  local n tries
  for ((tries = 0; tries < 20; tries++)); do
    n=$((400 + RANDOM % 3000))
    [ -e "/tmp/.X$n-lock" ] && continue
    : >"$work/displayfd"
    Xvfb ":$n" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" 2>/dev/null &
    server=$!
    for _ in $(seq 100); do
      [ -s "$work/displayfd" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$server" 2>/dev/null || break
      sleep 0.02
    done
    kill -9 "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  done
  fail "no X server of its own"
}

runs=50
echo "== the X server killed, $runs times"
for ((i = 0; i < runs; i++)); do
  screen=${screens[i % 3]}
  own_server
  display_mode "${DISPLAY_MODES[i / 3 % ${#DISPLAY_MODES[@]}]}"
  launch
  reach "$screen"
  random_moment
  [ $((i % 2)) = 0 ] && sig=KILL || sig=TERM
  kill -$sig "$server"
  expect_lost "X server killed ($sig) on the $screen screen (${game_options[*]:-no option})"
  wait "$server" 2>/dev/null || true
  server=
  window_manager_down
done

echo "PASS"
