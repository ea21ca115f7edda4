#!/usr/bin/env bash
# The settings file, $XDG_CONFIG_HOME/vorago/settings, with the real game
# under Xvfb: without a file nothing is read or written; its scale and full
# screen open the game so, and the command line wins over them; started
# from the menu entry or play.sh, the file's scale wins over their fit and
# its full screen counts, and a --scale handed to play.sh wins; M and the
# volume keys act at once and are kept (the rest of the file as it was),
# and the next start plays with them; keys the file binds play the game,
# the standard ones they replace do nothing, and the session recorded with
# them replays the same without the file; a damaged or unreadable file
# costs one line naming it, the game plays with the standard settings and
# never writes over it.
set -euo pipefail
xvfb_screen=2048x1536x24
. "$(dirname "$0")/lib/open.bash" "$@"
e2e_open --x --game
ASAN_OPTIONS=$(no_leak_check); export ASAN_OPTIONS

export XDG_CONFIG_HOME=$work/config
settings=$XDG_CONFIG_HOME/vorago/settings

play() { start_game "$work/game" ./vorago "$@"; }
quit() {
  press "${1:-Escape}"
  wait_exit 60
  [ "$game_status" = 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
}
geometry() { xwininfo -id "$(current_window)" | sed -n 's/^ *-geometry //p'; }
is_geometry() { [ "$(geometry)" = "$1" ]; }
# says LINE: the game said exactly this one line.
said() { [ "$(grep '^vorago' "$work/stderr" || true)" = "$1" ]; }
logged() { grep -q " $1\$" "$work/log" 2>/dev/null; }
holds() { grep -qx "$1" "$settings" 2>/dev/null; }
settings_file() { mkdir -p "$(dirname "$settings")"; cat >"$settings"; }

echo "== no file: nothing read, nothing written"
play
wait_for "the 640x480 window" is_geometry 640x480+0+0
quit
[ ! -e "$XDG_CONFIG_HOME/vorago" ] || fail "playing made $(find "$XDG_CONFIG_HOME/vorago")"
said "" || fail "the game spoke: $(cat "$work/stderr")"

echo "== the file's scale and full screen, and the command line over them"
settings_file <<'EOT'
[display]
scale = 2
fullscreen = no
EOT
# arguments | the window
while IFS='|' read -r args want; do
  # shellcheck disable=SC2086
  play $args
  want=${want// /}
  if [ "$want" = 2048x1536 ]; then want=$want+0+0; else want=$(centred "$want"); fi
  wait_for "the $want window of ${args:-no option}" is_geometry "$want"
  quit
  said "" || fail "${args:-no option}: the game spoke: $(cat "$work/stderr")"
done <<'EOT'
                           | 1280x960
--scale 1                  | 640x480
--fullscreen               | 2048x1536
EOT
sed -i 's/fullscreen = no/fullscreen = yes/' "$settings"
play --windowed
wait_for "the 1280x960 window of --windowed over fullscreen = yes" is_geometry "$(centred 1280x960)"
quit

echo "== the menu entry and play.sh: the file's scale over their fit, a --scale over the file"
# The entry's options as its Exec line gives them, and play.sh itself,
# its install and build steps left out: the game it starts from its build
# folder is the one built here.
entry=$(sed -n 's/^Exec=@VORAGO_DESKTOP_EXEC@ //p' "$src/packaging/vorago.desktop.in")
[ -n "$entry" ] || fail "no Exec line in packaging/vorago.desktop.in"
mkdir -p "$work/tree/scripts" "$work/tree/build" "$work/bin"
cp "$src/scripts/play.sh" "$work/tree/scripts/"
cp "$work/game"/* "$work/tree/build/"
printf '#!/bin/sh\n' >"$work/tree/scripts/deps.sh"
printf '#!/bin/sh\n' >"$work/bin/cmake"
chmod +x "$work/tree/scripts/deps.sh" "$work/bin/cmake"
# The file's [display] lines (- for no file) | the window of: vorago |
# the menu entry | play.sh --scale 2.  A size alone is a window centred
# on the screen; full screen covers it.
while IFS='|' read -r text plain menu given; do
  text=${text%"${text##*[! ]}"}
  rm -rf "$settings"
  [ "$text" = - ] || printf '[display]\n%b\n' "$text" | settings_file
  for run in plain menu given; do
    want=${!run}; want=${want// /}
    [[ $want == *+* ]] || want=$(centred "$want")
    # shellcheck disable=SC2086
    case $run in
      plain) label=vorago; play ;;
      menu) label="the menu entry ($entry)"; play $entry ;;
      given) label="play.sh --scale 2"
             start_game "$work" env PATH="$work/bin:$PATH" "$work/tree/scripts/play.sh" --scale 2 ;;
    esac
    wait_for "the $want window of $label, the file: $text" is_geometry "$want"
    quit
    said "" || fail "$label, the file: $text: the game spoke: $(cat "$work/stderr")"
  done
done <<'EOT'
-                            | 640x480+0+0 | 2048x1536 | 1280x960
scale = 1                    | 640x480     | 640x480   | 1280x960
scale = 3                    | 1920x1440   | 1920x1440 | 1280x960
scale = fit                  | 2048x1536   | 2048x1536 | 1280x960
scale = 1\nfullscreen = yes  | 2048x1536   | 2048x1536 | 2048x1536
EOT

echo "== M and the volume keys act at once and are kept"
rm -rf "$XDG_CONFIG_HOME/vorago"
VORAGO_TEST_LOG=$work/log play
press m
wait_for "the mute" logged "sound muted"
wait_for "mute = yes kept" holds "mute = yes"
press minus
wait_for "the volume at 90" logged "sound volume 90"
press minus
wait_for "volume = 80 kept" holds "volume = 80"
quit
[ "$(stat -c %a "$XDG_CONFIG_HOME/vorago")" = 700 ] || fail "the folder is not private"
VORAGO_TEST_LOG=$work/log play
wait_for "the kept volume" logged "sound volume 80"
wait_for "the kept mute" logged "sound muted"
press equal
wait_for "volume = 90 kept" holds "volume = 90"
press m
wait_for "mute = no kept" holds "mute = no"
quit
[ -z "$(find "$XDG_CONFIG_HOME" -name '.settings-*')" ] || fail "a temporary file was left"

echo "== a hand edit and a second game while M is pressed: the file is the player's"
# The file is a link into the player's dotfiles, in a mode of their own,
# beside a temporary file a killed game left.  Game A plays, then game B;
# the player edits the file by hand, B lowers the volume, A mutes: the
# file then holds the edit, B's volume and A's mute, and nothing else
# changed.
rm -rf "$XDG_CONFIG_HOME/vorago" "$work/dotfiles"
mkdir -p "$XDG_CONFIG_HOME/vorago" "$work/dotfiles"
ln -s "$work/dotfiles/vorago.ini" "$settings"
cat >"$work/dotfiles/vorago.ini" <<'EOT'
# the player's own words
[display]
scale = 1            ; as it was
[sound]
volume = 80          ; percent
mute = no
EOT
chmod 640 "$work/dotfiles/vorago.ini"
: >"$work/dotfiles/.settings-Xy12Zq"
VORAGO_TEST_LOG=$work/log play
a_pid=$game_pid a_window=$game_window
# The window of the game started second: the one that is not A's.
second_window() {
  b_window=$(xdotool search --onlyvisible --name "$game_title" 2>/dev/null \
             | grep -vx "$a_window" | tail -n 1 || true)
  [ -n "$b_window" ] && [ "$(xdotool getwindowgeometry "$b_window" \
                             | sed -n 's/ *Geometry: //p')" = 640x480 ]
}
(cd "$work/game" && VORAGO_TEST_LOG=$work/log-b exec ./vorago) 2>"$work/stderr-b" &
b_pid=$!
wait_for "the second game's window" second_window
wait_for "the second game's sound" grep -q ' sound volume 80$' "$work/log-b"
sed -i -e 's/^scale = 1 /scale = 2 /' -e '$a # added while playing' "$work/dotfiles/vorago.ini"
xdotool key --window "$b_window" minus
wait_for "the second game's volume kept" holds "volume = 70          ; percent"
xdotool key --window "$a_window" m
wait_for "the first game's mute kept" holds "mute = yes"
cat >"$work/want" <<'EOT'
# the player's own words
[display]
scale = 2            ; as it was
[sound]
volume = 70          ; percent
mute = yes
# added while playing
EOT
diff "$work/want" "$settings" || fail "the file is not as the player and the games left it"
[ -L "$settings" ] || fail "the link was replaced by a file"
[ "$(stat -c %a "$work/dotfiles/vorago.ini")" = 640 ] || fail "the file's mode changed"
[ -z "$(find "$XDG_CONFIG_HOME" "$work/dotfiles" -name '.settings-*')" ] \
  || fail "a temporary file is left: $(find "$XDG_CONFIG_HOME" "$work/dotfiles" -name '.settings-*')"
xdotool key --window "$b_window" Escape 2>/dev/null || true
game_pid=$b_pid wait_exit 60
check_sanitizers "$work/stderr-b"
[ "$game_status" = 0 ] || fail "the second game: exit status $game_status: $(cat "$work/stderr-b")"
game_pid=$a_pid
quit
said "" || fail "the first game spoke: $(cat "$work/stderr")"
[ -z "$(grep '^vorago' "$work/stderr-b")" ] || fail "the second game spoke: $(cat "$work/stderr-b")"
rm -f "$settings"

echo "== a long comment holding a setting is a comment"
{ printf '[keys]\n# %s quit = Q\n' "$(printf '%0250d' 0)"; } | settings_file
play
quit Escape
said "" || fail "the game spoke: $(cat "$work/stderr")"

echo "== keys the file binds, and their recording replayed without the file"
settings_file <<'EOT'
[keys]
left = A
start = Space
quit = Q
mute = N
EOT
VORAGO_TEST_LOG=$work/record.log play --record "$work/rec.vrec"
press Return Escape          # the standard keys do nothing now
press space
sleep 0.3
hold a; sleep 1.5; release a # into the left wall
press n
wait_for "the mute on N" holds "mute = yes"
holds "left = A" && holds "quit = Q" || fail "the keys were not kept: $(cat "$settings")"
kill -0 "$game_pid" || fail "ESC ended the game with quit = Q"
quit q
grep -q ' play explode ' "$work/record.log" || fail "A did not steer the ship into the wall"
grep -v ' sound ' "$work/record.log" >"$work/record.frames"
XDG_CONFIG_HOME=$work/none VORAGO_TEST_LOG=$work/replay.log play --replay "$work/rec.vrec"
wait_exit 90
[ "$game_status" = 0 ] || fail "the replay: exit status $game_status: $(cat "$work/stderr")"
cmp "$work/record.frames" "$work/replay.log" \
  || fail "the replay differs: $(diff "$work/record.frames" "$work/replay.log" | head -5)"

echo "== a damaged or unreadable file: one line naming it, the standard settings, the file kept"
# The first case is played: the standard window, and M, which would write
# the file, leaves it as it was.  The others are read with no display:
# the line comes before the game looks for one.
played=
while IFS='|' read -r text why; do
  text=${text%"${text##*[! ]}"}
  rm -rf "$settings"
  mkdir -p "$(dirname "$settings")"
  case $text in
    folder) mkdir "$settings" ;;
    large) { printf '[display]\nscale = 2\n'; head -c 70000 /dev/zero | tr '\0' '#'; } >"$settings" ;;
    long) printf '[display]\nscale = 2\n[keys]\n# %s\nquit = %s\n' "$(printf '%0300d' 0)" \
                 "$(printf '%0200d' 0)" >"$settings" ;;
    *) printf '[display]\nscale = 2\n%b\n' "$text" >"$settings" ;;
  esac
  line="vorago: $settings: ${why# }; playing with the standard settings"
  if [ -z "$played" ]; then
    played=1
    cp -r "$settings" "$work/before"
    VORAGO_TEST_LOG=$work/log play
    wait_for "the 640x480 window despite $text" is_geometry 640x480+0+0
    press m
    wait_for "the mute" logged "sound muted"
    quit
    said "$line" || fail "$text: the game said: $(cat "$work/stderr")"
    diff -r "$work/before" "$settings" >/dev/null || fail "$text: the file was written over"
    continue
  fi
  (cd "$work/game" && env -u DISPLAY ./vorago) 2>"$work/stderr" || true
  check_sanitizers "$work/stderr"
  [ "$(grep -m 1 '^vorago' "$work/stderr")" = "$line" ] || fail "$text: the game said: $(cat "$work/stderr")"
  [ "$(grep -c '^vorago: .*settings' "$work/stderr")" = 1 ] || fail "$text: more than one line: $(cat "$work/stderr")"
done <<'EOT'
volume = 50                        | line 3: [display] holds scale and fullscreen
[display]\nscale = 7               | line 4: scale takes 1 to 6, auto or fit
[sound]\nvolume = 101              | line 4: volume takes 0 to 100
[sound]\nmute = maybe              | line 4: takes yes or no
[keys]\nleft = Hyper               | line 4: no key of that name (man 6 vorago lists them)
[keys]\njump = A                   | line 4: no action of that name (man 6 vorago lists them)
[keys]\nleft = F                   | left and fullscreen are both on F
[video]\nscale = 2                 | line 4: the sections are [display], [sound] and [keys]
scale 2                            | line 3: not a [section] nor a name = value
folder                             | is a directory
large                              | larger than a settings file (64 KiB)
long                               | line 5: longer than 198 characters
EOT
echo "PASS"
