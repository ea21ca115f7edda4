#!/usr/bin/env bash
# The display going away: F while another client holds the keyboard grab
# (so full screen cannot open) leaves the game in a reopened window, still
# playing; F and W pressed over and over for a second reopen the display
# on every press without a crash, and frames resume when they stop.
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
grabber=
e2e_open --x '$grabber'

render_titles
alive() { kill -0 "$game_pid" 2>/dev/null || fail "the game died: $(cat "$work/stderr")"; }

install_game
start_game "$work/game" ./vorago

echo "== F while another client holds the keyboard"
"$build/tests/grab_keyboard" >"$work/grab.out" &
grabber=$!
wait_for "the keyboard grab of another client" grep -q grabbed "$work/grab.out"
press f
wait_for "the line about the failed switch to full screen" \
  grep -q '^vorago: cannot switch to full screen (.*); still in a window$' "$work/stderr"
alive
[ "$(grep -c '^vorago:' "$work/stderr")" = 1 ] || fail "more than one line: $(cat "$work/stderr")"
wait_for "a title frame in the reopened window" shows_title
kill "$grabber"; wait "$grabber" 2>/dev/null || true; grabber=

echo "== F and W over and over for a second"
end=$((SECONDS + 1))
while [ $SECONDS -lt $end ] || [ $SECONDS -eq $end ]; do
  press f w
done
alive
wait_for "title frames again after F and W" shows_title
alive

press Return
wait_for "a flight after the switches" ship_shown
press Escape
wait_exit 10
[ "$game_status" = 0 ] || fail "exit status $game_status"
echo "PASS"
