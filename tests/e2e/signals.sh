#!/usr/bin/env bash
# Signals and the close button end the game as ESC does.  SIGINT, SIGTERM,
# SIGHUP and SIGQUIT, each sent at a random moment of the title screen, of
# a flight and of the full-screen title (sometimes twice in a row), in each
# display mode (no option, --scale 2, whose full screen shows the picture
# scaled, and --scale 2 --fullscreen under a window manager), end it
# cleanly with status 128 + N, no message from the library and no shared
# memory left; SIGPIPE ends nothing; a quit signal the game
# was started with ignored (nohup) stays ignored; the window's close button
# ends it with status 0 on every screen, in every mode.
# ctest parts: 4
# ctest cost: 60
set -euo pipefail
# Room for the 1280x960 window, and a full screen that holds the picture
# at scale 2.
xvfb_screen=1920x1080x24
. "$(dirname "$0")/lib/open.bash" "$@"
e2e_open --outside --x --game

screens=(title flight full)

# A clean end: the status asked for, nothing said, nothing left.
expect_clean_end() {
  wait_exit 10
  [ "$game_status" = "$2" ] || fail "$1: exit status $game_status, not $2: $(cat "$work/stderr")"
  [ -z "$(game_lines)" ] || fail "$1: $(game_lines)"
  ! grep -q 'Shutting down' "$work/stderr" || fail "$1: the library's own handler ran"
  no_segment_left
}

# The runs cycle through every screen in every mode: each 3 x modes runs
# cover the three screens in all of them.  The long series makes each
# screen in each mode 3 times, 27 runs of each signal (a fault that ends 1
# run in 8 is then missed 1 time in 37); otherwise once.
modes=("${DISPLAY_MODES[@]}")
cases=$((3 * ${#modes[@]}))
runs=$(series_runs $((3 * cases)) "$cases")
for sig in INT TERM HUP QUIT; do
  n=$(kill -l "$sig")
  echo "== SIG$sig, $runs times"
  for ((i = 0; i < runs; i++)); do
    in_part "$i" || continue
    screen=${screens[i % 3]}
    display_mode "${modes[i / 3 % ${#modes[@]}]}"
    launch
    reach "$screen"
    random_moment
    kill -"$sig" "$game_pid"
    # Every fourth time a second one follows, while the game shuts down.
    [ $((i % 4)) = 3 ] && kill -"$sig" "$game_pid" 2>/dev/null || true
    expect_clean_end "SIG$sig on the $screen screen ($game_size)" $((128 + n))
  done
done
display_mode plain

echo "== a quit signal ignored from the start stays ignored"
for sig in HUP INT; do
  launch --ignore-signal="$sig"
  kill -"$sig" "$game_pid"
  sleep 0.3
  kill -0 "$game_pid" 2>/dev/null || fail "SIG$sig, ignored at the start, ended the game"
  key_to_game Escape
  expect_clean_end "ESC after an ignored SIG$sig" 0
done

in_part 0 || { echo "PASS"; exit 0; }
echo "== SIGPIPE"
for screen in "${screens[@]}"; do
  launch
  reach "$screen"
  kill -PIPE "$game_pid"
  sleep 0.3
  kill -0 "$game_pid" 2>/dev/null || fail "SIGPIPE ended the game on the $screen screen"
  key_to_game Escape
  expect_clean_end "ESC after SIGPIPE on the $screen screen" 0
done

echo "== the close button"
for mode in "${modes[@]}"; do
  display_mode "$mode"
  for screen in title flight wreck full; do
    launch
    reach "$screen"
    random_moment
    "$build/tests/window_manager" close "$(current_window)"
    expect_clean_end "close button on the $screen screen ($game_size)" 0
  done
done
echo "PASS"
