#!/usr/bin/env bash
# Builds the Debian source and binary packages from debian/, checks the
# control fields, passes lintian on both with no tag at all (--pedantic -I),
# installs the package with dpkg into a scratch root with a database of its
# own (nothing changes on the machine: the launcher finds the program and
# the sounds relative to itself, so the root behaves as / would), and
# starts the installed game twice under X, to the title screen and out with
# ESC: once from a folder with spaces, once as the menu does from the
# desktop entry's Exec line; then, as an ordinary user in a folder of its
# own, records a session, verifies and replays it under relative file
# names.  Last, dpkg purges the package, which must leave nothing behind.
# Usage: package.sh BUILD_FOLDER SOURCE_FOLDER
# ctest: not in the sanitizer build
# (the package is made from the plain build, as shipped)
# ctest cost: 110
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
[ "$(field Version)" = "$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)" ] \
   || fail "Version $(field Version) is not the changelog's"
depends=$(field Depends)
echo "Depends: $depends"
[[ "$depends" == *"liballegro4.4 ("* ]] || fail "Depends lacks the Allegro 4.4 runtime"
[[ "$depends" == *"libsdl2-2.0-0 ("* ]] || fail "Depends lacks the SDL2 runtime (pads, sound)"
grep -qE '(^|, )libnettle8( |,|$)' <<<"$depends" || fail "Depends lacks nettle's runtime (the kept table's SHA-256)"
[[ "$depends" != *-dev* ]] || fail "Depends names a development package"

# --- lintian: not a tag on the source or the binary package -------------
changes=${deb%.deb}.changes
lintian --pedantic -I --fail-on error,warning,info,pedantic "$changes" || fail "lintian"

# --- Installed by dpkg into a scratch root --------------------------------
# The root's database knows no other package, so the libraries named in
# Depends are taken as present (the fresh-machine check installs the
# package with apt-get, which resolves them).
root="$scratch/root dir"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$scratch/work dir" "$scratch/home"
: >"$root/var/lib/dpkg/status"
in_root_dpkg() { dpkg --root="$root" --force-depends "$@" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; return 1; }; }
in_root_dpkg --install "$deb" || fail "dpkg --install"
[ "$(dpkg-query --root="$root" -W -f='${Status}' vorago)" = "install ok installed" ] \
   || fail "vorago is not installed in the scratch root"

# Every path the manual page names is installed; recording.md is the
# source's own.
zcat "$root/usr/share/man/man6/vorago.6.gz" | sed -n 's|^\.IR\{0,1\} \(/[^ ]*[^ .,]\).*|\1|p' >"$scratch/named"
[ "$(wc -l <"$scratch/named")" -ge 6 ] || fail "the manual page names $(wc -l <"$scratch/named") installed paths"
while read -r path; do
   [ -e "$root$path" ] || fail "the manual page names $path, which the package does not install"
done <"$scratch/named"
cmp -s <(zcat "$root/usr/share/doc/vorago/recording.md.gz") "$src/docs/recording.md" \
   || fail "/usr/share/doc/vorago/recording.md.gz is not docs/recording.md"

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

# The packaged program, built with Debian's flags and stripped, replays the
# golden recordings to the scores the tested build reaches.
for rec in "$src"/tests/golden/*.vrec; do
   name=$(basename "$rec")
   if ! "$build/vorago" --verify "$rec" >"$scratch/tested" 2>&1; then
      fail "the tested build refuses $name: $(cat "$scratch/tested")"
   elif ! "$root/usr/games/vorago" --verify "$rec" >"$scratch/packaged" 2>&1; then
      fail "the packaged game refuses $name: $(cat "$scratch/packaged")"
   elif ! cmp -s "$scratch/tested" "$scratch/packaged"; then
      fail "$name: the packaged game prints $(cat "$scratch/packaged"), the tested build $(cat "$scratch/tested")"
   fi
done
echo "golden recordings: the packaged game's --verify is the tested build's"

# --- Purged, nothing is left but dpkg's own database ------------------------
in_root_dpkg --purge vorago || fail "dpkg --purge"
left=$(cd "$root" && find . -mindepth 1 ! -path ./var ! -path ./var/lib ! -path './var/lib/dpkg*')
[ -z "$left" ] || fail "left after dpkg --purge: $left"
[ -z "$(dpkg-query --root="$root" -W -f='${Status}' vorago 2>/dev/null)" ] \
   || fail "dpkg still knows vorago after the purge"
echo "installed and purged with dpkg: nothing left"

exit "$failed"
