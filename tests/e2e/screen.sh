#!/usr/bin/env bash
# The game's own window and the picture that fits the screen, under an
# Xvfb of 2048x1536: the window is titled Vorago, of class vorago/Vorago,
# names the game's process and machine, and carries the icons make_icons
# draws (the old icon pixmap and _NET_WM_ICON at every size); --scale 1 shows exactly the
# 640x480 title frame, --scale 2 and 3 a window of 640N x 480N showing
# that frame enlarged N times pixel for pixel; with a scale, F opens a
# full screen the size of the desktop with the picture at the largest
# scale that fits, centred on black, and W the scaled window again;
# --fullscreen opens full screen (falling back to the window with one
# line when it cannot); --scale auto picks the largest window that fits
# the desktop, or the window manager's work area less room for a frame;
# on a desktop smaller than 640x480, F and --fullscreen show the whole
# picture smaller in full screen (W returns to the window), or with a
# scale leave the game in its window and say so in one line.
# ctest cost: 60
set -euo pipefail
xvfb_screen=2048x1536x24
. "$(dirname "$0")/lib/open.bash" "$@"
grabber=
e2e_open --x --game '$grabber'

# The leak check at exit is made once, in the run that goes through the
# scaled window and full screen both.
with_leak_check=$(leak_check)
ASAN_OPTIONS=$(no_leak_check); export ASAN_OPTIONS

