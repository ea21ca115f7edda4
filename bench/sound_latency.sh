#!/usr/bin/env bash
# How late the game's sound is, and whether it runs dry, beside PulseAudio's
# own client in the same run.
#
#   bench/sound_latency.sh BUILD_DIR [SECONDS]
#
# A private PulseAudio (its own runtime folder, never the desktop's) plays
# into a null sink.  The game's sound reaches it the way it does on a
# desktop: through SDL as a native stream ('Vorago'), or with ROUTE=alsa
# in the environment through the library's own ALSA driver and ALSA's
# pulse plugin (SDL is given an output that does not exist, so the game
# falls back to the library's drivers; pcm.default points at pulse in a
# private HOME's .asoundrc), as every game did before its own driver.
# Beside it, for comparison, PulseAudio's own `pacat` plays silence asking
# for PACAT_MS of latency (default 30; 0 for none) as stream 'pacat-N'.
# Under its own Xvfb the game flies for SECONDS (default 600; ENTER is
# tapped every 0.3 s, which restarts a crashed flight and is ignored while
# flying), while stress-ng --cpu 2, started with setsid, keeps the machine
# busy (LOAD=0 in the environment leaves it idle).
#
# Latency: each stream as `pactl list sink-inputs` reports it, every 2 s:
# its buffer latency (what the client's buffer holds) and the sink latency
# beside it; lowest, median, 99th percentile and highest printed, and how
# many samples were above 25 ms.
# Underruns: PulseAudio, logging at debug level, writes one line each time
# a stream's buffer runs dry ("Underrun on '...'" or "Implicit underrun of
# '...'"); the lines naming each stream, written from 3 s after the game
# started to just before it is ended, are counted.  A client may answer an
# underrun by making a new stream (the library's ALSA driver does, through
# the pulse plugin): the streams of that name made in that time ("Created
# input ... 'NAME'") are counted as restarts.
# The null sink stands for a desktop's sound card, with one difference: with
# no stream playing it renders up to 2 s of silence ahead and can take back
# only a few ms of it when a stream arrives, so a new stream is not read for
# about 2 s and runs dry (a card's sink takes back its whole buffer).  A
# silent pacat stream (KEEPER_MS, default 50 ms of latency; 0 for none)
# plays beside the game to keep the sink close to real time; its own
# underruns are not counted.
# ALSA="FRAGSIZE NUMFRAGS" in the environment writes those into the
# private HOME's .allegrorc, which the game leaves to win (ROUTE=alsa):
# ALSA="0 5" gives the library's own default, for comparison.
# The sound server's priority, as its log tells it, is printed at the end.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [SECONDS]}" && pwd)
secs=${2:-600}
src=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${VORAGO_SOUND_BENCH_X:-}" ]; then
  VORAGO_SOUND_BENCH_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

route=${ROUTE:-server}
pacat_ms=${PACAT_MS:-30}
work=$(mktemp -d)
game_pid= tapper_pid= load_pid= keeper_pid= pacat_pid=
export XDG_RUNTIME_DIR=$work/run HOME=$work/home
unset PULSE_SERVER PULSE_RUNTIME_PATH
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME"
cleanup() {
  for p in $tapper_pid $keeper_pid $pacat_pid; do kill "$p" 2>/dev/null || true; done
  # stress-ng leads a session of its own: its workers go with it.
  [ -n "$load_pid" ] && kill -- "-$load_pid" 2>/dev/null || true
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
case $route in
  server) game_stream=Vorago game_env=() ;;
  alsa) game_stream="ALSA Playback" game_env=(SDL_AUDIODRIVER=no-such-output) ;;
  *) echo "ROUTE is server or alsa, not '$route'" >&2; exit 2 ;;
