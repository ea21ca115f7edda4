#!/usr/bin/env bash
# How late the game's sound is, and whether it runs dry, through
# PulseAudio's ALSA route.
#
#   bench/sound_latency.sh BUILD_DIR [SECONDS]
#
# A private PulseAudio (its own runtime folder, never the desktop's) plays
# into a null sink; the game's ALSA output reaches it through ALSA's pulse
# plugin (libasound2-plugins), pcm.default pointing at pulse in a private
# HOME's .asoundrc.  Under its own Xvfb the game flies for SECONDS (default
# 600; ENTER is tapped every 0.3 s, which restarts a crashed flight and is
# ignored while flying), while stress-ng --cpu 2 keeps the machine busy
# (LOAD=0 in the environment leaves it idle).
#
# Latency: the game's stream as `pactl list sink-inputs` reports it, every
# 10 s: its buffer latency (what the game's ALSA buffer holds) and the
# sink latency beside it; lowest and highest printed.
# Underruns: PulseAudio, logging at debug level, writes one line each time
# a stream's buffer runs dry ("Underrun on '...'" or "Implicit underrun of
# '...'"); the lines naming the game's stream ('ALSA Playback', the pulse
# plugin's name for it) written from 3 s after the game started to just
# before it is ended are counted.  Each one is also a gap in the sound: the
# pulse plugin reports it to the library as an ALSA underrun, the library
# prepares the device again, and the plugin makes a new stream, so the
# streams the game made in that time ("Created input ... 'ALSA Playback'")
# are counted beside them as restarts.
# The null sink stands for a desktop's sound card, with one difference: with
# no stream playing it renders up to 2 s of silence ahead and can take back
# only a few ms of it when a stream arrives, so a new stream is not read for
# about 2 s and runs dry (a card's sink takes back its whole buffer).  A
# silent pacat stream (KEEPER_MS, default 50 ms of latency; 0 for none)
# plays beside the game to keep the sink close to real time.
# ALSA="FRAGSIZE NUMFRAGS" in the environment writes those into the
# private HOME's .allegrorc, which the game leaves to win: ALSA="0 5"
# gives the library's own default, for comparison.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [SECONDS]}" && pwd)
secs=${2:-600}
src=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${VORAGO_SOUND_BENCH_X:-}" ]; then
  VORAGO_SOUND_BENCH_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

work=$(mktemp -d)
game_pid= tapper_pid= load_pid= keeper_pid=
export XDG_RUNTIME_DIR=$work/run HOME=$work/home
unset PULSE_SERVER PULSE_RUNTIME_PATH
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME"
cleanup() {
  for p in $tapper_pid $load_pid $keeper_pid; do kill "$p" 2>/dev/null || true; done
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null || true
  pulseaudio --kill 2>/dev/null || true
  [ -n "${KEEP_LOG:-}" ] && cp "$work/pulse.log" "$KEEP_LOG"
  rm -rf "$work"
}
trap cleanup EXIT
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$HOME/.asoundrc"
if [ -n "${ALSA:-}" ]; then
  read -r frag num <<<"$ALSA"
  printf '[sound]\nalsa_fragsize = %s\nalsa_numfrags = %s\n' "$frag" "$num" >"$HOME/.allegrorc"
fi

pulseaudio -D --exit-idle-time=-1 --system=false --log-level=debug --log-time=1 \
  --log-target="file:$work/pulse.log" 2>/dev/null
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null || { echo "PulseAudio did not start" >&2; exit 1; }
pactl load-module module-null-sink sink_name=vorago_null >/dev/null
pactl set-default-sink vorago_null
keeper_ms=${KEEPER_MS:-50}
if [ "$keeper_ms" != 0 ]; then
  pacat --raw --stream-name=keeper --latency-msec="$keeper_ms" </dev/zero &
  keeper_pid=$!
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
cp "$build/vorago" "$src"/data/*.wav "$work/"
(cd "$work" && exec ./vorago) 2>"$work/stderr" &
game_pid=$!
window=$(timeout 20 xdotool search --sync --limit 1 --name '^vorago$') \
  || { echo "no game window appeared: $(cat "$work/stderr")" >&2; exit 1; }
(while :; do xdotool key --window "$window" Return 2>/dev/null || true; sleep 0.3; done) &
tapper_pid=$!
if [ "${LOAD:-1}" != 0 ]; then
  stress-ng --cpu 2 --timeout "$((secs + 60))s" --quiet &
  load_pid=$!
fi

sleep 3
from=$(wc -l <"$work/pulse.log")
latencies=$work/latencies
end=$((SECONDS + secs))
while [ $SECONDS -lt $end ]; do
  kill -0 "$game_pid" 2>/dev/null || { echo "the game ended: $(cat "$work/stderr")" >&2; exit 1; }
  pactl list sink-inputs | awk '
    /Buffer Latency:/ { b = $3 } /Sink Latency:/ { s = $3 }
    /application.name = "ALSA plug-in \[vorago\]"/ { print b, s }' >>"$latencies"
  sleep $((end - SECONDS < 10 ? (end - SECONDS > 0 ? end - SECONDS : 0) : 10))
done
to=$(wc -l <"$work/pulse.log")
window_log() { sed -n "$((from + 1)),${to}p" "$work/pulse.log"; }
underruns=$(window_log | grep -c -E "(Underrun on|Implicit underrun of) 'ALSA Playback'" || true)
restarts=$(window_log | grep -c -E "Created input [0-9]+ \"ALSA Playback\"" || true)
kill "$tapper_pid" 2>/dev/null || true
tapper_pid=
# Held a moment: a tap's press and release can fall between two reads.
xdotool keydown --window "$window" Escape 2>/dev/null || true
sleep 0.2
xdotool keyup --window "$window" Escape 2>/dev/null || true
for _ in $(seq 200); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game_pid" 2>/dev/null; then
  echo "note: the game had not ended 20 s after ESC; killed" >&2
else
  game_pid=
fi

load_note=", the machine idle"
[ "${LOAD:-1}" != 0 ] && load_note=", stress-ng --cpu 2 beside it"
echo "flight:         $secs s$load_note"
echo "load average:   $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after"
echo "ALSA setting:   ${ALSA:-none, the game chooses}"
echo "keeper stream:  $([ "$keeper_ms" != 0 ] && echo "$keeper_ms ms" || echo none)"
[ -s "$latencies" ] || { echo "the game's stream was never seen" >&2; exit 1; }
sort -n "$latencies" | awk '
  { b[NR] = $1; s[NR] = $2; if (NR == 1 || $2 < smin) smin = $2; if ($2 > smax) smax = $2 }
  END { printf "buffer latency: %.1f .. %.1f ms (%d samples)\n", b[1] / 1000, b[NR] / 1000, NR
        printf "sink latency:   %.1f .. %.1f ms\n", smin / 1000, smax / 1000 }'
echo "underruns:      $underruns"
echo "restarts:       $restarts"
