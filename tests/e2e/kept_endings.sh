#!/usr/bin/env bash
# A descent that reached its end is kept however the game then ends: on
# the wreck screen ESC, ENTER then ESC, the close button, Alt+F4 under
# openbox, SIGINT, SIGTERM, SIGHUP and the display lost each leave it in
# the table that --scores prints, at the score the descent made (and the
# wreck screen said it was kept); only a descent cut short in flight is
# not kept.
# ctest cost: 40
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
xvfb_pid=
e2e_open --outside --wait --game '${wm_pid:-}' '$xvfb_pid'
display_mode plain

# crashed: the game's log shows the explosion.
crashed() { grep -q ' play explode ' "$work/play.log" 2>/dev/null; }
# kept: the table is there (the wreck screen's first turns write it).
kept() { [ -s "$XDG_STATE_HOME/vorago/scores" ]; }

# ending | where it comes | how it is done | the exit status | kept
endings=(
  "ESC|wreck|key_to_game Escape|0|yes"
  "ENTER then ESC|wreck|key_to_game Return; sleep 0.2; key_to_game Escape|0|yes"
  "the close button|wreck|\"\$build/tests/window_manager\" close \"\$game_window\"|0|yes"
  "Alt+F4 under openbox|wreck|xdotool windowfocus --sync \"\$game_window\" key alt+F4|0|yes"
  "SIGINT|wreck|kill -INT \$game_pid|130|yes"
  "SIGTERM|wreck|kill -TERM \$game_pid|143|yes"
  "SIGHUP|wreck|kill -HUP \$game_pid|129|yes"
  "the display lost|wreck|kill -KILL \$xvfb_pid|1|yes"
  "SIGTERM in flight|flight|kill -TERM \$game_pid|143|no"
  "the close button in flight|flight|\"\$build/tests/window_manager\" close \"\$game_window\"|0|no"
)
for ending in "${endings[@]}"; do
  IFS='|' read -r what where how status kept <<<"$ending"
  echo "== $what on the $where screen"
  export XDG_STATE_HOME=$work/state-${#what}-$RANDOM
  start_xvfb 1024x768x24
  case $what in *openbox*) window_manager_up ;; esac
  rm -f "$work/play.log"
  launch VORAGO_TEST_LOG="$work/play.log"
  if [ "$where" = wreck ]; then
    key_to_game Return
    xdotool keydown --window "$game_window" Left 2>/dev/null || true
    wait_for "the crash" crashed
    xdotool keyup --window "$game_window" Left 2>/dev/null || true
    wait_for "the descent kept on the wreck screen" kept
  else
    fly "$what"
  fi
  eval "$how" 2>/dev/null || true
  wait_exit 10
  [ "$game_status" = "$status" ] || fail "$what: exit status $game_status, not $status: $(cat "$work/stderr")"
  window_manager_down
  kill -9 "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=

  scores_status=0
  "$build/vorago" --scores >"$work/scores" 2>"$work/scores.err" || scores_status=$?
  check_sanitizers "$work/scores.err"
  [ "$scores_status" = 0 ] && [ ! -s "$work/scores.err" ] \
    || fail "$what: --scores: status $scores_status: $(cat "$work/scores.err")"
  if [ "$kept" = no ]; then
    grep -q '^No descent kept yet' "$work/scores" || fail "$what: kept all the same: $(cat "$work/scores")"
    continue
  fi
  # The crashed descent's score, where the game lived to say it (ENTER
  # then ESC keeps the second flight's too: ESC ended it in flight).
  said=$(sed -n 's/^[0-9]* descent 1: score \([0-9]*\).*/\1/p' "$work/play.log")
  awk -v s="$said" 'NR > 1 && (s == "" || $2 == s) { found = 1 } END { exit !found }' "$work/scores" \
    || fail "$what: the descent${said:+ of $said} is not kept: $(cat "$work/scores")"
  echo "kept: $(awk 'NR > 1 { printf "%s ", $2 }' "$work/scores")"
done
echo "PASS"