# play ARGS...: starts the game with ARGS in its folder.
play() { start_game "$work/game" ./vorago "$@"; }
quit() {
  press Escape
  wait_exit 10
  [ "$game_status" = 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
}
geometry() { xwininfo -id "$(current_window)" | sed -n 's/^ *-geometry //p'; }
is_geometry() { [ "$(geometry)" = "$1" ]; }
# grab WxH+X+Y FILE: that part of the screen.
grab() { import -window root -crop "$1" +repage "$2"; }

# Run again by the part below on a desktop of 1920x1080: the largest
# window that fits the desktop, or the work area where one is published,
# centred in it (with no window manager, there is no frame to leave room
# for: tests/e2e/placement.sh has openbox's).
if [ "${3:-}" = auto ]; then
  got=()
  for area in none 0,0,1920,1040 0,0,1920,1000; do
    [ "$area" = none ] || xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$area"
    play --scale auto
    echo "work area $area: $(geometry)"
    got[${#got[@]}]=$(geometry)
    quit
  done
  [ "${got[*]}" = "1280x960+320+60 1280x960+320+40 1280x960+320+20" ] || fail "--scale auto opened ${got[*]}"
  exit 0
fi

# Run again by the part below on a desktop of 600x400, which cannot hold
# the picture: without a scale, F and --fullscreen cover it with the whole
# picture made smaller (532x399, the largest 4:3 size it holds, centred on
# black), without a word, and W returns to the 640x480 window; with a
# scale, F leaves the game in its window, as does --fullscreen, each with
# one line (and --scale 2 is brought down to 1, with one line more).
if [ "${3:-}" = small ]; then
  small_line='^vorago: cannot open full screen: the desktop (600x400) is smaller than the 640x480 picture; '
  # shows_smaller: the screen shows a picture exactly 532x399 at +34+0,
  # black all round (the title's walls reach its four edges).
  shows_smaller() {
    import -window root "$work/small.png"
    [ "$(convert "$work/small.png" -trim -format '%wx%h%X%Y' info:)" = "532x399+34+0" ]
  }
  # shows_window_title: the 640x480 window shows a title frame (the
  # screen's 600x400 of it).
  render_titles
  shows_window_title() {
    local t
    import -window root "$work/cut.png"
    for t in $TITLE_PHASES; do
      convert "$work/title-$t.png" -crop 600x400+0+0 +repage "$work/title-cut.png"
      [ "$(diff_pixels "$work/cut.png" "$work/title-cut.png")" = 0 ] && return 0
    done
    return 1
  }
  play --scale 1
  press f
  wait_for "the line F says on a small desktop with a scale" \
    grep -q "${small_line}still in a window\$" "$work/stderr"
  kill -0 "$game_pid" 2>/dev/null || fail "F ended the game: $(cat "$work/stderr")"
  [ "$(geometry)" = "640x480+0+0" ] || fail "F on a small desktop (--scale 1) left $(geometry)"
  [ "$(grep -c '^vorago:' "$work/stderr")" = 1 ] \
    || fail "F on a small desktop (--scale 1): not one line: $(cat "$work/stderr")"
  quit
  play
  press f
  wait_for "full screen over the 600x400 desktop after F" is_geometry 600x400+0+0
  wait_for "the whole picture at 532x399 in full screen" shows_smaller
  press w
  wait_for "the 640x480 window after W" is_geometry 640x480+0+0
  wait_for "the title frame in the window after W" shows_window_title
  [ "$(grep -c '^vorago:' "$work/stderr")" = 0 ] \
    || fail "F and W on a small desktop said something: $(cat "$work/stderr")"
  quit
  play --fullscreen --scale 2
  wait_for "the 640x480 window of --fullscreen --scale 2 on a small desktop" is_geometry 640x480+0+0
  [ "$(grep -c '^vorago:' "$work/stderr")" = 2 ] && grep -q "${small_line}opening a window\$" "$work/stderr" \
    && grep -qx "vorago: --scale 2 does not fit the work area of the 600x400 monitor; playing at --scale 1" "$work/stderr" \
    || fail "--fullscreen on a small desktop: not one line: $(cat "$work/stderr")"
  quit
  play --fullscreen
  wait_for "full screen over the 600x400 desktop with --fullscreen" is_geometry 600x400+0+0
  wait_for "the whole picture at 532x399 with --fullscreen" shows_smaller
  [ "$(grep -c '^vorago:' "$work/stderr")" = 0 ] \
    || fail "--fullscreen on a small desktop said something: $(cat "$work/stderr")"
  quit
  exit 0
fi

# The title frames enlarged N times, and set in a full screen: the
# picture at N centred on black (the full screen's own size is WxH).
render_titles
enlarged() {
  local n=$1 t
  for t in $TITLE_PHASES; do
    convert "$work/title-$t.png" -sample $((100 * n))% "$work/title-$t-x$n.png"
  done
}
# matches SHOT SUFFIX: the screenshot is exactly one title frame of that form.
matches() {
  local t
  for t in $TITLE_PHASES; do
    [ "$(diff_pixels "$1" "$work/title-$t$2.png")" = 0 ] && return 0
  done
  return 1
}
# shows GEOMETRY SUFFIX: the screen's part GEOMETRY comes to show one
# title frame of that form within 30 s (a display just opened shows its
# first frame after a tick or so; a loaded machine takes longer).
shows() { until_deadline 30 shows_now "$1" "$2"; }
shows_now() {
  grab "$1" "$work/shot.png"
  matches "$work/shot.png" "$2"
}
# flying_in GEOMETRY: that part of the screen shows the ship in flight.
flying_in() {
  grab "$1" "$work/flight.png"
  convert "$work/flight.png" -sample 50% "$work/flight-1.png"
  [ -n "$(colour_box "$work/flight-1.png" '#FF00FF')" ]
}
in_full_screen() {
  local n=$1 w=$2 h=$3 t
  local bx=$(((w - 640 * n) / 2)) by=$(((h - 480 * n) / 2))
  for t in $TITLE_PHASES; do
    convert "$work/title-$t.png" -sample $((100 * n))% -bordercolor black \
      -border "${bx}x$by" "$work/title-$t-full$n.png"
  done
}

echo "== the window is the game's own"
play
wid=$(current_window)
[ "$(xprop -id "$wid" WM_NAME)" = 'WM_NAME(STRING) = "Vorago"' ] || fail "$(xprop -id "$wid" WM_NAME)"
[ "$(xprop -id "$wid" WM_CLASS)" = 'WM_CLASS(STRING) = "vorago", "Vorago"' ] \
  || fail "$(xprop -id "$wid" WM_CLASS)"
"$build/tests/window_icon" "$wid" "$work/icon.ppm" || fail "no icon on the window"
[ "$(diff_pixels "$work/icon.ppm" "$src/packaging/icons/vorago-48.png")" = 0 ] \
  || fail "the window's icon is not the game's"
for size in 32 48 64 128; do
  "$build/tests/window_icon" "$wid" "$work/icon-$size.ppm" "$size" || fail "_NET_WM_ICON at $size"
  [ "$(diff_pixels "$work/icon-$size.ppm" "$src/packaging/icons/vorago-$size.png")" = 0 ] \
    || fail "the window's _NET_WM_ICON at $size is not the game's icon"
done
[ "$(xprop -id "$wid" _NET_WM_PID)" = "_NET_WM_PID(CARDINAL) = $game_pid" ] \
  || fail "$(xprop -id "$wid" _NET_WM_PID), the game is $game_pid"
[ "$(xprop -id "$wid" WM_CLIENT_MACHINE)" = "WM_CLIENT_MACHINE(STRING) = \"$(hostname)\"" ] \
  || fail "$(xprop -id "$wid" WM_CLIENT_MACHINE), the machine is $(hostname)"
grep -qx 'StartupWMClass=Vorago' "$src/packaging/vorago.desktop.in" \
  || fail "the desktop entry does not name the window's class"
[ "$(geometry)" = "640x480+0+0" ] || fail "the default window is $(geometry)"
shows 640x480+0+0 "" || fail "the default picture is not the title frame within 30 s"
quit

echo "== --scale 1, 2, 3"
for n in 1 2 3; do
  enlarged "$n"
  play --scale "$n"
  size=$(centred $((640 * n))x$((480 * n)))
  wait_for "--scale $n opening $size (it is $(geometry))" is_geometry "$size"
  shows "$size" "-x$n" || fail "--scale $n is not the title frame enlarged $n times within 30 s"
  quit
done

echo "== --scale 1: paused, then the window resized, shows the paused picture enlarged"
# At 640x480 the library's own window shows the picture; resized, the
# server enlarges it, at once, though no frame comes while paused.
play --scale 1
at=$(centred 640x480)
press Return
wait_for "the ship in flight after ENTER" flying_in "$at"
press p
frozen() {
  grab "$at" "$work/paused-a.png"; sleep 0.3; grab "$at" "$work/paused-b.png"
  [ "$(diff_pixels "$work/paused-a.png" "$work/paused-b.png")" = 0 ]
}
wait_for "the picture to stand still after P" frozen
convert "$work/paused-a.png" -sample 200% "$work/paused-x2.png"
xdotool windowsize "$(current_window)" 1280 960
big=1280x960+${at#*+}
paused_enlarged() {
  grab "$big" "$work/paused-big.png"
  [ "$(diff_pixels "$work/paused-big.png" "$work/paused-x2.png")" = 0 ]
}
wait_for "the paused picture enlarged 2 times in the resized window" paused_enlarged
quit

echo "== --scale 2: F shows the picture at 3 in a 2048x1536 full screen, W the window again"
in_full_screen 3 2048 1536
ASAN_OPTIONS=$with_leak_check play --scale 2
press f
shows 2048x1536+0+0 -full3 || fail "F did not show the picture at 3, centred on black, within 30 s"
press w
wait_for "the 1280x960 window after W" is_geometry "$(centred 1280x960)"
shows "$(centred 1280x960)" -x2 || fail "W did not show the picture at 2 within 30 s"

echo "== --scale 2: flight plays as at 640x480, in 2x2 blocks"
press Return
wait_for "the ship in flight after ENTER" flying_in "$(centred 1280x960)"
convert "$work/flight-1.png" -sample 200% "$work/flight-2.png"
[ "$(diff_pixels "$work/flight.png" "$work/flight-2.png")" = 0 ] \
  || fail "the flight is not drawn in 2x2 blocks"
box=$(colour_box "$work/flight-1.png" '#FF00FF')
[ -n "$box" ] || fail "no ship in flight"
[ "${box%%+*}" = 11x21 ] || fail "the ship is $box in the picture, not 11x21"
top=${box#*+}; top=${top#*+}
[ "$top" -ge 228 ] && [ "$top" -le 232 ] || fail "the ship starts at y=$top, not at the centre"
quit

echo "== --fullscreen"
play --fullscreen
in_full_screen 1 2048 1536
shows 2048x1536+0+0 -full1 || fail "--fullscreen does not show the 640x480 picture centred within 30 s"
! grep -q '^vorago:' "$work/stderr" || fail "unexpected messages: $(cat "$work/stderr")"
press w
wait_for "the 640x480 window after W" is_geometry 640x480+0+0
quit
play --fullscreen --scale 2
shows 2048x1536+0+0 -full3 || fail "--fullscreen --scale 2 does not show the picture at 3 within 30 s"
press w
wait_for "the 1280x960 window after W" is_geometry "$(centred 1280x960)"
quit

echo "== --fullscreen while another client holds the keyboard: the window"
"$build/tests/grab_keyboard" >"$work/grab.out" &
grabber=$!
wait_for "the keyboard grab of another client" grep -q grabbed "$work/grab.out"
play --fullscreen
[ "$(grep -c '^vorago:' "$work/stderr")" = 1 ] && grep -q '^vorago: cannot open full screen' "$work/stderr" \
  || fail "not one line about full screen: $(cat "$work/stderr")"
[ "$(geometry)" = "640x480+0+0" ] || fail "the fall-back window is $(geometry)"
shows 640x480+0+0 "" || fail "no title frame in the fall-back window within 30 s"
kill "$grabber"; wait "$grabber" 2>/dev/null || true; grabber=
quit

echo "== --scale auto on a 1920x1080 desktop"
(VORAGO_E2E_X=1 with_xvfb 1920x1080x24 bash "$0" "$@" auto) >"$work/auto.out" 2>&1 \
  || fail "--scale auto: $(cat "$work/auto.out")"
cat "$work/auto.out"

echo "== F with a scale and without on a 600x400 desktop"
(VORAGO_E2E_X=1 with_xvfb 600x400x24 bash "$0" "$@" small) >"$work/small.out" 2>&1 \
  || fail "a 600x400 desktop: $(cat "$work/small.out")"
echo "PASS"
