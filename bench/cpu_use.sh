#!/usr/bin/env bash
# Processor use of the real game, and how late its frames come.
#
#   bench/cpu_use.sh BUILD_DIR [SECONDS [GAME OPTION...]]
#
# BUILD_DIR holds a game built with -DVORAGO_TRACE=ON.  Under its own Xvfb,
# the game runs SECONDS (default 20) on the title screen and SECONDS in
# flight (ENTER is tapped every 0.3 s, which restarts a crashed flight and
# is ignored while flying), once with the loop sleeping on the tick clock
# and once waiting by the library's yield alone, as it did before.  For
# each run: the game's processor use over the SECONDS, in % of one core
# (utime + stime from /proc), the X server's beside it, and the trace's
# counts: timer callbacks, ticks run, ticks pending at exit, ticks that
# asked for a frame, frames shown, and the gap from a tick's callback to the
# end of the frame after it (median, 99th percentile, largest; ticks ended
# by ENTER or ESC, and the start-up burst before the first frame, left out).  Take it on an idle machine: the load average is
# printed before and after.  GAME OPTIONs are given to the game on every
# run (--scale 4, say: the Xvfb is 2560x1920, room for a 2560x1920
# window; or --record FILE, to compare with a run without); WAITS="clock" in the environment leaves out the yield runs.
# ALSO="OPTION..." runs each scene a second time with those options in
# place of the GAME OPTIONs, in the same run: ALSO="--scale 1" with no
# GAME OPTION sets the scaled picture at 1 beside the plain 640x480 one.
# PIN=1 puts the X server on the second core and the game on the first:
# on two cores the server, woken by the game's frame, may run its
# enlarging on the game's core and hold the game's thread until it is
# done, which the gaps then count.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [SECONDS [GAME OPTION...]]}" && pwd)
secs=${2:-20}
game_options=("${@:3}")
waits=${WAITS:-yield clock}
src=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${VORAGO_CPU_USE_X:-}" ]; then
  VORAGO_CPU_USE_X=1 exec xvfb-run -a -s "-screen 0 2560x1920x24" bash "$0" "$@"
fi

hz=$(getconf CLK_TCK)
work=$(mktemp -d)
game_pid=
tapper_pid=
cleanup() {
  [ -n "$tapper_pid" ] && kill "$tapper_pid" 2>/dev/null || true
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$build/vorago" "$src"/data/*.wav "$work/"

# Our X server, the one serving $DISPLAY (other Xvfb may be running).
xvfb_pid=$(pgrep -f "^Xvfb $DISPLAY " | head -1)
[ -n "${PIN:-}" ] && taskset -a -p -c 1 "$xvfb_pid" >/dev/null

# cpu_ticks PID: user + system clock ticks used so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# thread_ticks PID: the same for each thread, main thread first, then the
# others in the order they were started.
thread_ticks() {
  local t
  for t in $(ls "/proc/$1/task" | sort -n); do cpu_ticks "$1/task/$t"; done | tr '\n' ' '
}

window() { xdotool search --limit 1 --name '^vorago$' 2>/dev/null || true; }
tap() { xdotool key --window "$(window)" --delay 60 "$1" 2>/dev/null || true; }

# run WAIT SCENE: one run; prints one row of the table.
run() {
  local wait=$1 scene=$2
  (cd "$work" && VORAGO_TRACE_WAIT=$wait exec ${PIN:+taskset -c 0} ./vorago "${run_options[@]}") 2>"$work/stderr" &
  game_pid=$!
  timeout 20 xdotool search --sync --limit 1 --name '^vorago$' >/dev/null \
    || { echo "no game window appeared" >&2; exit 1; }
  sleep 1
  if [ "$scene" = flight ]; then
    tap Return
    (while :; do sleep 0.3; tap Return; done) &
    tapper_pid=$!
    sleep 0.5
  fi
  local g0 x0 g1 x1 th0 th1
  g0=$(cpu_ticks "$game_pid"); x0=$(cpu_ticks "$xvfb_pid"); th0=$(thread_ticks "$game_pid")
  sleep "$secs"
  g1=$(cpu_ticks "$game_pid"); x1=$(cpu_ticks "$xvfb_pid"); th1=$(thread_ticks "$game_pid")
  if [ -n "$tapper_pid" ]; then kill "$tapper_pid"; wait "$tapper_pid" 2>/dev/null || true; fi
  tapper_pid=
  tap Escape
  local i
  for ((i = 0; i < 100; i++)); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$game_pid" 2>/dev/null || { echo "the game failed: $(cat "$work/stderr")" >&2; exit 1; }
  game_pid=
  local trace
  trace=$(grep '^vorago trace:' "$work/stderr") \
    || { echo "no trace figures: build with -DVORAGO_TRACE=ON" >&2; exit 1; }
  # key=value pairs of the trace line become shell variables t_KEY.
  local kv
  for kv in ${trace#vorago trace: }; do local "t_${kv%%=*}=${kv#*=}"; done
  awk -v w="$wait" -v s="$scene" -v o="${run_options[*]:-none}" -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v hz="$hz" -v secs="$secs" \
      -v cb="$t_callbacks" -v tk="$t_ticks" -v pd="$t_pending" -v fd="$t_framed" -v fr="$t_frames" \
      -v p50="$t_gap_p50_us" -v p99="$t_gap_p99_us" -v mx="$t_gap_max_us" \
      -v th0="$th0" -v th1="$th1" 'BEGIN {
    n = split(th0, a, " "); split(th1, b, " "); per = ""
    for (i = 1; i <= n && i <= 3; i++) per = per sprintf(" %4.1f", 100 * (b[i] - a[i]) / hz / secs)
    printf "%-6s %-5s %-10s %5.1f %-15s %5.1f %6.1f %9d %6d %4d %6d %6d %6.2f%% %6d %6d %6d %s\n", s, w, o,
           100 * g / hz / secs, per, 100 * x / hz / secs, 100 * (g + x) / hz / secs, cb, tk, pd,
           fd, fr, 100 * fr / tk, p50, p99, mx, (cb == tk + pd) ? "yes" : "NO"
  }'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)   ($(nproc) cores, $secs s per run)   options: ${game_options[*]:-none}"
printf "%-6s %-5s %-10s %5s %-15s %5s %6s %9s %6s %4s %6s %6s %7s %6s %6s %6s %s\n" scene wait options "game%" " main  lib  tmr" "X%" \
       "both%" callbacks ticks pend framed frames "fr/tick" p50_us p99_us max_us "cb=ticks+pend"
read -r -a also_options <<<"${ALSO:-}"
for scene in title flight; do
  for wait in $waits; do
    run_options=("${game_options[@]}")
    run "$wait" "$scene"
    if [ -n "${ALSO:-}" ]; then
      run_options=("${also_options[@]}")
      run "$wait" "$scene"
    fi
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "wait: yield = the loop as it was (yield_timeslice alone between turns);"
echo "      clock = the loop sleeping on the tick clock between turns."
echo "game%, X%, both%: % of one core (both: the game and the X server); main, lib, tmr: the game's threads in the order started (the"
echo "      main thread, the library's input and display thread, its timer thread)."
echo "framed: ticks that asked for a frame (not those ended by ENTER or ESC); fr/tick: frames"
echo "      shown per tick run.  p50, p99, max: callback-to-frame gaps of framed ticks, in us."
