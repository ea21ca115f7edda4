#!/usr/bin/env bash
# Gamepads through real SDL.  This machine has no pad device and no way to
# make one, so the pads are SDL's virtual joysticks:
#  - the loop on virtual pads (tests/pad/pad_play.cpp): each named control
#    does what its key does, a pad at rest moves nothing, two pads play
#    together, one pulled out mid-flight holds nothing; the play shows the
#    frames of the same play on the keyboard and its recording replays to
#    them; the mapping database names the controls of real pads by their
#    ids, and the player's mappings are added;
#  - the real game, a virtual pad plugged in by tests/tools/virtual_pad.cpp
#    (preloaded): the south button starts a descent, the stick steers,
#    Start pauses and goes on, ESC ends it; the recording of that play
#    verifies; the library's joystick driver is never started; pulled out
#    and plugged in again, the pad plays on;
#  - what the pads' start meets must not hold the game: SDL_JOYSTICK_DEVICE
#    naming a FIFO (SDL's open of it waits for a writer for good) and a
#    mapping file of 45,000 lines (SDL's reading of it grows with the
#    square of its lines): the game flies, and ESC or SIGTERM ends it.
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
e2e_open --outside --x --game

# The sanitizer build wants its runtime first; the preloaded tools come before it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
echo "== the loop on virtual pads, frame by frame"
VORAGO_PAD_WORK=$work timeout 120 "$build/tests/vorago_pad_test" \
  || fail "the loop on the pads (status $?)"

# pad LINE...: commands to the virtual pad, one a line (virtual_pad.cpp).
pad() { printf '%s\n' "$@" >&7; }
# SDL's virtual layout.
A=0 START=6 DPAD_RIGHT=14 LY=1
# ESC held a moment: a tap's press and release can fall between two reads.
escape() {
  xdotool keydown --window "$game_window" Escape 2>/dev/null || true
  sleep 0.2
  xdotool keyup --window "$game_window" Escape 2>/dev/null || true
}

echo "== the real game on a virtual pad"
mkfifo "$work/pad"
# Read and write, so that opening never waits for the game's side.
exec 7<>"$work/pad"
game_options=(--record "$work/pad.vrec")
launch LD_PRELOAD="$build/tests/libvirtual_pad.so:$build/tests/liballegro_probe.so" \
  VORAGO_VIRTUAL_PAD="$work/pad" VORAGO_PROBE_LOG="$work/probe.log"
# A pad is read for its state, once a turn: a press and release between two
# reads is not seen, as with a real pad.  So a press is held until what it
# does is seen, or held a while each time.
started() {
  pad "button $A 1"; sleep 0.3; pad "button $A 0"
  for _ in $(seq 12); do flying after-a && return 0; sleep 0.25; done
  return 1
}
wait_for "the flight after the south button" started        # a descent begins
pad "axis $LY -32768"; sleep 0.3; pad "axis $LY 0"   # the stick up
pad "button $START 1"
wait_for "the pause after Start" caption_shown paused
pad "button $START 0"
[ "$score" -gt 0 ] || fail "no flight before the pause (score $score)"
frozen=$score
pad "unplug" "plug"                                   # out and in again, paused
pad "button $START 1"
wait_for "the flight going on after Start on the pad plugged in again" caption_gone going-on
pad "button $START 0"
sleep 0.3
snap later
[ "$score" -gt "$frozen" ] || fail "the flight did not go on (score $frozen, then $score)"
escape
wait_exit 10
exec 7>&-
[ "$game_status" = 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
[ -z "$(game_lines)" ] || fail "the game spoke: $(game_lines)"
! grep -q '^install_joystick' "$work/probe.log" || fail "the library's joystick driver was started"
grep -q '^set_gfx_mode' "$work/probe.log" || fail "the probe saw nothing: $(cat "$work/probe.log")"
(cd "$game_dir" && ./vorago --verify "$work/pad.vrec") >"$work/verify.out" 2>"$work/verify.err" \
  || fail "the pad's recording does not verify: $(cat "$work/verify.err")"
grep -q -E '^descent 1: score [1-9][0-9]*(, |$)' "$work/verify.out" \
  || fail "the recording holds no flight: $(cat "$work/verify.out")"
# ends_while_setting_up LABEL ENV...: the game started with ENV flies a
# descent, and ESC, then SIGTERM in a second game, end it.
ends_while_setting_up() {
  local label=$1
  shift
  launch "$@"
  fly "$label-esc"
  escape
  wait_exit 10
  [ "$game_status" = 0 ] || fail "$label, ESC: exit status $game_status: $(cat "$work/stderr")"
  launch "$@"
  fly "$label-term"
  kill -TERM "$game_pid"
  wait_exit 10
  [ "$game_status" = 143 ] || fail "$label, SIGTERM: exit status $game_status: $(cat "$work/stderr")"
  [ -z "$(game_lines)" ] || fail "$label: the game spoke: $(game_lines)"
}

echo "== SDL_JOYSTICK_DEVICE names a FIFO nobody writes"
mkfifo "$work/joystick"
game_options=()
ends_while_setting_up fifo SDL_JOYSTICK_DEVICE="$work/joystick"

echo "== a mapping file of 45,000 lines, under 8 MiB"
mkdir -p "$work/config/vorago"
awk 'BEGIN { for (i = 0; i < 45000; i++)
  printf "03000000%08x0000%08x00000000,Made-up pad %05d,a:b0,b:b1,x:b2,y:b3,back:b6,guide:b8,start:b7,leftstick:b9,rightstick:b10,leftshoulder:b4,rightshoulder:b5,platform:Linux,\n", i, i * 7, i }' \
  >"$work/config/vorago/gamecontrollerdb.txt"
[ "$(wc -l <"$work/config/vorago/gamecontrollerdb.txt")" = 45000 ] || fail "the mapping file was not made"
ends_while_setting_up mappings XDG_CONFIG_HOME="$work/config"
echo "PASS"
