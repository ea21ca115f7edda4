#!/usr/bin/env bash
# The real program under Xvfb, driven by keys: the title screen matches
# the frame the game's drawing code renders, ENTER starts a flight in
# which a held arrow key moves the ship and the score grows, ESC exits
# with status 0; missing or broken sound files are reported and the game
# plays on in silence; with no display to open it says so and exits 1.
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
e2e_open --x

render_titles

# The score at the top centre, read digit by digit.
score_of() {
  convert "$1" -type TrueColor "BMP3:$work/score.bmp"
  "$build/tests/read_score" "$work/score.bmp" || fail "no score on the screen"
}
ship_top() {
  local box; box=$(colour_box "$1" '#FF00FF')
  [ -n "$box" ] || fail "no ship on the screen"
  box=${box#*+}; echo "${box#*+}"
}
has_ship() { [ -n "$(colour_box "$1" '#FF00FF')" ]; }

echo "== title, flight, ESC"
game_dir=$work/game
mkdir "$game_dir"
cp "$build/vorago" "$src"/data/*.wav "$game_dir/"
start_game "$game_dir" ./vorago
wait_for "the title screen, the frame the drawing code renders" shows_title
cp "$work/title-now.png" "$work/title.png"
cp "$work/title.png" "$build/e2e-title.png"    # the README's pictures
! grep -q '^vorago:' "$work/stderr" || fail "unexpected messages: $(cat "$work/stderr")"

press Return
wait_for "the ship in flight after ENTER" ship_shown
cp "$work/ship-now.png" "$work/flight1.png"
# DOWN held, then P at once: an unsteered ship meets a wall within seconds,
# and on a loaded machine a shot can take that long, so the frames are
# looked at once the flight is paused.
paused_shown() {
  shot "$work/flight2.png"
  convert "$work/flight2.png" -crop 200x8+220+28 +repage "$work/caption.png"
  [ -n "$(colour_box "$work/caption.png" white)" ]
}
hold Down; sleep 0.6
press p
release Down
wait_for "the paused flight after P" paused_shown
top1=$(ship_top "$work/flight1.png")
[ "$top1" -ge 228 ] && [ "$top1" -le 232 ] || fail "the ship starts at y=$top1, not at the centre"
s1=$(score_of "$work/flight1.png")
top2=$(ship_top "$work/flight2.png")
s2=$(score_of "$work/flight2.png")
[ "$top2" -gt "$top1" ] || fail "DOWN did not move the ship (y $top1 -> $top2)"
[ "$(diff_pixels "$work/flight1.png" "$work/flight2.png")" != 0 ] || fail "the picture froze"
[ "$s2" -gt "$s1" ] || fail "the score did not grow ($s1 -> $s2)"
# The README's picture, in motion: the flight goes on, DOWN held.
hold Down
press p
shot "$work/moving.png"
release Down
cp "$work/moving.png" "$build/e2e-flight.png"
echo "ship y $top1 -> $top2, score $s1 -> $s2"

press Escape
wait_exit 10
[ "$game_status" = 0 ] || fail "exit status $game_status after ESC"
! grep -q 'Shutting down' "$work/stderr" || fail "the library was shut down by a signal"

echo "== without sound files"
nosound=$work/nosound
mkdir "$nosound"
cp "$build/vorago" "$nosound/"
# The leak check at exit was made above; the sound loader's failures are
# checked for leaks by the unit tests.
ASAN_OPTIONS=$(no_leak_check) start_game "$nosound" ./vorago
wait_for "the title screen without sounds" shows_title
has_ship "$work/title-now.png" && fail "ship on the title screen"
press Return
wait_for "the flight without sounds" ship_shown
press Escape
wait_exit 10
[ "$game_status" = 0 ] || fail "exit status $game_status without sounds"
for f in hum.wav jet.wav explode.wav; do
  [ "$(grep -c "^vorago: $f: " "$work/stderr")" = 1 ] || fail "no single line about $f: $(cat "$work/stderr")"
done

echo "== broken sound files"
broken=$work/broken
mkdir "$broken"
cp "$build/vorago" "$src/data/explode.wav" "$broken/"
: >"$broken/hum.wav"
head -c 300 /dev/urandom >"$broken/jet.wav"
ASAN_OPTIONS=$(no_leak_check) start_game "$broken" ./vorago
press Return
wait_for "the flight with broken sounds" ship_shown
press Escape
wait_exit 10
[ "$game_status" = 0 ] || fail "exit status $game_status with broken sounds"
grep -q '^vorago: hum.wav: ' "$work/stderr" || fail "empty hum.wav not reported"
grep -q '^vorago: jet.wav: ' "$work/stderr" || fail "garbage jet.wav not reported"
! grep -q '^vorago: explode.wav' "$work/stderr" || fail "good explode.wav refused"

echo "== no display to open"
status=0
(cd "$game_dir" && env -u DISPLAY ./vorago) 2>"$work/stderr" || status=$?
check_sanitizers "$work/stderr"
[ "$status" = 1 ] || fail "exit status $status with no display"
[ "$(grep -c '^vorago: ' "$work/stderr")" = 1 ] || fail "no single clear line: $(cat "$work/stderr")"
status=0
(cd "$game_dir" && DISPLAY=:0.77 ./vorago) 2>"$work/stderr" || status=$?
check_sanitizers "$work/stderr"
[ "$status" = 1 ] || fail "exit status $status with an unreachable display"

echo "PASS"
