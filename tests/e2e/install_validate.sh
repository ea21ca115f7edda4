#!/usr/bin/env bash
# Installs the game into a scratch folder (DESTDIR, under a prefix with a
# space in it) and checks what desktops and packagers rely on: the layout
# and permissions, the desktop entry, the AppStream metainfo and the
# project's identity in it, the manual page and the document it names, the
# icons (and that they are what make_icons draws today), and the launcher's
# failures: one line on stderr and exit status 1.
# Usage: install_validate.sh BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
build=$1 src=$2

scratch=$(mktemp -d /tmp/vorago-install.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
dest="$scratch/dest dir"
prefix="/opt/vor ago"
root="$dest$prefix"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >/dev/null

# --- Layout: every file, nothing more, with its permissions --------------
metainfo=$(ls "$root/share/metainfo" 2>/dev/null || true)
want="755 games/vorago
755 lib/games/vorago/vorago
644 share/applications/vorago.desktop
644 share/doc/vorago/changelog.gz
644 share/doc/vorago/copyright
644 share/doc/vorago/recording.md.gz
644 share/games/vorago/explode.wav
644 share/games/vorago/hum.wav
644 share/games/vorago/jet.wav
644 share/icons/hicolor/128x128/apps/vorago.png
644 share/icons/hicolor/32x32/apps/vorago.png
644 share/icons/hicolor/48x48/apps/vorago.png
644 share/icons/hicolor/64x64/apps/vorago.png
644 share/icons/hicolor/scalable/apps/vorago.svg
644 share/man/man6/vorago.6.gz
644 share/metainfo/$metainfo"
got=$(cd "$root" && find . ! -type d -printf '%m %P\n' | LC_ALL=C sort -k2)
[ "$got" = "$want" ] || fail "installed files differ:
$(diff <(echo "$want") <(echo "$got") || true)"
[ -z "$(find "$dest" -mindepth 1 -maxdepth 1 ! -name opt)" ] || fail "files outside the prefix"

# --- Desktop entry -------------------------------------------------------
desktop="$root/share/applications/vorago.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
# The prefix holds a space, so the path is quoted as the format requires.
grep -qxF "Exec=\"$prefix/games/vorago\" --default-scale fit" "$desktop" || fail "Exec: $(grep ^Exec= "$desktop")"
# The class the game's window carries, so the desktop ties the window to the entry.
grep -qx 'StartupWMClass=Vorago' "$desktop" || fail "StartupWMClass"
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "Categories"
grep -qx 'Icon=vorago' "$desktop" || fail "Icon"
# The README's play command starts the game as the entry does, and hands on
# the arguments it is given.
entry_options=$(sed -n 's/^Exec=@VORAGO_DESKTOP_EXEC@ //p' "$src/packaging/vorago.desktop.in")
grep -qxF "exec ./vorago $entry_options \"\$@\"" "$src/scripts/play.sh" \
   || fail "scripts/play.sh does not start the game with the entry's options ($entry_options) and its own arguments"

# --- AppStream metainfo: its id names the file, its launchable the entry --
appstreamcli validate --no-net "$root/share/metainfo/$metainfo" || fail "appstreamcli validate"
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$root/share/metainfo/$metainfo")
[ "$metainfo" = "$id.metainfo.xml" ] || fail "metainfo file $metainfo holds id $id"
grep -qF '<launchable type="desktop-id">vorago.desktop</launchable>' \
   "$root/share/metainfo/$metainfo" || fail "launchable"
grep -qF '<content_rating type="oars-1.1"' "$root/share/metainfo/$metainfo" || fail "content rating"
grep -qF '<screenshot type="default">' "$root/share/metainfo/$metainfo" || fail "screenshot"
# The project's identity is debian/control's, its one place.
control() { sed -n "s/^$1:[[:space:]]*//p" "$src/debian/control"; }
[ "$id" = "$(control X-Appstream-Id)" ] || fail "AppStream id $id is not debian/control's"
grep -qF "<url type=\"homepage\">$(control Homepage)</url>" "$root/share/metainfo/$metainfo" \
   || fail "the metainfo's home page is not debian/control's ($(control Homepage))"

# --- Manual page: renders without a warning, names the installed files ---
page="$root/share/man/man6/vorago.6.gz"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man failed"
[ -z "$warnings" ] || fail "man warnings: $warnings"
for path in "$prefix/games/vorago" "$prefix/lib/games/vorago/vorago" \
            "$prefix/share/games/vorago/hum.wav" "$prefix/share/games/vorago/jet.wav" \
            "$prefix/share/games/vorago/explode.wav"; do
   zcat "$page" | grep -qxF ".I $path" || fail "manual page does not name $path"
done
zcat "$page" | grep -q '^\.TH VORAGO 6 ' || fail "manual page is not in section 6"
zcat "$page" | grep -qxF ".IR $prefix/share/doc/vorago/recording.md.gz ." \
   || fail "manual page does not name the installed recording.md.gz"
cmp -s <(zcat "$root/share/doc/vorago/recording.md.gz") "$src/docs/recording.md" \
   || fail "share/doc/vorago/recording.md.gz is not docs/recording.md"

# --- Icons: sizes match their folders; the committed ones are current -----
for size in 32 48 64 128; do
   dims=$(identify -format '%w %h' "$root/share/icons/hicolor/${size}x$size/apps/vorago.png")
   [ "$dims" = "$size $size" ] || fail "${size}x$size icon is $dims"
done
[ "$(identify -format '%w %h' "$root/share/icons/hicolor/scalable/apps/vorago.svg")" = "128 128" ] \
   || fail "the scalable icon does not render at 128x128"
mkdir "$scratch/icons"
"$build/tools/make_icons" "$scratch/icons" || fail "make_icons"
for f in vorago-32.png vorago-48.png vorago-64.png vorago-128.png vorago.svg vorago.xpm \
         vorago-32.xpm vorago-64.xpm vorago-128.xpm; do
   cmp -s "$scratch/icons/$f" "$src/packaging/icons/$f" \
      || fail "packaging/icons/$f is not what make_icons draws (cmake --build <dir> --target icons)"
done

# --- Launcher: started through a link, from a folder and with arguments
# holding spaces, which reach the program as they were given (it names
# the first as unknown, exit status 2).  Without a display the program
# itself says so and exits 1, and the launcher passes that on. ------------
mkdir -p "$scratch/my bin" "$scratch/work dir"
ln -s "$root/games/vorago" "$scratch/my bin/vorago"
status=0
(cd "$scratch/work dir" && env -u DISPLAY "$scratch/my bin/vorago" "a b" "" '$HOME' \
   >"$scratch/out" 2>"$scratch/err") || status=$?
[ "$status" -eq 2 ] || fail "arguments with spaces: exit status $status, not 2"
[ "$(head -n 1 "$scratch/err")" = "vorago: unknown argument 'a b'" ] \
   || fail "arguments with spaces: $(head -n 1 "$scratch/err")"
status=0
(cd "$scratch/work dir" && env -u DISPLAY "$scratch/my bin/vorago" --scale auto \
   >"$scratch/out" 2>"$scratch/err") || status=$?
[ "$status" -eq 1 ] || fail "no display: exit status $status, not 1"
lines=$(grep -c '^vorago: ' "$scratch/err" || true)
[ "$lines" -eq 1 ] || fail "no display: $lines lines from vorago on stderr: $(cat "$scratch/err")"
grep -q 'vorago: cannot \(find the program\|find the sound folder\)' "$scratch/err" \
   && fail "no display: the launcher did not reach the program: $(cat "$scratch/err")"

# Missing pieces of a copied installation: the launcher's own line, status 1.
for missing in share/games/vorago lib/games/vorago/vorago; do
   copy="$scratch/copy of install"
   rm -rf "$copy"
   cp -a "$root" "$copy"
   rm -rf "${copy:?}/$missing"
   status=0
   (cd "$scratch/work dir" && "$copy/games/vorago" >"$scratch/out" 2>"$scratch/err") || status=$?
   [ "$status" -eq 1 ] || fail "without $missing: exit status $status, not 1"
   [ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -q "^vorago: cannot .*$copy/" "$scratch/err" \
      || fail "without $missing: stderr is: $(cat "$scratch/err")"
done

exit "$failed"
