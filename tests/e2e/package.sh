#!/usr/bin/env bash
# Builds the Debian package, checks its control fields and passes lintian
# with no error or warning, unpacks it into a scratch root (nothing is
# installed on the machine: the launcher finds the program and the sounds
# relative to itself, so the root behaves as / would), and starts the
# installed game twice under X, to the title screen and out with ESC:
# once from a folder with spaces, once as the menu does from the desktop
# entry's Exec line; then, as an ordinary user in a folder of its own,
# records a session, verifies and replays it under relative file names.
# Usage: package.sh BUILD_FOLDER SOURCE_FOLDER
# ctest: not in the sanitizer build
# (the package is made from the plain build, as shipped)
# ctest cost: 80
set -euo pipefail
. "$(dirname "$0")/lib/xvfb.bash"
ensure_xvfb "$@"
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd)

scratch=$(mktemp -d /tmp/vorago-package.XXXXXX)
at_exit 'rm -rf "$scratch"'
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
[[ "$depends" == *"libsdl2-2.0-0 ("* ]] || fail "Depends lacks the SDL2 runtime (pads, sound)"
grep -qE '(^|, )libnettle8( |,|$)' <<<"$depends" || fail "Depends lacks nettle's runtime (the kept table's SHA-256)"
[[ "$depends" != *-dev* ]] || fail "Depends names a development package"

# --- lintian: no error, no warning ----------------------------------------
lintian --fail-on error,warning --info "$deb" || fail "lintian"

# --- The installed game, from a scratch root ------------------------------
root="$scratch/root dir"
dpkg -x "$deb" "$root"
mkdir -p "$scratch/work dir" "$scratch/home"

# title_shown WINDOW WxH: the window is WxH and shows the title screen,
# enlarged to fill it: the opening funnel's walls at mid-height and no
# ship between them.
title_shown() {
   import -window "$1" "$scratch/shot.png" 2>/dev/null || return 1
   [ "$(convert "$scratch/shot.png" -format '%wx%h' info:)" = "$2" ] || return 1
   [ "$(convert "$scratch/shot.png" -sample 640x480 -format \
         '%[pixel:p{50,240}] %[pixel:p{590,240}] %[pixel:p{320,240}]' info:)" \
     = "srgb(255,255,255) srgb(255,255,255) srgb(0,0,0)" ]
}

# play_title_and_quit LABEL CWD WxH COMMAND...: starts COMMAND... in CWD,
# waits for the title screen in a window of WxH, presses ESC and expects
# exit status 0 with no complaint from the game on stderr.
play_title_and_quit() {
   local label=$1 cwd=$2 size=$3 pid wid status=0 shown=0
   shift 3
   (cd "$cwd" && exec "$@") >"$scratch/out" 2>"$scratch/err" &
   pid=$!
   wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^vorago$' | head -n 1) || true
   if [ -n "$wid" ]; then
      until_deadline 30 title_shown "$wid" "$size" && shown=1
   fi
   [ "$shown" -eq 1 ] || fail "$label: no title screen in a $size window within 30 s"
   if [ -n "$wid" ]; then
      xdotool mousemove --window "$wid" 320 240
      xdotool key Escape
   fi
   if ! until_deadline 60 process_ended "$pid"; then
      fail "$label: still running 60 s after ESC"
      kill "$pid"
   fi
   wait "$pid" || status=$?
   [ "$status" -eq 0 ] || fail "$label: exit status $status"
   # The game names a sound it could not read: the launcher chose the wrong folder.
   if grep '^vorago: ' "$scratch/err"; then fail "$label: the game complained"; fi
   echo "$label: title screen, ESC, exit status $status"
}

play_title_and_quit "from a folder with spaces" "$scratch/work dir" 640x480 \
   "$root/usr/games/vorago" --windowed

# The launcher hands on every argument as it was given, spaces and all.
status=0
(cd "$scratch/work dir" && "$root/usr/games/vorago" "an argument") 2>"$scratch/err" || status=$?
[ "$status" -eq 2 ] || fail "an unknown argument: exit status $status, not 2"
head -n 1 "$scratch/err" | grep -qx "vorago: unknown argument 'an argument'" ||
   fail "an unknown argument: $(head -n 1 "$scratch/err")"

# The menu runs the Exec line from the user's home folder.
# With no settings file there it asks for the largest 4:3 window that
# fits the desktop: all of this 1024x768 one, with no window manager.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/vorago.desktop")
[ "$exec_line" = "/usr/games/vorago --default-scale fit" ] || fail "Exec=$exec_line"
play_title_and_quit "from the menu" "$scratch/home" 1024x768 \
   env XDG_CONFIG_HOME="$scratch/home/.config" "$root/usr/games/vorago" --default-scale fit

# Relative names, as an ordinary user: the launcher leaves the user in the
# folder the command was run from, so --record, --replay and --verify name
# files there, while the game still finds its sounds (it names none it
# could not read).  Run as root, the user is nobody, in a folder of its own.
user_dir="$scratch/user dir"
mkdir -p "$user_dir"
as_user=(env)
if [ "$(id -u)" = 0 ]; then
   chmod 755 "$scratch"
   chown nobody "$user_dir"
   cp "${XAUTHORITY:-/dev/null}" "$scratch/xauth" 2>/dev/null || : >"$scratch/xauth"
   chmod 644 "$scratch/xauth"
   as_user=(runuser -u nobody -- env XAUTHORITY="$scratch/xauth" HOME="$user_dir"
            XDG_CONFIG_HOME="$user_dir/.config")
fi
# as_user_in_folder ARGS...: the installed launcher with ARGS, in $user_dir.
as_user_in_folder() { (cd "$user_dir" && exec "${as_user[@]}" "$root/usr/games/vorago" "$@"); }
# ends_cleanly LABEL PID: the game exits 0 within a minute, naming no file
# it could not read or write.
ends_cleanly() {
   local status=0
   if ! until_deadline 60 process_ended "$2"; then fail "$1: still running after a minute"; kill "$2"; fi
   wait "$2" || status=$?
   [ "$status" -eq 0 ] || fail "$1: exit status $status: $(cat "$scratch/err")"
   if grep '^vorago: ' "$scratch/err"; then fail "$1: the game complained"; fi
}

as_user_in_folder --record mine.vrec 2>"$scratch/err" &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^vorago$' | head -n 1) || true
[ -n "$wid" ] || fail "--record mine.vrec: no window within 30 s"
[ -n "$wid" ] && { xdotool key --window "$wid" Escape 2>/dev/null || true; }
ends_cleanly "--record mine.vrec" "$pid"
[ -s "$user_dir/mine.vrec" ] || fail "--record mine.vrec wrote nothing in the user's folder"
[ "$(stat -c %U "$user_dir/mine.vrec")" = "$(cd "$user_dir" && "${as_user[@]}" id -un)" ] \
   || fail "mine.vrec is not the user's"

status=0
as_user_in_folder --verify mine.vrec >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 0 ] || fail "--verify mine.vrec: exit status $status: $(cat "$scratch/err")"
[ "$(cat "$scratch/out")" = "best: 0" ] || fail "--verify mine.vrec printed: $(cat "$scratch/out")"

# The replay ends by itself where the recording's ESC was.
as_user_in_folder --replay mine.vrec 2>"$scratch/err" &
ends_cleanly "--replay mine.vrec" "$!"
echo "relative --record, --verify and --replay names as $(cd "$user_dir" && "${as_user[@]}" id -un): the user's folder"

exit "$failed"
