#!/usr/bin/env bash
# What the game costs the machine while its sound plays to a sound server:
# processor use and wake-ups, on the title screen and in flight.
#
#   bench/sound_cpu.sh BUILD_DIR [SECONDS]
#
# A private PulseAudio (its own runtime folder) plays into a null sink, as
# in bench/sound_latency.sh, ALSA's default device pointing at it so that a
# game sounding through the library's ALSA driver reaches it too.  Under
# its own Xvfb the game in BUILD_DIR runs SECONDS (default 30) on the title
# screen, then SECONDS in flight (ENTER tapped every 0.3 s, which restarts
# a crashed flight).  For each: the game's processor use in % of one core
# (utime + stime from /proc), and its wake-ups a second: the times its
# threads went to sleep and were woken (voluntary context switches, summed
# over the threads), with each thread's beside it.  Give it the
# build of an earlier commit to compare.  The load average is printed
# before and after: the machine may be shared.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [SECONDS]}" && pwd)
secs=${2:-30}
src=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${VORAGO_SOUND_BENCH_X:-}" ]; then
  VORAGO_SOUND_BENCH_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

hz=$(getconf CLK_TCK)
work=$(mktemp -d)
game_pid= tapper_pid=
export XDG_RUNTIME_DIR=$work/run HOME=$work/home
unset PULSE_SERVER PULSE_RUNTIME_PATH
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME"
cleanup() {
  [ -n "$tapper_pid" ] && kill "$tapper_pid" 2>/dev/null || true
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null || true
  pulseaudio --kill 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$HOME/.asoundrc"
pulseaudio -D --exit-idle-time=-1 --system=false 2>/dev/null
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null || { echo "PulseAudio did not start" >&2; exit 1; }
pactl load-module module-null-sink sink_name=vorago_null >/dev/null
pactl set-default-sink vorago_null

# counts PID: "cpu_ticks wakeups" for the process, then "name/tid:wakeups"
# for each thread.
counts() {
  local t total=0 line=""
  for t in $(ls "/proc/$1/task" | sort -n); do
    local w
    w=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$t/status" 2>/dev/null) || continue
    total=$((total + w))
    line="$line $(tr ' ' _ <"/proc/$1/task/$t/comm")/$t:$w"
  done
  echo "$(awk '{ print $14 + $15 }' "/proc/$1/stat") $total$line"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
cp "$build/vorago" "$src"/data/*.wav "$work/"
(cd "$work" && exec ./vorago) 2>"$work/stderr" &
game_pid=$!
window=$(timeout 20 xdotool search --sync --limit 1 --name '^vorago$') \
  || { echo "no game window appeared: $(cat "$work/stderr")" >&2; exit 1; }
sleep 2

# measure SCENE: one row.
measure() {
  local a b t0 t1
  a=($(counts "$game_pid")); t0=$(date +%s.%N)
  sleep "$secs"
  b=($(counts "$game_pid")); t1=$(date +%s.%N)
  awk -v scene="$1" -v c0="${a[0]}" -v c1="${b[0]}" -v w0="${a[1]}" -v w1="${b[1]}" \
      -v t0="$t0" -v t1="$t1" -v hz="$hz" 'BEGIN {
    s = t1 - t0
    printf "%-7s cpu %5.1f %%   wake-ups %6.0f /s\n", scene, 100 * (c1 - c0) / hz / s, (w1 - w0) / s }'
  # each thread there at both ends: its wake-ups a second
  local i j rates=""
  for ((i = 2; i < ${#b[@]}; i++)); do
    for ((j = 2; j < ${#a[@]}; j++)); do
      [ "${a[j]%%:*}" = "${b[i]%%:*}" ] || continue
      rates="$rates $(awk -v n="${b[i]%%/*}" -v w0="${a[j]##*:}" -v w1="${b[i]##*:}" \
        -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%s %.0f", n, (w1 - w0) / (t1 - t0) }'),"
    done
  done
  echo "        threads (wake-ups a second):${rates%,}"
}
measure title
xdotool key --window "$window" Return 2>/dev/null || true
(while :; do sleep 0.3; xdotool key --window "$window" Return 2>/dev/null || true; done) &
tapper_pid=$!
sleep 1
measure flight
kill "$tapper_pid" 2>/dev/null || true
tapper_pid=
pactl list sink-inputs | grep -E 'media.name|Buffer Latency' | sed 's/^\s*/        /'
xdotool keydown --window "$window" Escape 2>/dev/null || true
sleep 0.2
xdotool keyup --window "$window" Escape 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game_pid" 2>/dev/null || game_pid=
echo "load average: $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after"
