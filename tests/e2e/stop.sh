#!/usr/bin/env bash
# Stops of the process (SIGSTOP, then SIGCONT).  The game's clocks are
# moved by a preloaded shim (tests/tools/clock_shift.cpp): a stop of 40
# minutes is a stop of a moment during which the clocks move on 2400 s,
# past the ~1800 s at which the library's timer interval wraps.  After it,
# on the title, frames come again at once and ESC ends the game; in flight,
# the game comes back paused, the score where it was, and goes on with P.
# The clocks jumping on with no stop at all (the timer thread stalls with
# no continue to tell) are noticed too.  Then one real stop of 60 s in
# flight: back paused, not wrecked, the score where it was.
# ctest cost: 75
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
e2e_open --outside --x --game

# The sanitizer's runtime need not come first when the shim is preloaded.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

shift_file=$work/clock-shift
shift_clocks() { printf '%-31s' "$1" 1<>"$shift_file"; }
shift_clocks 0
launch_shifted() {
  launch VORAGO_CLOCK_SHIFT="$shift_file" LD_PRELOAD="$build/tests/libclock_shift.so"
}

# Frames change: the title's "Press ENTER to play" blinks every 0.2 s, so
# of shots 0.1 s apart some differ (a loaded machine gets a few seconds).
expect_frames() {
  local i
  shot "$work/$1-0.png"
  for ((i = 1; i <= 30; i++)); do
    sleep 0.1
    shot "$work/$1-$i.png"
    [ "$(diff_pixels "$work/$1-$((i - 1)).png" "$work/$1-$i.png")" = 0 ] || return 0
  done
  fail "$1: no frame came"
}

expect_esc_ends() {
  key_to_game Escape
  wait_exit 10
  [ "$game_status" = 0 ] || fail "$1: exit status $game_status after ESC"
  [ -z "$(game_lines)" ] || fail "$1: $(game_lines)"
}

# stop_for SECONDS SHIFT: stops the game, moves its clocks SHIFT seconds
# on, and continues it after SECONDS.
stop_for() {
  kill -STOP "$game_pid"
  sleep "$1"
  shift_clocks "$2"
  kill -CONT "$game_pid"
}

# back_paused SCORE NAME: paused, the score as it was when stopped, and
# going on from it with P.  The stop may fall between ticks and their
# frame, so the paused frame may show the ticks of that batch more: one
# on an idle machine, a few where late ticks run back to back; never the
# time stopped (thousands).
back_paused() {
  wait_for "$2: the paused caption after the stop" caption_shown "$2"
  [ "$score" -ge "$1" ] && [ "$score" -le $(($1 + 50)) ] \
    || fail "$2: the score went from $1 to $score over the stop"
  [ -n "$(colour_box "$work/$2.png" '#FF00FF')" ] || fail "$2: no ship"
  key_to_game p
  wait_for "$2: the game going on after P" caption_gone "$2-going-on"
  [ "$score" -gt "$1" ] && [ "$score" -lt $(($1 + 300)) ] \
    || fail "$2: did not go on from $1 (score $score)"
}

echo "== a 40-minute stop on the title"
launch_shifted
stop_for 0.2 2400
expect_frames title-40min
expect_esc_ends "title after 40 minutes"

echo "== a 40-minute stop in flight"
shift_clocks 0
launch_shifted
fly before-40min
kill -STOP "$game_pid"
snap before-40min
shift_clocks 2400
kill -CONT "$game_pid"
back_paused "$score" flight-40min
expect_esc_ends "flight after 40 minutes"

echo "== the clocks 40 minutes on with no stop"
shift_clocks 0
launch_shifted
sleep 0.3
shift_clocks 2400
sleep 1
expect_frames title-jump
expect_esc_ends "title after the clocks jumped"

echo "== a real stop of 60 s in flight"
launch
fly before-60s
kill -STOP "$game_pid"
snap before-60s
sleep 60
kill -CONT "$game_pid"
back_paused "$score" flight-60s
expect_esc_ends "flight after 60 s"
echo "PASS"