esac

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
pacat_stream=
if [ "$pacat_ms" != 0 ]; then
  pacat_stream=pacat-$pacat_ms
  pacat --raw --stream-name="$pacat_stream" --latency-msec="$pacat_ms" </dev/zero &
  pacat_pid=$!
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
cp "$build/vorago" "$src"/data/*.wav "$work/"
(cd "$work" && exec env "${game_env[@]}" ./vorago) 2>"$work/stderr" &
game_pid=$!
window=$(timeout 20 xdotool search --sync --limit 1 --name '^vorago$') \
  || { echo "no game window appeared: $(cat "$work/stderr")" >&2; exit 1; }
(while :; do xdotool key --window "$window" Return 2>/dev/null || true; sleep 0.3; done) &
tapper_pid=$!
if [ "${LOAD:-1}" != 0 ]; then
  setsid stress-ng --cpu 2 --timeout "$((secs + 60))s" --quiet &
  load_pid=$!
fi

sleep 3
from=$(wc -l <"$work/pulse.log")
latencies=$work/latencies
: >"$latencies"
end=$((SECONDS + secs))
while [ $SECONDS -lt $end ]; do
  kill -0 "$game_pid" 2>/dev/null || { echo "the game ended: $(cat "$work/stderr")" >&2; exit 1; }
  # One line per stream: its name, buffer latency and sink latency in µs.
  pactl list sink-inputs | awk '
    /^Sink Input #/ { b = ""; s = "" }
    /Buffer Latency:/ { b = $3 } /Sink Latency:/ { s = $3 }
    /media.name = / { n = $0; sub(/^[^"]*"/, "", n); sub(/"$/, "", n); print n "\t" b "\t" s }' \
    >>"$latencies"
  sleep $((end - SECONDS < 2 ? (end - SECONDS > 0 ? end - SECONDS : 0) : 2))
done
to=$(wc -l <"$work/pulse.log")
window_log() { sed -n "$((from + 1)),${to}p" "$work/pulse.log"; }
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
[ "${LOAD:-1}" != 0 ] && load_note=", stress-ng --cpu 2 beside it (setsid)"
echo "flight:         $secs s$load_note"
echo "load average:   $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after"
echo "game's route:   $route ('$game_stream')"
[ "$route" = alsa ] && echo "ALSA setting:   ${ALSA:-none, the game chooses}"
echo "keeper stream:  $([ "$keeper_ms" != 0 ] && echo "$keeper_ms ms" || echo none)"

# report NAME: one stream's figures.
report() {
  local name=$1 underruns restarts
  awk -F'\t' -v n="$name" '$1 == n && $2 != "" { print $2, $3 }' "$latencies" | sort -n >"$work/one"
  [ -s "$work/one" ] || { echo "$name: the stream was never seen" >&2; return 1; }
  underruns=$(window_log | grep -c -F -e "Underrun on '$name'" -e "Implicit underrun of '$name'" || true)
  restarts=$(window_log | grep -c -E "Created input [0-9]+ \"$name\"" || true)
  awk -v name="$name" -v u="$underruns" -v r="$restarts" '
    { b[NR] = $1; if (NR == 1 || $2 < smin) smin = $2; if ($2 > smax) smax = $2 }
    END {
      med = (NR % 2) ? b[(NR + 1) / 2] : (b[NR / 2] + b[NR / 2 + 1]) / 2
      p99 = b[int((NR * 99 + 99) / 100)]
      for (i = 1; i <= NR; i++) over += b[i] > 25000
      printf "%-14s buffer latency %.1f / %.1f / %.1f / %.1f ms (lowest / median / 99th percentile / highest, %d samples, %d above 25 ms),", \
        name ":", b[1] / 1000, med / 1000, p99 / 1000, b[NR] / 1000, NR, over
      printf " sink latency %.1f .. %.1f ms, underruns %d, restarts %d\n", smin / 1000, smax / 1000, u, r }' \
    "$work/one"
}
status=0
report "$game_stream" || status=1
[ -n "$pacat_stream" ] && { report "$pacat_stream" || status=1; }
echo "sound server's priority (its log):"
grep -E "gained nice level|SCHED_RR scheduling|setrlimit|RealtimeKit|rtkit" "$work/pulse.log" \
  | sed -E 's/^\([^)]*\) *//; s/^/  /' | sort | uniq -c | sed 's/^ */  /'
exit $status
