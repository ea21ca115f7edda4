#!/usr/bin/env bash
# Takes the README's screenshots under a virtual X display: the title
# screen, and a descent under way with the ship's flame lit.
# Usage: scripts/screenshots.sh [BUILD_FOLDER [OUTPUT_FOLDER]]
#        (defaults: build, docs; the build folder holds the built game)
set -euo pipefail
if [ -z "${VORAGO_SCREENSHOTS_X:-}" ]; then
   VORAGO_SCREENSHOTS_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-docs}" && cd "${2:-docs}" && pwd)

# The game reads its sounds from the folder it runs in: the build folder.
(cd "$build" && exec ./vorago) 2>/dev/null &
pid=$!
finish() { kill "$pid" 2>/dev/null || true; }
trap finish EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^vorago$' | head -n 1)
# With no window manager the focus follows the pointer.
xdotool mousemove --window "$window" 320 240
shot() { import -window "$window" "$1"; }
has() {
   [ "$(convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" \
         -format '%[fx:maxima.r]' info:)" != 0 ]
}

sleep 1
shot "$out/title.png"
xdotool key --delay 100 Return
sleep 1.5
# The flame blinks: nudge down until a picture catches it lit.
for _ in $(seq 10); do
   xdotool keydown Down
   sleep 0.06
   shot "$out/flight.png"
   xdotool keyup Down
   has "$out/flight.png" 'rgb(0,255,0)' && has "$out/flight.png" 'rgb(255,0,255)' && break
   sleep 0.2
done
xdotool key --delay 100 Escape
for _ in $(seq 50); do
   kill -0 "$pid" 2>/dev/null || break
   sleep 0.1
done
echo "$out/title.png $out/flight.png"
