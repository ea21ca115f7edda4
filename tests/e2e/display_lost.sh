#!/usr/bin/env bash
# The display lost under the game, each way of a table, on the title,
# flight and wreck screens: the X server killed (KILL or TERM), the game's
# window destroyed by another client, or the game's connection killed by
# one (a window manager's force quit), in each display mode (no option,
# --scale 2, and --scale 2 --fullscreen under openbox).  Every time the
# game says it lost the display in one line and exits with status 1,
# leaving no shared memory.  Each run has an X server of its own.
# ctest parts: 4
# ctest cost: 65
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
xvfb_pid=
e2e_open --outside --wait --game '${wm_pid:-}' '$xvfb_pid'
screens=(title flight wreck)

# way | what it is called in a failure | how it is done
ways=(
  "server-kill|X server killed (KILL)|kill -KILL \$xvfb_pid"
  "server-term|X server killed (TERM)|kill -TERM \$xvfb_pid"
  "window-close|window destroyed by another client|xdotool windowclose \$game_window"
  "window-kill|connection killed by another client|xdotool windowkill \$game_window"
)

# Each way on each screen in turn (the 12 pairs), then again in the next
# mode.  The long series makes 25 runs of each way, the modes taking turns
# (a fault that ends 1 run in 8 is then missed 1 time in 28); otherwise
# each pair runs once in each mode.
modes=("${DISPLAY_MODES[@]}")
pairs=$((${#ways[@]} * ${#screens[@]}))
runs=$(series_runs $((25 * ${#ways[@]})) $((pairs * ${#modes[@]})))
echo "== the display lost, $runs times"
for ((i = 0; i < runs; i++)); do
  in_part "$i" || continue
  IFS='|' read -r _ what how <<<"${ways[i % ${#ways[@]}]}"
  screen=${screens[i % ${#screens[@]}]}
  # Room for the 1280x960 window of --scale 2.
  start_xvfb 1920x1080x24
  display_mode "${modes[i / pairs % ${#modes[@]}]}"
  launch
  reach "$screen"
  random_moment
  eval "$how" 2>/dev/null || true
  expect_lost "$what on the $screen screen (${game_options[*]:-no option})"
  # The server first: openbox then has no mark left to take away, and no
  # client of this run reaches a server that has taken its number.
  kill_children 9 "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid= VORAGO_XVFB_PID=
  window_manager_down
done
echo "PASS"
