#!/usr/bin/env bash
# The real program started the way a careless launcher or a prank might:
# sound files that would block (FIFOs with and without a writer, a symlink
# to a pipe on standard input) or cannot be read (a directory) are refused
# at once with their reason; with stderr closed, or a pipe whose reader is
# gone, the title screen comes up and ESC exits 0; under a file-size limit
# far below the sound library's 64 MiB memory file the game plays, and
# the recording and the kept descent that outgrow it each cost one line
# (File too large), and the failed recording status 1, as on a full
# disk; F or W held for a second
# reopens the display once; a keyboard or timer that fails to install
# ends the start with one line and status 1, and so does an address space
# too small for the library's threads, its line naming the reason (the
# library gives none: it was empty); without a display to reach
# the line tells an unset DISPLAY from one that cannot be reached.
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
helpers=()
e2e_open --x --wait '${helpers[@]+"${helpers[@]}"}'

# The leak check at exit is made once, with the refused sound files.
with_leak_check=$(leak_check)
ASAN_OPTIONS=$(no_leak_check); export ASAN_OPTIONS

render_titles
probe=$build/tests/liballegro_probe.so
# The sanitizer build wants its runtime first; the probe is loaded before it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

# game_dir NAME: a folder with the program and the three sounds.
game_dir() {
  mkdir "$work/$1"
  cp "$build/vorago" "$src"/data/*.wav "$work/$1/"
  echo "$work/$1"
}

# reaches_title: the window shows the title screen, then ESC exits 0.
# The sanitizer build's leak report at exit (ALSA's, through the unloaded
# sound module) takes tens of seconds on a busy machine.
reaches_title() {
  wait_for "$1: the title screen" shows_title
  press Escape
  wait_exit 90
  [ "$game_status" = 0 ] || fail "$1: exit status $game_status"
}

expect_line() {
  grep -qxF "vorago: $1" "$work/stderr" || fail "no line '$1': $(cat "$work/stderr")"
}

echo "== FIFOs and a directory as sound files"
dir=$(game_dir fifos)
rm "$dir"/*.wav
mkfifo "$dir/hum.wav" "$dir/jet.wav"
mkdir "$dir/explode.wav"
cat "$src/data/jet.wav" >"$dir/jet.wav" 2>/dev/null &    # a writer, waiting for a reader
helpers+=($!)
ASAN_OPTIONS=$with_leak_check start_game "$dir" ./vorago
expect_line "hum.wav: not a regular file; that sound stays silent"
expect_line "jet.wav: not a regular file; that sound stays silent"
expect_line "explode.wav: is a directory; that sound stays silent"
[ "$(grep -c '^vorago:' "$work/stderr")" = 3 ] || fail "more lines: $(cat "$work/stderr")"
reaches_title "FIFOs"

echo "== a symlink to standard input, a pipe left open"
dir=$(game_dir stdin)
ln -sf /dev/stdin "$dir/hum.wav"
mkfifo "$work/input"
sleep 600 >"$work/input" &                           # the writer keeps it open
helpers+=($!)
(cd "$dir" && exec ./vorago) <"$work/input" 2>"$work/stderr" &
game_pid=$!
wait_window
expect_line "hum.wav: not a regular file; that sound stays silent"
reaches_title "stdin"

echo "== stderr closed"
dir=$(game_dir closed)
rm "$dir/hum.wav"
(cd "$dir" && exec ./vorago) 2>&- &
game_pid=$!
wait_window
: >"$work/stderr"
reaches_title "stderr closed"

echo "== stderr a pipe whose reader is gone"
dir=$(game_dir deadpipe)
rm "$dir"/*.wav                                      # three lines to write
(cd "$dir" && exec perl -e 'pipe(R, W); close R; open(STDERR, ">&W") or die; close W; exec @ARGV' ./vorago) &
game_pid=$!
wait_window
reaches_title "dead stderr pipe"

echo "== a file-size limit of 100 bytes: a recording's header fits, a flight does not"
dir=$(game_dir limited)
mkfifo "$work/limited-stderr"        # stderr through a pipe, which no limit cuts
cat "$work/limited-stderr" >"$work/stderr" &
reader=$!
(cd "$dir" && XDG_STATE_HOME="$work/limited-state" exec prlimit --fsize=100 ./vorago --record "$work/limited.vrec") \
  2>"$work/limited-stderr" &
game_pid=$!
wait_window
# The title's blocks take the recording past the limit; the kept descent,
# which holds them all, is larger still.
wait_for "the recording to outgrow the limit" grep -q 'cannot write the recording' "$work/stderr"
press Return
wait_for "a flight under the limit" ship_shown
hold Left
# The wreck: the particles' green, and no ship (whose flames are green too).
shows_wreck() {
  shot "$work/wreck-now.png"
  [ -z "$(colour_box "$work/wreck-now.png" '#FF00FF')" ] && [ -n "$(colour_box "$work/wreck-now.png" '#00FF00')" ]
}
wait_for "the wreck under the limit" shows_wreck
release Left
press Escape
wait_exit 90
wait "$reader"
# The recording failed, as on a full disk: status 1.
[ "$game_status" = 1 ] || fail "under a file-size limit: exit status $game_status: $(cat "$work/stderr")"
expect_line "$work/limited.vrec: cannot write the recording (File too large); recording stopped"
expect_line "$work/limited-state/vorago: cannot keep the descent (File too large)"
[ "$(grep -c '^vorago:' "$work/stderr")" = 2 ] || fail "under a file-size limit: $(cat "$work/stderr")"
[ "$(stat -c %s "$work/limited.vrec")" -le 100 ] || fail "the recording outgrew the limit"

echo "== F and W held for a second"
dir=$(game_dir hold)
log=$work/modes.log
(cd "$dir" && VORAGO_PROBE_LOG=$log LD_PRELOAD=$probe exec ./vorago) 2>"$work/stderr" &
game_pid=$!
wait_window
[ "$(wc -l <"$log")" = 1 ] || fail "the window opened $(wc -l <"$log") times"
modes_at_least() { [ "$(wc -l <"$log")" -ge "$1" ]; }
hold f; sleep 1; release f
wait_for "the switch to full screen" modes_at_least 2
hold w; sleep 1; release w
wait_for "the switch back to the window" modes_at_least 3
[ "$(wc -l <"$log")" = 3 ] || fail "$(($(wc -l <"$log") - 1)) mode changes for two held keys"
reaches_title "F and W held"

echo "== keyboard or timer fails to install"
for call in install_keyboard install_timer; do
  status=0
  (cd "$dir" && VORAGO_PROBE_FAIL=$call LD_PRELOAD=$probe exec ./vorago) 2>"$work/stderr" || status=$?
  check_sanitizers "$work/stderr"
  [ "$status" = 1 ] || fail "$call failing: exit status $status"
  [ "$(grep -c '^vorago: ' "$work/stderr")" = 1 ] || fail "$call failing: $(cat "$work/stderr")"
  grep -q "^vorago: cannot .*: $call failed in the test$" "$work/stderr" \
    || fail "$call failing: $(cat "$work/stderr")"
done
# The sanitizer build's memory cannot be bounded by a limit.
if ! grep -q '^VORAGO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "== an address space of 40,000 KiB"
  status=0
  (cd "$dir" && ulimit -v 40000 && exec ./vorago) 2>"$work/stderr" || status=$?
  [ "$status" = 1 ] || fail "40,000 KiB: exit status $status: $(cat "$work/stderr")"
  [ "$(grep -c '^vorago: ' "$work/stderr")" = 1 ] || fail "40,000 KiB: $(cat "$work/stderr")"
  grep -q -E '^vorago: cannot [^:]+: [^ ].*$' "$work/stderr" \
    || fail "40,000 KiB: the line names no reason: $(cat "$work/stderr")"
fi
echo "== no display to reach"
for display in unset :0.77; do
  status=0
  if [ "$display" = unset ]; then
    (cd "$dir" && env -u DISPLAY ./vorago) 2>"$work/stderr" || status=$?
    line="cannot open a window: DISPLAY is not set"
  else
    (cd "$dir" && DISPLAY=$display ./vorago) 2>"$work/stderr" || status=$?
    line="cannot reach the X display '$display'"
  fi
  check_sanitizers "$work/stderr"
  [ "$status" = 1 ] || fail "DISPLAY $display: exit status $status"
  expect_line "$line"
  [ "$(grep -c '^vorago: ' "$work/stderr")" = 1 ] || fail "DISPLAY $display: $(cat "$work/stderr")"
done
echo "PASS"
