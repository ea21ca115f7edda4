#!/usr/bin/env bash
# Recorded sessions with the real program under Xvfb: a session played
# with real keys (title, a steered flight to a crash, ENTER into a second
# descent, ESC) is recorded; --replay shows the same frames and makes the
# same sound calls while other keys are ignored, and ESC ends it early,
# even while it waits out a long recorded turn (the first one is paced too);
# P pauses a replay, its picture standing still under a caption, and P
# again goes on with the same frames and sound calls; ESC ends it paused;
# the window's title and a caption at the top right say REPLAY.
# --verify prints the scores the session reached, and refuses a file cut
# short or not a recording with one line and status 1.  Frames and sound
# calls are compared through the log that VORAGO_TEST_LOG asks for.
# The display mode changes neither: a session recorded at --scale 2
# replays the same in a plain window and in full screen with a scale.
# The exits wait long: under the sanitizer build, on a loaded machine, the
# leak report at exit alone has been seen to take over 20 s.
set -euo pipefail
# Room for the 1280x960 window of --scale 2.
xvfb_screen=1920x1080x24
. "$(dirname "$0")/lib/open.bash" "$@"
e2e_open --x --game

rec=$work/session.vrec

echo "== record a session"
VORAGO_TEST_LOG=$work/record.log start_game "$game_dir" ./vorago --record "$rec"
press Return
sleep 0.3
hold Left; sleep 1.5; release Left       # into the left wall
sleep 0.5
press Return
sleep 0.3
hold Right; sleep 0.3; release Right
hold Shift_L; hold Down; sleep 0.4; release Down; release Shift_L
sleep 0.3
press Escape
wait_exit 60
[ "$game_status" = 0 ] || fail "exit status $game_status after recording"
grep -q ' play explode ' "$work/record.log" || fail "the session never crashed"
descents=$(grep -c ' descent [0-9]*: ' "$work/record.log" || true)
[ "$descents" = 2 ] || fail "$descents descents recorded, not 2"
frames=$(grep -c ' frame ' "$work/record.log")
echo "recorded $frames frames, $(stat -c %s "$rec") bytes"

echo "== replay it, other keys pressed meanwhile"
VORAGO_TEST_LOG=$work/replay.log start_game "$game_dir" ./vorago --replay "$rec"
press Left Return Up
hold Right; sleep 0.3; release Right
wait_exit 90
[ "$game_status" = 0 ] || fail "exit status $game_status after the replay"
cmp "$work/record.log" "$work/replay.log" \
  || fail "the replay's frames or sound calls differ: $(diff "$work/record.log" "$work/replay.log" | head -5)"

echo "== P pauses a replay and it goes on; the window's title and a caption say REPLAY"
# P at once: the pause holds the picture shown then (black, with the
# captions, when no frame was shown yet).
VORAGO_TEST_LOG=$work/paused.log start_game "$game_dir" ./vorago --replay "$rec"
press p
[ "$(xdotool getwindowname "$game_window")" = "Vorago - REPLAY" ] \
  || fail "the replay's window title: $(xdotool getwindowname "$game_window")"
wait_for "the replay's pause caption" shows_centred 28 "PAUSED - press P to go on"
shows_right 16 REPLAY || fail "no REPLAY caption at the top right: $(text_in text-now 584 16 6)"
look paused-first
sleep 1
look paused-later
[ "$(diff_pixels "$work/paused-first.png" "$work/paused-later.png")" = 0 ] \
  || fail "the paused replay's picture moved"
press p
paused_gone() { ! shows_centred 28 "PAUSED - press P to go on"; }
wait_for "the pause caption to go" paused_gone
shows_right 16 REPLAY || fail "no REPLAY caption after the pause: $(text_in text-now 584 16 6)"
wait_exit 90
[ "$game_status" = 0 ] || fail "exit status $game_status after the paused replay: $(cat "$work/stderr")"
cmp "$work/record.log" "$work/paused.log" \
  || fail "paused, the replay's frames or sound calls differ: $(diff "$work/record.log" "$work/paused.log" | head -5)"

echo "== ESC ends a paused replay"
VORAGO_TEST_LOG=$work/paused-esc.log ASAN_OPTIONS=$(no_leak_check) start_game "$game_dir" ./vorago --replay "$rec"
press p
wait_for "the replay's pause caption" shows_centred 28 "PAUSED - press P to go on"
press Escape
wait_exit 60
[ "$game_status" = 0 ] || fail "exit status $game_status after ESC in a paused replay"
shown=$(grep -c ' frame ' "$work/paused-esc.log" || true)
[ "$shown" -lt "$frames" ] || fail "ESC did not end the paused replay ($shown of $frames frames)"

