#!/usr/bin/env bash
# Quick taps: xdotool key sends a key's press and release together, so the
# key is never down when the game reads the keyboard at a tick.  Each of
# F, W, ENTER, P and ESC, typed so at a random moment, acts every time: F
# opens full screen and W the window again on the title, ENTER starts a
# flight, P pauses it and P goes on, ESC ends the game with status 0.
# At a scale, where each turn of the game takes the keys from its X
# connection itself and the library's input thread wakes only now and
# then, ENTER, P and ESC act every time too.
set -euo pipefail
xvfb_screen=1920x1080x24
. "$(dirname "$0")/lib/open.bash" "$@"
e2e_open --outside --x --game

windowed_640() {
  ! full_screen_up && window_up \
    && [ "$(xdotool getwindowgeometry "$game_window" | sed -n 's/ *Geometry: //p')" = 640x480 ]
}

# tap KEY: the key pressed and released at once, at a random moment.
tap() {
  random_moment
  press "$1"
}

rounds=$(series_runs 8 3)
for ((round = 1; round <= rounds; round++)); do
  echo "== round $round of $rounds"
  launch
  tap f
  wait_for "round $round: full screen after a tap of F" full_screen_up
  tap w
  wait_for "round $round: the window after a tap of W" windowed_640
  tap Return
  wait_for "round $round: a flight after a tap of ENTER" ship_shown
  tap p
  wait_for "round $round: the paused caption after a tap of P" caption_shown "paused-$round"
  tap p
  wait_for "round $round: the flight going on after a tap of P" caption_gone "going-on-$round"
  tap Escape
  wait_exit 10
  [ "$game_status" = 0 ] || fail "round $round: exit status $game_status after a tap of ESC"
done

# input_slack: the timer slack of the library's input thread, the second
# thread made; its rounds come about every 10 ms under 8.5 ms, rarely
# under 40 ms.
input_slack() {
  local tid
  tid=$(ls "/proc/$game_pid/task" 2>/dev/null | sort -n | sed -n 2p)
  [ -n "$tid" ] && cat "/proc/$tid/timerslack_ns" 2>/dev/null || true
}
launch
[ "$(input_slack)" = 8500000 ] || fail "with no option the input thread's slack is $(input_slack), not 8500000"
press Escape
wait_exit 10

display_mode scale2
for ((round = 1; round <= rounds; round++)); do
  echo "== --scale 2, round $round of $rounds"
  launch
  wait_for "--scale 2: the input thread's rounds made rare" eval '[ "$(input_slack)" = 40000000 ]'
  tap Return
  wait_for "--scale 2, round $round: a flight after a tap of ENTER" flying "scale-$round"
  tap p
  wait_for "--scale 2, round $round: the paused caption after a tap of P" caption_shown "scale-paused-$round"
  tap p
  wait_for "--scale 2, round $round: the flight going on after a tap of P" caption_gone "scale-going-on-$round"
  tap Escape
  wait_exit 10
  [ "$game_status" = 0 ] || fail "--scale 2, round $round: exit status $game_status after a tap of ESC"
done
echo "PASS"
