#!/usr/bin/env bash
# Builds the Debian package, checks its control fields and passes lintian
# with no error or warning, unpacks it into a scratch root (nothing is
# installed on the machine: the launcher finds the program and the sounds
# relative to itself, so the root behaves as / would), and starts the
# installed game twice under X, to the title screen and out with ESC:
# once from a folder with spaces, once as the menu does from the desktop
# entry's Exec line.
# Usage: package.sh BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
. "$(dirname "$0")/lib/xvfb.bash"
ensure_xvfb "$@"
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd)

scratch=$(mktemp -d /tmp/vorago-package.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

deb=$("$src/packaging/build-deb.sh" "$build/package")
echo "package: $deb"

# --- Control fields ------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vorago ] || fail "Package: $(field Package)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Version)" = "$(dpkg-parsechangelog -l "$src/packaging/changelog" -S Version)" ] \
   || fail "Version $(field Version) is not the changelog's"
depends=$(field Depends)
echo "Depends: $depends"
[[ "$depends" == *"liballegro4.4 ("* ]] || fail "Depends lacks the Allegro 4.4 runtime"
[[ "$depends" != *-dev* ]] || fail "Depends names a development package"

# --- lintian: no error, no warning ----------------------------------------
lintian --fail-on error,warning --info "$deb" || fail "lintian"

# --- The installed game, from a scratch root ------------------------------
root="$scratch/root dir"
dpkg -x "$deb" "$root"
mkdir -p "$scratch/work dir" "$scratch/home"

# The title screen: the opening funnel's walls at mid-height and no ship
# between them.
title_shown() {
   import -window "$1" "$scratch/shot.png" 2>/dev/null || return 1
   [ "$(convert "$scratch/shot.png" -format \
         '%w %h %[pixel:p{50,240}] %[pixel:p{590,240}] %[pixel:p{320,240}]' info:)" \
     = "640 480 srgb(255,255,255) srgb(255,255,255) srgb(0,0,0)" ]
}

# Starts COMMAND... in CWD, waits for the title screen, presses ESC and
# expects exit status 0 with no complaint from the game on stderr.
play_title_and_quit() {
   local label=$1 cwd=$2 pid wid status=0 shown=0
   shift 2
   (cd "$cwd" && exec "$@") >"$scratch/out" 2>"$scratch/err" &
   pid=$!
   wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^vorago$' | head -n 1) || true
   if [ -n "$wid" ]; then
      for _ in $(seq 300); do
         if title_shown "$wid"; then shown=1; break; fi
         sleep 0.1
      done
   fi
   [ "$shown" -eq 1 ] || fail "$label: no title screen within 30 s"
   if [ -n "$wid" ]; then
      xdotool mousemove --window "$wid" 320 240
      xdotool key Escape
   fi
   for _ in $(seq 600); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
   done
   if kill -0 "$pid" 2>/dev/null; then
      fail "$label: still running 60 s after ESC"
      kill "$pid"
   fi
   wait "$pid" || status=$?
   [ "$status" -eq 0 ] || fail "$label: exit status $status"
   # The game names a sound it could not read: the launcher chose the wrong folder.
   if grep '^vorago: ' "$scratch/err"; then fail "$label: the game complained"; fi
   echo "$label: title screen, ESC, exit status $status"
}

play_title_and_quit "from a folder with spaces" "$scratch/work dir" \
   "$root/usr/games/vorago" --windowed

# The launcher hands on every argument as it was given, spaces and all.
status=0
(cd "$scratch/work dir" && "$root/usr/games/vorago" "an argument") 2>"$scratch/err" || status=$?
[ "$status" -eq 2 ] || fail "an unknown argument: exit status $status, not 2"
head -n 1 "$scratch/err" | grep -qx "vorago: unknown argument 'an argument'" ||
   fail "an unknown argument: $(head -n 1 "$scratch/err")"

# The menu runs the Exec line from the user's home folder.
# It asks for the largest window that fits the desktop: 640x480 on this
# 1024x768 one.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/vorago.desktop")
[ "$exec_line" = "/usr/games/vorago --scale auto" ] || fail "Exec=$exec_line"
play_title_and_quit "from the menu" "$scratch/home" "$root/usr/games/vorago" --scale auto

exit "$failed"
