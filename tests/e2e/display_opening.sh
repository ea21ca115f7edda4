#!/usr/bin/env bash
# The display failing while the game opens it.  The X server killed (KILL
# or TERM) at a random moment from before the library reaches it to the
# first frame, in each display mode (no option, --scale 2, and --scale 2
# --fullscreen under openbox): the game never hangs and no signal ends it;
# it says one line and exits with status 1, leaving no shared memory.
# Then a start in a private IPC namespace (unshare -i), its X server
# outside, which refuses to attach the game's shared memory: the game
# plays, in its window (reopened by F and W) and at --scale 2, and ESC
# ends it with status 0 and not a word.  Each run has an X server of its
# own.
# ctest parts: 2
# ctest cost: 45
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
xvfb_pid=
e2e_open --outside --wait --game '${wm_pid:-}' '$xvfb_pid'

server_down() {
  window_manager_down
  kill -9 "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

# now_ms: the time in milliseconds.
now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

# How long a start takes in each mode, from the game's start to its first
# frame seen, measured by the first run in that mode, which kills the
# server at that frame: the later kills fall anywhere before it.
declare -A opening_ms
picture_shown() {
  import -window root -crop "$picture_at" +repage "$work/first.png" 2>/dev/null || return 1
  [ -n "$(colour_box "$work/first.png" white)" ]
}

# expect_one_line WHAT: status 1, one line of the game's own, nothing
# from Xlib or the library, no shared memory.
expect_one_line() {
  wait_exit 10
  [ "$game_status" = 1 ] || fail "$1: exit status $game_status: $(cat "$work/stderr")"
  [ "$(game_lines | grep -c .)" = 1 ] || fail "$1: not one line: $(cat "$work/stderr")"
  ! grep -q -E 'Shutting down|X Error|XIO|Xlib' "$work/stderr" || fail "$1: $(cat "$work/stderr")"
  no_segment_left
}

# The runs take the modes and the two signals in turn.  The long series
# makes 8 runs in each mode (a fault that strikes 1 start in 8 is then
# missed 1 time in 25); otherwise one in each.
modes=("${DISPLAY_MODES[@]}")
signals=(KILL TERM)
runs=$(series_runs $((8 * ${#modes[@]})) "${#modes[@]}")
echo "== the X server killed while the game opens its display, $runs times"
for ((i = 0; i < runs; i++)); do
  in_part "$i" || continue
  mode=${modes[i % ${#modes[@]}]}
  sig=${signals[i / ${#modes[@]} % 2]}
  start_xvfb 1920x1080x24
  display_mode "$mode"
  started=$(now_ms)
  (cd "$game_dir" && exec ./vorago "${game_options[@]}") 2>"$work/stderr" &
  game_pid=$!
  if [ -z "${opening_ms[$mode]:-}" ]; then
    wait_for "the first frame (${game_options[*]:-no option})" picture_shown
    opening_ms[$mode]=$(($(now_ms) - started))
    echo "a start with ${game_options[*]:-no option} took ${opening_ms[$mode]} ms to its first frame"
    moment=${opening_ms[$mode]}
  else
    moment=$((RANDOM * (opening_ms[$mode] + 200) / 32768))
    sleep "$((moment / 1000)).$(printf '%03d' $((moment % 1000)))"
  fi
  kill -"$sig" "$xvfb_pid"
  expect_one_line "X server killed ($sig) ${moment} ms into a start with ${game_options[*]:-no option}"
  server_down
done

in_part 0 || { echo "PASS"; exit 0; }
echo "== a private IPC namespace: the X server cannot attach the game's memory"
if ! unshare -i true 2>/dev/null; then
  echo "note: no private IPC namespace here (unshare -i needs root); not tried"
  echo "PASS"
  exit 0
fi
windowed() { ! full_screen_up && window_up; }
start_xvfb 1920x1080x24
for mode in plain scale2; do
  display_mode "$mode"
  (cd "$game_dir" && exec unshare -i ./vorago "${game_options[@]}") 2>"$work/stderr" &
  game_pid=$!
  wait_window
  if [ "$mode" = plain ]; then
    key_to_game f
    wait_for "F to open full screen in the namespace" full_screen_up
    key_to_game w
    wait_for "W to reopen the window in the namespace" windowed
  fi
  fly "ipc-$mode"
  key_to_game Escape
  wait_exit 10
  [ "$game_status" = 0 ] || fail "in a private IPC namespace (${game_options[*]:-no option}): exit status $game_status: $(cat "$work/stderr")"
  [ -z "$(game_lines)" ] || fail "in a private IPC namespace (${game_options[*]:-no option}): $(game_lines)"
done
echo "PASS"
