#!/usr/bin/env bash
# The display going away: F while another client holds the keyboard grab
# (so full screen cannot open) leaves the game in a reopened window, still
# playing; F and W pressed over and over for a second reopen the display
# on every press without a crash, and frames resume when they stop.
set -euo pipefail
build=$(cd "$1" && pwd); src=$(cd "$2" && pwd)
. "$src/tests/e2e/lib/xgame.bash"
ensure_xvfb "$@"

work=$(mktemp -d)
grabber=
trap 'kill -9 ${game_pid:-} $grabber 2>/dev/null || true; rm -rf "$work"' EXIT

render_titles
alive() { kill -0 "$game_pid" 2>/dev/null || fail "the game died: $(cat "$work/stderr")"; }

mkdir "$work/game"
cp "$build/vorago" "$src"/data/*.wav "$work/game/"
start_game "$work/game" ./vorago

echo "== F while another client holds the keyboard"
"$build/tests/grab_keyboard" >"$work/grab.out" &
grabber=$!
for _ in $(seq 50); do grep -q grabbed "$work/grab.out" && break; sleep 0.1; done
grep -q grabbed "$work/grab.out" || fail "could not take the keyboard grab"
press f
sleep 1
alive
grep -q '^vorago: cannot switch to full screen (.*); still in a window$' "$work/stderr" \
  || fail "no message about the failed switch: $(cat "$work/stderr")"
[ "$(grep -c '^vorago:' "$work/stderr")" = 1 ] || fail "more than one line: $(cat "$work/stderr")"
shot "$work/after-f.png"
matches_title "$work/after-f.png" || fail "no title frame in the reopened window"
kill "$grabber"; wait "$grabber" 2>/dev/null || true; grabber=

echo "== F and W over and over for a second"
end=$((SECONDS + 1))
while [ $SECONDS -lt $end ] || [ $SECONDS -eq $end ]; do
  press f w
done
sleep 1
alive
shot "$work/after-fw.png"
matches_title "$work/after-fw.png" || fail "frames did not resume after F and W"

press Return
sleep 0.5
shot "$work/flight.png"
[ -n "$(colour_box "$work/flight.png" '#FF00FF')" ] || fail "no flight after the switches"
press Escape
wait_exit 10
[ "$game_status" = 0 ] || fail "exit status $game_status"
echo "PASS"
