#!/usr/bin/env bash
# A gamepad through the library's real joystick driver.  This machine has
# no /dev/input and no /dev/uinput: tests/tools/fake_pad.cpp, preloaded,
# gives the driver a FIFO in place of /dev/input/js0 and answers its ioctl
# calls, and the test writes the pad's events (struct js_event) into it.
#  - the loop played on the pad shows, turn by turn, the frames of the same
#    play on the keyboard; its recording replays to them; a pad pulled out
#    lets go, plugged back in plays again (tests/pad/pad_play.cpp);
#  - the real game: A starts a descent, the stick steers, Start pauses and
#    goes on, ESC ends it; the recording of that play verifies;
#  - with the joystick driver failing to install, the game plays as ever
#    and says nothing about it.
set -euo pipefail
build=$(cd "$1" && pwd); src=$(cd "$2" && pwd)
. "$src/tests/e2e/lib/xgame.bash"
. "$src/tests/e2e/lib/outside.bash"
ensure_xvfb "$@"

# The sanitizer build wants its runtime first; the stand-in pad is loaded before it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
work=$(mktemp -d)
at_exit 'kill_children 9 ${game_pid:-} 2>/dev/null || true; rm -rf "$work"'
install_game
shim=$build/tests/libfake_pad.so
mkfifo "$work/pad"
export VORAGO_FAKE_PAD=$work/pad VORAGO_FAKE_PAD_GONE=$work/gone

echo "== the loop on the pad, frame by frame"
VORAGO_PAD_WORK=$work LD_PRELOAD=$shim timeout 120 "$build/tests/vorago_pad_test" \
  || fail "the loop on the pad (status $?)"

# pad TYPE NUMBER VALUE...: js_event records into the stand-in's FIFO.
pad() {
  while [ $# -ge 3 ]; do
    perl -e 'print pack("LsCC", 0, $ARGV[2], $ARGV[0], $ARGV[1])' "$1" "$2" "$3" >&7
    shift 3
  done
}
BUTTON=1 AXIS=2
# ESC held a moment: a tap's press and release can fall between two reads.
escape() {
  xdotool keydown --window "$game_window" Escape 2>/dev/null || true
  sleep 0.2
  xdotool keyup --window "$game_window" Escape 2>/dev/null || true
}

echo "== the real game on the pad"
# Read and write, so that opening never waits for the game's side.
exec 7<>"$work/pad"
(cd "$game_dir" && LD_PRELOAD=$shim exec ./vorago --record "$work/pad.vrec") 2>"$work/stderr" &
game_pid=$!
wait_window
pad_open() { ls -l /proc/$game_pid/fd 2>/dev/null | grep -q "$work/pad"; }
wait_for "the library to open the pad" pad_open      # the driver has the device open
pad $AXIS 2 -32767 $AXIS 5 -32767          # the triggers at rest
pad $BUTTON 0 1; sleep 0.2; pad $BUTTON 0 0 # A: a descent begins
sleep 0.3
pad $AXIS 1 -32767; sleep 0.3; pad $AXIS 1 0 # the stick up
pad $BUTTON 7 1; sleep 0.2; pad $BUTTON 7 0 # Start pauses
sleep 0.3
snap paused
[ -n "$caption" ] || fail "Start did not pause the flight"
[ "$score" -gt 0 ] || fail "no flight before the pause (score $score)"
frozen=$score
sleep 0.5
pad $BUTTON 7 1; sleep 0.2; pad $BUTTON 7 0 # Start goes on
sleep 0.4
snap going-on
[ -z "$caption" ] || fail "Start did not end the pause"
[ "$score" -gt "$frozen" ] || fail "the flight did not go on (score $frozen, then $score)"
escape
wait_exit 10
exec 7>&-
[ "$game_status" = 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
[ -z "$(game_lines)" ] || fail "the game spoke: $(game_lines)"
(cd "$game_dir" && ./vorago --verify "$work/pad.vrec") >"$work/verify.out" 2>"$work/verify.err" \
  || fail "the pad's recording does not verify: $(cat "$work/verify.err")"
grep -q -E '^descent 1: score [1-9][0-9]*(, |$)' "$work/verify.out" \
  || fail "the recording holds no flight: $(cat "$work/verify.out")"

echo "== the joystick driver fails to install"
launch LD_PRELOAD="$build/tests/liballegro_probe.so" VORAGO_PROBE_FAIL=install_joystick
fly flying   # ENTER starts a descent without the driver
escape
wait_exit 10
[ "$game_status" = 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
[ -z "$(game_lines)" ] || fail "the game spoke of the pad: $(game_lines)"
echo "PASS"
