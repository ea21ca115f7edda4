#!/usr/bin/env bash
# The real game and the desktop's sound server, a PulseAudio of the test's
# own playing into a null sink:
#  - the server stopped (SIGSTOP) under a flight: ESC, and in a second
#    game SIGTERM, end the game while the server stays stopped (SDL's
#    close of the device used to wait for the server for good);
#  - a game started while the server is stopped opens its window, plays
#    in silence with one line, and its sound starts when the server goes on;
#  - the server killed and started again: the game's stream comes back,
#    and the game said one line meanwhile (it used to stay silent for good);
#  - a relative XDG_CONFIG_HOME, a home that is a file, and (but in the
#    sanitizer build, whose memory a limit cannot bound) a limit on the
#    address space: the sound library prints nothing of its own and makes
#    no folder in the working directory.
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
pulse_pid=
e2e_open --outside --x --game '$pulse_pid'

# start_pulse: the server, on a socket of its own, with a null sink.
export PULSE_SERVER=unix:$work/pulse/native
start_pulse() {
  mkdir -p "$work/pulse/runtime" "$work/pulse/home"
  chmod 700 "$work/pulse/runtime"
  XDG_RUNTIME_DIR=$work/pulse/runtime HOME=$work/pulse/home \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target="file:$work/pulse.log" \
    --load="module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=vorago_null" </dev/null >/dev/null 2>&1 &
  pulse_pid=$!
  wait_for "PulseAudio to start" pulse_up
}
pulse_up() { pactl info >/dev/null; }
pactl() { command pactl "$@" 2>/dev/null; }

# The game's stream is on the server.
stream_up() { pactl list sink-inputs | grep -q 'application.name = "Vorago"'; }

escape() {
  xdotool keydown --window "$game_window" Escape 2>/dev/null || true
  sleep 0.2
  xdotool keyup --window "$game_window" Escape 2>/dev/null || true
}
to_pulse=(SDL_AUDIODRIVER=pulseaudio)

start_pulse

echo "== the server stopped in flight: ESC, then SIGTERM"
for ending in escape term; do
  launch "${to_pulse[@]}"
  wait_for "the game's stream on the server" stream_up
  fly "stopped-$ending"
  kill -STOP "$pulse_pid"
  if [ "$ending" = escape ]; then escape; want=0; else kill -TERM "$game_pid"; want=143; fi
  wait_exit 10
  kill -CONT "$pulse_pid"
  [ "$game_status" = "$want" ] || fail "$ending: exit status $game_status: $(cat "$work/stderr")"
  [ -z "$(game_lines)" ] || fail "$ending: the game spoke: $(game_lines)"
done

echo "== started while the server is stopped"
kill -STOP "$pulse_pid"
launch "${to_pulse[@]}"
fly stopped-start
[ "$(game_lines)" = "vorago: the sound server does not answer; the sound starts when it does" ] \
  || fail "not the one line of a server that does not answer: $(cat "$work/stderr")"
kill -CONT "$pulse_pid"
wait_for "the game's stream once the server went on" stream_up
escape
wait_exit 10
[ "$game_status" = 0 ] || fail "started on a stopped server: exit status $game_status: $(cat "$work/stderr")"

echo "== the server killed and started again"
launch "${to_pulse[@]}"
wait_for "the game's stream on the server" stream_up
kill -KILL "$pulse_pid"
wait "$pulse_pid" 2>/dev/null || true
said_gone() { [ -n "$(game_lines)" ]; }
wait_for "the game's line about the server gone" said_gone
start_pulse
wait_for "the game's stream on the server started again" stream_up
escape
wait_exit 10
[ "$game_status" = 0 ] || fail "server restarted: exit status $game_status: $(cat "$work/stderr")"
[ "$(cat "$work/stderr")" = "vorago: the sound server went away; the sound comes back with it" ] \
  || fail "not the one line about the server gone: $(cat "$work/stderr")"

echo "== a relative config folder and a home that is a file"
: >"$work/home-file"
launch "${to_pulse[@]}" HOME="$work/home-file" XDG_CONFIG_HOME=rel/cfg
wait_for "the game's stream on the server" stream_up
escape
wait_exit 10
[ "$game_status" = 0 ] || fail "a home that is a file: exit status $game_status: $(cat "$work/stderr")"
[ ! -e "$game_dir/rel" ] || fail "a folder was made in the working directory: $(find "$game_dir/rel")"
# The game's own lines say its settings and mappings cannot be read there.
! grep -v '^vorago: ' "$work/stderr" | grep -q . \
  || fail "a home that is a file: a sound library spoke: $(cat "$work/stderr")"

if ! grep -q '^VORAGO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "== an address space too small for the sound library's memory file"
  # With 64 MB the library's PulseAudio client cannot map its memory file
  # (it printed "mmap() failed" twice); the game still opens its window.
  (ulimit -v 65536; launch "${to_pulse[@]}"; escape; wait_exit 10
   [ "$game_status" = 0 ] || fail "64 MB: exit status $game_status: $(cat "$work/stderr")")
  ! grep -v '^vorago: ' "$work/stderr" | grep -q . \
    || fail "a sound library spoke under a memory limit: $(cat "$work/stderr")"
fi
echo "PASS"
