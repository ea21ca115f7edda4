#!/usr/bin/env bash
# The pause in the real game: P in flight freezes the picture with its
# caption and the score stays; P again goes on from the same score, the
# paused time not caught up; Pause does the same; the focus moving to
# another window pauses the flight, and only P goes on, not the focus
# coming back.  ESC still ends the game from a pause.  All of it in each
# display mode.
# ctest: not in the sanitizer build
# (what it adds is timing and focus at the game's real speed; the pause's
# code runs under the sanitizers in the taps and gamepad tests)
# ctest cost: 100
set -euo pipefail
# Room for the 1280x960 window.
xvfb_screen=1920x1080x24
. "$(dirname "$0")/lib/open.bash" "$@"
focus=
e2e_open --outside --x --game '$focus' '${wm_pid:-}'

expect_paused() {
  wait_for "$1: the paused caption" caption_shown "$1"
  local frozen=$score
  sleep 1
  snap "$1-later"
  [ "$(diff_pixels "$work/$1.png" "$work/$1-later.png")" = 0 ] || fail "$1: the picture moved while paused"
  [ "$score" = "$frozen" ] || fail "$1: the score went from $frozen to $score while paused"
}
# expect_going_on FROM: the game runs again, the score grown from FROM by
# less than the 3 s spent paused would have added.
expect_going_on() {
  wait_for "$2: the paused caption to go" caption_gone "$2"
  [ "$score" -gt "$1" ] && [ "$score" -lt $(($1 + 300)) ] \
    || fail "$2: the score went from $1 to $score"
  [ -n "$(colour_box "$work/$2.png" '#FF00FF')" ] || fail "$2: no ship"
}

# quit_game WHERE: ESC ends the game with status 0.  With the focus on the
# game's window, xdotool types through XTEST, and its release of ESC can
# fail on the window the press just closed: the server would then hold ESC
# down, and the next game would quit at its start (seen beside stress-ng:
# the first game of the next mode "ended at start-up with status 0").
quit_game() {
  key_to_game Escape
  wait_exit 10
  xdotool keyup Escape 2>/dev/null || true
  [ "$game_status" = 0 ] || fail "exit status $game_status after ESC $1"
}

for mode in "${DISPLAY_MODES[@]}"; do
  display_mode "$mode"
  echo "==== $mode"
  # Each key in a flight of its own: an unsteered one that went on long
  # enough (a loaded machine makes every screenshot slow) would end on a
  # wall first.
  for k in p Pause; do
    echo "== $k pauses and goes on"
    launch
    fly "flight-$mode-$k"
    key_to_game "$k"
    expect_paused "paused-$k"
    before=$score
    sleep 2
    key_to_game "$k"
    expect_going_on "$before" "going-on-$k"
    echo "score $before, paused, then $score"
    quit_game "in flight"
  done

  echo "== the focus moving away pauses"
  launch
  fly "flight-$mode-focus"
  # The game has the focus first: with no window manager, the pointer
  # decides, and it need not be over the window.
  xdotool windowfocus --sync "$game_window" 2>/dev/null || true
  "$build/tests/window_manager" focus-away >"$work/focus.out" &
  focus=$!
  wait_for "the focus moved to another window" grep -qs focused "$work/focus.out"
  expect_paused focus-lost
  before=$score
  xdotool windowfocus --sync "$game_window" 2>/dev/null || true
  sleep 0.3
  expect_paused focus-back
  [ "$score" = "$before" ] || fail "the focus coming back went on"
  kill_children TERM "$focus"; wait "$focus" 2>/dev/null || true; focus=
  key_to_game p
  expect_going_on "$before" focus-going-on
  quit_game "in flight"

  # A flight of its own: the one above, unsteered since P let it go on,
  # can meet a wall before the next P reaches it (beside stress-ng and
  # other tests, at a load of 17, that P brought no caption in 30 s).
  echo "== ESC from a pause"
  launch
  fly "flight-$mode-esc"
  key_to_game p
  wait_for "the paused caption before ESC" caption_shown before-esc
  quit_game "in a pause"
done
echo "PASS"