echo "== recorded at --scale 2, replayed plain and in full screen with a scale"
VORAGO_TEST_LOG=$work/scaled.log start_game "$game_dir" ./vorago --scale 2 --record "$work/scaled.vrec"
press Return
sleep 0.3
hold Right; sleep 0.6; release Right
sleep 0.3
press Escape
wait_exit 60
[ "$game_status" = 0 ] || fail "exit status $game_status after recording at --scale 2: $(cat "$work/stderr")"
grep -q ' descent [0-9]*: ' "$work/scaled.log" || fail "no descent recorded at --scale 2"
for mode in "" "--scale 2 --fullscreen"; do
  # shellcheck disable=SC2086
  VORAGO_TEST_LOG=$work/scaled-replay.log start_game "$game_dir" ./vorago --replay "$work/scaled.vrec" $mode
  wait_exit 90
  [ "$game_status" = 0 ] || fail "exit status $game_status replaying (${mode:-no option}): $(cat "$work/stderr")"
  cmp "$work/scaled.log" "$work/scaled-replay.log" \
    || fail "replayed with ${mode:-no option}, the --scale 2 recording's frames or sound calls differ"
done

echo "== ESC ends a replay early"
VORAGO_TEST_LOG=$work/early.log ASAN_OPTIONS=$(no_leak_check) start_game "$game_dir" ./vorago --replay "$rec"
press Escape
wait_exit 60
[ "$game_status" = 0 ] || fail "exit status $game_status after ESC in a replay"
shown=$(grep -c ' frame ' "$work/early.log" || true)
[ "$shown" -lt "$frames" ] || fail "ESC did not end the replay ($shown of $frames frames)"
# Its frames and sound calls are the recording's first ones (the descent it
# stopped in, if any, ends unfinished).
grep -v ' descent ' "$work/early.log" >"$work/early-calls.log" || true
# (Not grep | head: under pipefail, head leaving early ends grep by SIGPIPE
# and the pipeline fails, once the log outgrows the pipe.)
grep -v ' descent ' "$work/record.log" >"$work/record-all.log" || true
head -n "$(wc -l <"$work/early-calls.log")" "$work/record-all.log" >"$work/record-calls.log"
cmp -s "$work/record-calls.log" "$work/early-calls.log" ||
  fail "the early-ended replay differs from the recording (recorded < > replayed): $(diff "$work/record-calls.log" "$work/early-calls.log" | head -n 12)"

echo "== ESC during a long recorded turn, the first one too"
# Each turn of this recording holds 1000 ticks, ten seconds: a replay that
# ran the first turn at once, or looked at ESC only between turns, would
# show a frame before ending.
VORAGO_TEST_LOG=$work/long.log start_game "$game_dir" ./vorago --replay "$src/fuzz/recordings/ok-ten-second-turns.vrec"
press Escape
wait_exit 60
[ "$game_status" = 0 ] || fail "exit status $game_status after ESC in a long turn: $(cat "$work/stderr")"
shown=$(grep -c ' frame ' "$work/long.log" 2>/dev/null || true)
[ "${shown:-0}" = 0 ] || fail "the replay showed $shown frames before ESC ended it in its first turn"

echo "== verify it"
status=0
(cd "$work" && "$build/vorago" --verify "$rec") >"$work/verify.out" 2>"$work/stderr" || status=$?
check_sanitizers "$work/stderr"
[ "$status" = 0 ] || fail "--verify exit status $status: $(cat "$work/stderr")"
[ ! -s "$work/stderr" ] || fail "--verify wrote to stderr: $(cat "$work/stderr")"
{
  grep -o 'descent [0-9]*: .*' "$work/record.log"
  echo "best: $(grep -o 'score [0-9]*, new best' "$work/record.log" | awk '{ b = $2 + 0 > b ? $2 + 0 : b } END { print b + 0 }')"
} >"$work/expected.out"
diff "$work/expected.out" "$work/verify.out" || fail "--verify prints other scores than the session reached"
cat "$work/verify.out"

echo "== files --verify refuses"
size=$(stat -c %s "$rec")
head -c $((size - 30)) "$rec" >"$work/cut.vrec"
printf 'not a recording\n' >"$work/text.vrec"
for f in cut text; do
  status=0
  "$build/vorago" --verify "$work/$f.vrec" >"$work/out" 2>"$work/stderr" || status=$?
  check_sanitizers "$work/stderr"
  [ "$status" = 1 ] || fail "$f: exit status $status"
  [ "$(wc -l <"$work/stderr")" = 1 ] && grep -q "^vorago: $work/$f.vrec: " "$work/stderr" \
    || fail "$f: not one line on stderr: $(cat "$work/stderr")"
done
grep -q 'cut short' "$work/stderr" && fail "the text file is called cut short"
grep -q 'best: ' "$work/out" && fail "a text file has scores"

echo "== a killed session verifies up to its last second"
start_game "$game_dir" ./vorago --record "$work/killed.vrec"
press Return
sleep 2
kill -9 "$game_pid"; wait "$game_pid" 2>/dev/null || true
status=0
"$build/vorago" --verify "$work/killed.vrec" >"$work/out" 2>"$work/stderr" || status=$?
[ "$status" = 1 ] || fail "a killed session's recording: exit status $status"
grep -q 'cut short' "$work/stderr" || fail "not reported cut short: $(cat "$work/stderr")"
score=$(sed -n 's/^descent 1: score \([0-9]*\), unfinished$/\1/p' "$work/out")
[ -n "$score" ] && [ "$score" -ge 100 ] || fail "the flight before the kill is lost: $(cat "$work/out")"
echo "killed after ~2 s of flight: $score ticks kept"

echo "PASS"
