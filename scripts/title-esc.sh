#!/usr/bin/env bash
# Starts COMMAND... on the X display, waits up to SECONDS for the game's
# window to show the title screen (the command may build the game first),
# presses ESC and expects exit status 0 with no complaint from the game
# (but for the silence of a machine with no sound output).
# The fresh-machine check runs it under xvfb-run.
# Usage: scripts/title-esc.sh SECONDS COMMAND...
set -euo pipefail
limit=$1; shift
scratch=$(mktemp -d /tmp/vorago-title.XXXXXX)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
# The command's stderr is kept in a file, shown at the end.
fail() { cat "$scratch/err" >&2; echo "FAIL: $*" >&2; exit 1; }

# The title screen: the opening funnel's walls at mid-height and no ship
# between them.  A scaled window (scripts/play.sh starts one) is brought
# back to the picture's 640x480 first.
title_shown() {
  import -window "$1" "$scratch/shot.png" 2>/dev/null || return 1
  [ "$(convert "$scratch/shot.png" -sample '640x480!' -format \
        '%w %h %[pixel:p{50,240}] %[pixel:p{590,240}] %[pixel:p{320,240}]' info:)" \
    = "640 480 srgb(255,255,255) srgb(255,255,255) srgb(0,0,0)" ]
}

"$@" 2>"$scratch/err" &
pid=$!
wid=
for ((i = 0; i < limit; i++)); do
  kill -0 "$pid" 2>/dev/null || fail "$* ended before its window appeared"
  wid=$(xdotool search --onlyvisible --name '^vorago$' 2>/dev/null | head -n 1) || true
  [ -z "$wid" ] || break
  sleep 1
done
[ -n "$wid" ] || fail "no window of the game within $limit s"
shown=0
for _ in $(seq 50); do
  if title_shown "$wid"; then shown=1; break; fi
  sleep 0.2
done
[ "$shown" -eq 1 ] || fail "the window does not show the title screen"
echo "title screen shown"

xdotool mousemove --window "$wid" 320 240
xdotool key --delay 100 Escape
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running 10 s after ESC"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status after ESC"
# A machine with no sound output (the fresh root has none) gets the game's
# one line about playing in silence; anything else is a complaint.
grep '^vorago: ' "$scratch/err" \
  | grep -v -x 'vorago: no sound output could be opened; playing in silence' \
  | grep -q . && fail "the game complained"
cat "$scratch/err" >&2
echo "ESC: exit status 0"
