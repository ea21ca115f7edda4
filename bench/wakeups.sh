#!/usr/bin/env bash
# How often the real game wakes, and how soon a key press reaches a tick.
#
#   bench/wakeups.sh BUILD_DIR [SECONDS [GAME OPTION...]]
#   BEFORE=OTHER_BUILD_DIR bench/wakeups.sh BUILD_DIR ...   # two builds, turn about
#
# BUILD_DIR (and BEFORE) hold a game built with -DVORAGO_TRACE=ON.  Under
# its own Xvfb, each build is started STARTS times (default 4), the builds
# taking turns.  In each start the game sits SECONDS (default 10) on the
# title screen with nothing pressed, then takes PRESSES (default 60)
# presses of SPACE, then flies SECONDS (ENTER tapped every 0.3 s, which
# restarts a crashed flight), then takes PRESSES more presses in flight.
#
# Wake-ups are counted, as the kernel counts a thread's sleeps and
# preemptions, from voluntary_ctxt_switches + nonvoluntary_ctxt_switches
# in /proc/PID/task/TID/status over the two quiet spells; processor use
# from utime + stime beside them, in % of one core.  Threads in the order
# started: main, lib (the library's input and display thread), tmr (its
# timer thread), then any others, summed (more: with --scale, the
# picture's watcher).
#
# A press is sent through XTEST by key_presses (built here from
# bench/key_presses.cpp), which notes when it sent it; the trace build
# notes, on the same clock, when the library reported it (on its input
# thread, in one of its rounds) and when a tick first found SPACE down
# (a key the game does not act on, so the screen stays as it is).  The
# delays from the press to each are summed up over every start (median,
# 90th and 99th percentile, largest, in ms); presses that no tick saw are
# counted apart.  The input thread's rounds may keep one phase against
# the ticks for a whole start, so a median can move from start to start
# by up to a tick: compare builds over several starts, never one.
#
# Each build's trace line gives the frames per tick run and the gap from
# a tick's callback to the end of its frame (median, 99th percentile), as
# in cpu_use.sh, over the whole start.  The load average is printed before
# and after; PIN=1 puts the X server on the second core and the game on
# the first.  NICE=N (as root, N below 0) runs the X server, the game and
# the key sender at that niceness, so that other work on a shared machine
# holds them back less (the timer slack that this bench is about applies
# at any niceness, but not to real-time threads).
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [SECONDS [GAME OPTION...]]}" && pwd)
secs=${2:-10}
game_options=("${@:3}")
before=${BEFORE:+$(cd "$BEFORE" && pwd)}
starts=${STARTS:-4}
presses=${PRESSES:-60}
src=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${VORAGO_WAKEUPS_X:-}" ]; then
  VORAGO_WAKEUPS_X=1 exec xvfb-run -a -s "-screen 0 2560x1920x24" bash "$0" "$@"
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
cp "$src"/data/*.wav "$work/"
# shellcheck disable=SC2046
c++ -O2 -o "$work/key_presses" "$src/bench/key_presses.cpp" $(pkg-config --cflags --libs x11 xtst)

xvfb_pid=$(pgrep -f "^Xvfb $DISPLAY " | head -1)
[ -n "${PIN:-}" ] && taskset -a -p -c 1 "$xvfb_pid" >/dev/null
[ -n "${NICE:-}" ] && renice -n "$NICE" -p "$xvfb_pid" >/dev/null
nice=(${NICE:+nice -n "$NICE"})

# threads PID: one line per thread, in the order started: its id, switches
# (voluntary + involuntary) and clock ticks used (utime + stime).
threads() {
  local t
  for t in $(ls "/proc/$1/task" | sort -n); do
    echo "$t $(awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n }' "/proc/$1/task/$t/status") \
$(awk '{ print $14 + $15 }' "/proc/$1/task/$t/stat")"
  done
}

window() { xdotool search --limit 1 --name '^vorago$' 2>/dev/null || true; }
# The game's window at its own size (the library shows a blank 320x200
# one first, and focus given to that one is lost when it is remade),
# given the focus, since XTEST's keys go where the focus is.
focus() {
  local i w g
  for ((i = 0; i < 600; i++)); do
    w=$(xdotool search --onlyvisible --name '^vorago$' 2>/dev/null | tail -n 1 || true)
    g=$([ -n "$w" ] && xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/ *Geometry: //p' || true)
    if [ -n "$g" ] && [ "$g" != 320x200 ]; then
      xdotool windowfocus --sync "$w" 2>/dev/null || true
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$w" ] && return 0
    fi
    sleep 0.1
  done
  echo "the game's window did not take the focus within 60 s" >&2
  exit 1
}
tap() { xdotool key --window "$(window)" --delay 60 "$1" 2>/dev/null || true; }

# quiet LABEL SCENE START: counts over SECONDS; prints one row.
quiet() {
  local a b
  a=$(threads "$game_pid")
  sleep "$secs"
  b=$(threads "$game_pid")
  echo "$a" >"$work/threads.a"; echo "$b" >"$work/threads.b"
  # A thread made during the count (the clock restarted after a stall)
  # counts from nothing, in the order it was made; one gone is left out.
  awk -v l="$1" -v s="$2" -v n="$3" -v secs="$secs" -v hz="$hz" '
    NR == FNR { w0[$1] = $2; c0[$1] = $3; next }
    { k++; w[k] = ($2 - w0[$1]) / secs; c[k] = 100 * ($3 - c0[$1]) / hz / secs; tw += w[k]; tc += c[k] }
    END {
      more = 0; morec = 0
      for (i = 4; i <= k; i++) { more += w[i]; morec += c[i] }
      printf "%-7s %-6s %2d %7.0f %6.0f %6.0f %6.0f %6.0f   %5.1f %5.1f %5.1f %5.1f %5.1f\n",
             l, s, n, tw, w[1], w[2], w[3], more, tc, c[1], c[2], c[3], morec
    }' "$work/threads.a" "$work/threads.b" >>"$work/rows"
}

# first_after TIMES SENT: for each press sent, the delay (ms) to the first
# of TIMES after it and before the next press, or "unseen".
first_after() {
  awk 'FILENAME == ARGV[1] { t[++nt] = $1; next }
    { p[++np] = $1 }
    END {
      j = 1
      for (i = 1; i <= np; i++) {
        limit = (i < np) ? p[i + 1] : p[i] + 1e9
        while (j <= nt && t[j] < p[i]) j++
        if (j <= nt && t[j] < limit) printf "%.3f\n", (t[j] - p[i]) / 1e6
        else print "unseen"
      }
    }' "$1" "$2"
}

# median LABEL SCENE START: the median delay of that start's presses, ms.
median() {
  awk -v l="$1" -v s="$2" -v n="$3" '$1 == l && $2 == s && $3 == n && $4 != "unseen" { print $4 }' \
    "$work/delays" | sort -n | awk '{ d[NR] = $1 } END { print NR ? d[int((NR - 1) / 2 + 0.5) + 1] : 0 }'
}

# run LABEL DIR START: one start of one build.
run() {
  local label=$1 dir=$2 n=$3
  cp "$dir/vorago" "$work/vorago"
  (cd "$work" && exec "${nice[@]}" ${PIN:+taskset -c 0} ./vorago "${game_options[@]}") 2>"$work/stderr" &
  game_pid=$!
  focus
  sleep 1
  quiet "$label" title "$n"
  focus
  "${nice[@]}" "$work/key_presses" "$presses" >"$work/sent"
  tap Return
  (while :; do sleep 0.3; tap Return; done) &
  tapper_pid=$!
  sleep 0.5
  quiet "$label" flight "$n"
  kill "$tapper_pid"; wait "$tapper_pid" 2>/dev/null || true
  tapper_pid=
  focus
  "${nice[@]}" "$work/key_presses" "$presses" 3 >"$work/sent.flight"
  tap Escape
  local i
  for ((i = 0; i < 100; i++)); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$game_pid" 2>/dev/null || { echo "the game failed: $(cat "$work/stderr")" >&2; exit 1; }
  game_pid=
  local trace
  trace=$(grep '^vorago trace: ' "$work/stderr") \
    || { echo "no trace figures: build with -DVORAGO_TRACE=ON" >&2; exit 1; }
  grep -q '^vorago trace key reads:' "$work/stderr" \
    || { echo "no key reads traced: the build is older than this bench" >&2; exit 1; }
  local what
  for what in reads events; do
    grep "^vorago trace key $what:" "$work/stderr" | cut -d: -f2 | tr ' ' '\n' | grep . >"$work/$what" || true
  done
  local scene sent
  for scene in title flight; do
    sent=$work/sent; [ "$scene" = flight ] && sent=$work/sent.flight
    paste -d' ' <(first_after "$work/reads" "$sent") <(first_after "$work/events" "$sent") \
      | sed "s/^/$label $scene $n /" >>"$work/delays"
  done
  local kv
  for kv in ${trace#vorago trace: }; do local "t_${kv%%=*}=${kv#*=}"; done
  awk -v l="$label" -v n="$n" -v tk="$t_ticks" -v fr="$t_frames" -v p50="$t_gap_p50_us" \
      -v p99="$t_gap_p99_us" -v ok="$([ "$t_callbacks" = $((t_ticks + t_pending)) ] && echo yes || echo NO)" \
      -v kt="$(median "$label" title "$n")" -v kf="$(median "$label" flight "$n")" \
      'BEGIN { printf "%-7s %2d %7d %6.2f%% %6d %6d %-13s %6.2f %6.2f\n", l, n, tk, 100 * fr / tk, p50, p99, ok, kt, kf }' >>"$work/frames"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)   ($(nproc) cores, $secs s quiet, $presses presses a scene, $starts starts a build)   options: ${game_options[*]:-none}"
for ((n = 1; n <= starts; n++)); do
  [ -n "$before" ] && run before "$before" "$n"
  run after "$build" "$n"
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "wake-ups a second (total, then per thread) and % of one core"
printf "%-7s %-6s %2s %7s %6s %6s %6s %6s   %5s %5s %5s %5s %5s\n" build scene "#" wakes main lib tmr more cpu% main lib tmr more
sort -s -k2,2r -k1,1 "$work/rows"
awk '{ k = $1 " " $2; n[k]++; w[k] += $4; c[k] += $9 }
     END { for (k in n) printf "%-14s mean of %d: %6.0f wake-ups/s %5.1f%% cpu\n", k, n[k], w[k] / n[k], c[k] / n[k] }' \
  "$work/rows" | sort
echo
echo "press to the first tick that finds it down (to tick), and to the library's report of it"
echo "(to library), ms, every start pooled"
printf "%-7s %-6s %7s %6s   %-27s   %-13s\n" "" "" "" "" "---------- to tick ---------" "- to library -"
printf "%-7s %-6s %7s %6s   %6s %6s %6s %6s   %6s %6s\n" build scene presses unseen p50 p90 p99 max p50 p99
for label in $( [ -n "$before" ] && echo before) after; do
  for scene in title flight; do
    awk -v l="$label" -v s="$scene" '$1 == l && $2 == s' "$work/delays" >"$work/pick"
    awk '$4 != "unseen" { print $4 }' "$work/pick" | sort -n >"$work/tick"
    awk '$5 != "unseen" { print $5 }' "$work/pick" | sort -n >"$work/lib"
    awk -v l="$label" -v s="$scene" -v all="$(wc -l <"$work/pick")" '
      FILENAME == ARGV[1] { d[++n] = $1; next } { e[++m] = $1 }
      function q(a, k, p) { return k ? a[int(p * (k - 1) + 0.5) + 1] : 0 }
      END {
        printf "%-7s %-6s %7d %6d   %6.2f %6.2f %6.2f %6.2f   %6.2f %6.2f\n", l, s, all, all - n,
               q(d, n, 0.5), q(d, n, 0.9), q(d, n, 0.99), q(d, n, 1), q(e, m, 0.5), q(e, m, 0.99)
      }' "$work/tick" "$work/lib"
  done
done
echo
echo "per start: ticks run, frames per tick, tick-to-frame gap (us), median press delay (ms)"
printf "%-7s %2s %7s %7s %6s %6s %-13s %6s %6s\n" build "#" ticks fr/tick p50 p99 cb=ticks+pend title flight
sort -s -k1,1 "$work/frames"
