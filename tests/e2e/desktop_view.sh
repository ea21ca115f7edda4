#!/usr/bin/env bash
# The scaled picture on a desktop, each part on an Xvfb of its own:
#   wm:       under openbox on 2048x1536: the scaled window resized and
#             maximized shows the largest whole scale centred on black;
#             --scale fit fills the largest 4:3 area of the work area;
#             F asks openbox for full screen (_NET_WM_STATE_FULLSCREEN, no
#             keyboard grab: another client can take it), a window that
#             opens gets the focus and pauses the flight, Alt+Tab goes
#             between the two, and W returns
#             to the window's former size and place; the keys reach the
#             game typed over the picture;
#   scale4:   --scale 4 on 2560x1920 shows the title enlarged 4 times,
#             pixel for pixel;
#   monitors: on 2560x1600 made of two RandR monitors of 1280x1600, with
#             no window manager: --scale auto fits the pointer's monitor,
#             centred on it, and
#             F places the window over the monitor it is on;
#   norender: an Xvfb without RENDER: one line says so, and the picture
#             is still enlarged pixel for pixel, in a resized window too;
#   expose:   covered and uncovered, the picture comes back on the title,
#             in flight and paused; with no window manager, a key typed
#             with the pointer over the picture reaches the game;
#   wmgone:   openbox ended leaves its _NET_SUPPORTING_WM_CHECK on the
#             root: ended (TERM) before F, F places the window over the
#             monitor itself and W brings it back; killed (KILL) while
#             the game is full screen, W brings the window back, no longer
#             marked full screen.
# ctest parts: 6
# ctest cost: 40
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
e2e_open --outside

# part:screen size; each part runs this script again, on its own server
# (ctest runs them side by side, one a test).
parts=(wm:2048x1536 scale4:2560x1920 monitors:2560x1600 norender:2048x1536 expose:1920x1080
       wmgone:1920x1080)
part=${3:-}
if [ -z "$part" ]; then
  for ((k = 0; k < ${#parts[@]}; k++)); do
    in_part "$k" || continue
    echo "== ${parts[k]%%:*}"
    bash "$0" "$1" "$2" "${parts[k]}" || fail "part ${parts[k]%%:*}"
  done
  echo "PASS"
  exit 0
fi
size=${part#*:}; part=${part%%:*}
extra=()
[ "$part" = norender ] && extra=(-extension RENDER)

work=$(mktemp -d)
helpers=()
xvfb_pid=
at_exit 'kill_children 9 ${game_pid:-} ${helpers[*]:-} ${wm_pid:-} $xvfb_pid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"'
start_xvfb "${size}x24" "${extra[@]}"
install_game
render_titles

# The top-level window's place and size on the screen, WxH+X+Y.
placed() {
  local info; info=$(xwininfo -id "$game_window")
  local x y w h
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  echo "${w}x$h+$x+$y"
}
# expected NAME N WxH: the title frames at N, centred on black in WxH.
expected() {
  local t
  for t in $TITLE_PHASES; do
    convert "$work/title-$t.png" -sample $((100 * $2))% -background black -gravity center \
      -extent "$3" "$work/title-$t-$1.png"
  done
}
# shows NAME: the window comes to show one title frame of form NAME
# within 30 s.
shows() { until_deadline 30 shows_now "$1"; }
shows_now() {
  local t
  import -window root -crop "$(placed)" +repage "$work/shot.png"
  for t in $TITLE_PHASES; do
    [ "$(diff_pixels "$work/shot.png" "$work/title-$t-$1.png")" = 0 ] && return 0
  done
  return 1
}
# until_placed WxH[+X+Y]: waits (30 s) for the window to be placed so.
until_placed() {
  until_deadline 30 placed_so "$1" || fail "waited 30 s for the window to be $1: it is $(placed)"
}
placed_so() { [[ "$(placed)" == $1* ]]; }
# press_until KEY WxH+X+Y: KEY until the window is placed so; the game
# reads its keys' state, and a tap can fall between two reads on a busy
# machine, so it is tapped again (F and W change nothing when repeated).
press_until() {
  local tries
  for ((tries = 0; tries < 4; tries++)); do
    key_to_game "$1"
    until_deadline 5 placed_so "$2" && return 0
  done
  fail "after $1, typed 4 times each followed by a 5 s wait, the window is $(placed), not $2"
}
# With the focus on the game, xdotool types through XTEST, and its release
# of ESC can fail on the window the press just closed: the server would
# then hold ESC down, and the next game, reading it at start, would quit.
end_game() {
  key_to_game Escape
  wait_exit 10
  xdotool keyup Escape 2>/dev/null || true
  [ "$game_status" = 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
}

case $part in
wm)
  window_manager_up
  game_options=(--scale 2); game_size=1280x960
  launch
  expected x2 2 1280x960
  shows x2 || fail "--scale 2: not the title at 2"

  echo "-- resized: the largest whole scale, centred"
  xdotool windowsize "$game_window" 1500 1100
  until_placed 1500x1100
  expected r1500 2 1500x1100
  shows r1500 || fail "resized to 1500x1100: not the title at 2, centred"
  xdotool windowsize "$game_window" 1000 700
  until_placed 1000x700
  expected r1000 1 1000x700
  shows r1000 || fail "resized to 1000x700: not the title at 1, centred"

  echo "-- F: the window manager's full screen, no grab"
  xdotool windowsize "$game_window" 1280 960
  until_placed 1280x960
  xdotool windowmove "$game_window" 100 50
  sleep 0.3
  before=$(placed)
  echo "the window at $before"
  press_until f 2048x1536+0+0
  xprop -id "$game_window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || fail "no _NET_WM_STATE_FULLSCREEN"
  expected full 3 2048x1536
  shows full || fail "full screen: not the title at 3, centred"
  "$build/tests/grab_keyboard" >"$work/grab.out" &
  grabber=$!
  wait_for "another client to grab the keyboard in full screen" grep -q grabbed "$work/grab.out"
  kill "$grabber"; wait "$grabber" 2>/dev/null || true

  echo "-- W: the window at its former size and place"
  press_until w "$before"
  ! xprop -id "$game_window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || fail "still full screen"
  shows x2 || fail "W: not the title at 2"

  echo "-- keys typed over the picture reach the game"
  xdotool windowactivate --sync "$game_window" 2>/dev/null || true
  xdotool mousemove 700 500
  # typed KEY: pressed and held 0.2 s on the real keyboard (XTEST), long
  # enough for the game's reads of the keys on a busy machine.
  typed() { xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"; }
  typed_caption() {
    import -window root -crop "$before" +repage "$work/typed-2.png"
    convert "$work/typed-2.png" -sample 640x480 "$work/typed.png"
    convert "$work/typed.png" -crop 200x8+220+28 +repage "$work/typed-caption.png"
    colour_box "$work/typed-caption.png" white
  }
  typed_flight() { [ -z "$(typed_caption)" ] && [ -n "$(colour_box "$work/typed.png" '#FF00FF')" ]; }
  typed Return
  wait_for "ENTER typed over the picture to start a flight" typed_flight
  typed p
  typed_paused() { [ -n "$(typed_caption)" ]; }
  wait_for "P typed over the picture to pause the flight" typed_paused
  key_to_game p

  echo "-- maximized"
  "$build/tests/window_manager" maximize "$game_window"
  maximized() { xprop -id "$game_window" _NET_WM_STATE | grep -q MAXIMIZED_VERT; }
  wait_for "the window to be maximized" maximized
  xprop -id "$game_window" _NET_WM_STATE | grep -q MAXIMIZED_HORZ || fail "not maximized"
  size=$(placed); size=${size%%+*}
  n=$(( ${size%x*} / 640 < ${size#*x} / 480 ? ${size%x*} / 640 : ${size#*x} / 480 ))
  echo "maximized to $size: scale $n"
  [ "$n" -ge 2 ] || fail "maximized to only $size"
  import -window root -crop "$(placed)" +repage "$work/max.png"
  pw=$((640 * n)); ph=$((480 * n))
  convert "$work/max.png" -crop "${pw}x$ph+$(( (${size%x*} - pw) / 2 ))+$(( (${size#*x} - ph) / 2 ))" +repage "$work/max-pic.png"
  convert "$work/max-pic.png" -sample 640x480 -sample "${pw}x$ph" "$work/max-blocks.png"
  [ "$(diff_pixels "$work/max-pic.png" "$work/max-blocks.png")" = 0 ] || fail "maximized: the flight is not in $n x $n blocks"
  [ -n "$(colour_box "$work/max-pic.png" '#FF00FF')" ] || fail "maximized: no ship in the centred picture"
  end_game
  ! grep -q '^vorago:' "$work/stderr" || fail "unexpected lines: $(game_lines)"

  echo "-- --fullscreen: a window that opens in flight takes the focus and pauses"
  game_options=(--scale 2 --fullscreen); game_size=2048x1536
  picture_at=1920x1440+64+48
  launch
  fly full-flight
  "$build/tests/window_manager" focus-away >"$work/focus.out" &
  helpers+=($!)
  wait_for "the focus moved to another window" grep -qs focused "$work/focus.out"
  echo "-- Alt+Tab goes between the full-screen game and the other window"
  active() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'; }
  active_is() { [ "$(( $(active) ))" = "$(( $1 ))" ]; }
  until_active() { until_deadline 30 active_is "$1"; }
  # Openbox marks the window it focused after the focus has moved: the
  # mark is awaited (under a sanitizer build beside stress-ng, read at
  # once, it still named the game).
  active_other() { ! active_is "$game_window"; }
  until_deadline 30 active_other || fail "the other window did not become active: active $(active)"
  other=$(active)
  xdotool key --delay 100 alt+Tab
  until_active "$game_window" || fail "Alt+Tab did not bring the game back: active $(active)"
  xdotool key --delay 100 alt+Tab
  until_active "$other" || fail "Alt+Tab did not leave the full-screen game: active $(active)"
  kill "${helpers[-1]}"; wait "${helpers[-1]}" 2>/dev/null || true
  wait_for "the focus loss to pause the flight" caption_shown paused
  end_game

  echo "-- --scale fit: the largest 4:3 area of the work area less the frame"
  area=$(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
  read -r ax ay aw ah _ <<<"$area"
  game_options=(--scale fit); game_size=""
  launch
  # The largest 4:3 inside whose frame (as openbox gives it) fits.
  fit_placed() {
    local ext l r t b size w h fw
    ext=$(xprop -id "$game_window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
    read -r l r t b <<<"$ext" || return 1
    fw=$(( (aw - l - r) < (ah - t - b) * 4 / 3 ? (aw - l - r) : (ah - t - b) * 4 / 3 ))
    fw=$((fw / 4 * 4))
    size=$(placed); size=${size%%+*}
    [ "$size" = "${fw}x$((fw / 4 * 3))" ]
  }
  wait_for "--scale fit: the largest 4:3 window whose frame fits the work area (it is $(placed))" fit_placed
  echo "work area ${aw}x$ah: --scale fit opened $(placed)"
  end_game
  ;;

scale4)
  game_options=(--scale 4); game_size=2560x1920
  launch
  expected x4 4 2560x1920
  shows x4 || fail "--scale 4: not the title at 4"
  end_game
  ;;

monitors)
  xrandr --setmonitor left 1280/338x1600/423+0+0 screen >/dev/null
  xrandr --setmonitor right 1280/338x1600/423+1280+0 none >/dev/null
  # With no window manager, the window opens on the pointer's monitor.
  xdotool mousemove 300 300
  game_options=(--scale auto); game_size=1280x960
  launch
  until_placed 1280x960+0+320
  echo "-- F on the left monitor"
  press_until f 1280x1600+0+0
  expected left 2 1280x1600
  shows left || fail "full screen on the left monitor: not the title at 2, centred"
  press_until w 1280x960+0+320
  echo "-- F on the right monitor"
  xdotool windowmove "$game_window" 1400 100
  until_placed 1280x960+1400+100
  press_until f 1280x1600+1280+0
  shows left || fail "full screen on the right monitor: not the title at 2, centred"
  press_until w 1280x960+1400+100
  end_game
  ;;

norender)
  display_mode scale2
  launch
  [ "$(game_lines)" = "vorago: the display has no RENDER extension; the game enlarges the picture itself" ] \
    || fail "not one line about RENDER: $(cat "$work/stderr")"
  for n in 2; do expected x$n $n $((640 * n))x$((480 * n)); done
  shows x2 || fail "without RENDER: not the title at 2"
  xdotool windowmove "$game_window" 0 0
  until_placed 1280x960+0+0
  xdotool windowsize "$game_window" 2000 1500
  until_placed 2000x1500
  expected r2000 3 2000x1500
  shows r2000 || fail "without RENDER, resized: not the title at 3, centred"
  end_game
  ;;

expose)
  display_mode scale2
  # cover_and_back NAME: covers most of the window, then uncovers it; the
  # picture must come back as it was (frozen screens) or a frame of the
  # game (moving ones, checked by the caller).
  cover_and_back() {
    local wx=${at#*+}; wx=${wx%+*}; local wy=${at##*+}
    # A file of each cover's own: a "covering" left by the one before
    # would have the cover killed before it runs, where bash, not yet the
    # tool, can swallow the signal (seen once beside stress-ng: the test
    # then waited on a cover that stayed).
    "$build/tests/window_manager" cover $((wx + 100)) $((wy + 100)) 1000 700 >"$work/cover-$1.out" &
    local cover=$!
    wait_for "$1: the window covered" grep -q covering "$work/cover-$1.out"
    kill "$cover"; wait "$cover" 2>/dev/null || true
  }
  # ship_in NAME: the picture shows the ship; uncovered: none of the
  # covering window's colour is left on it; paused_back: it is as before
  # the cover.
  ship_in() {
    import -window root -crop "$at" +repage "$work/$1.png"
    [ -n "$(colour_box "$work/$1.png" '#FF00FF')" ]
  }
  uncovered() {
    import -window root -crop "$at" +repage "$work/flight.png"
    convert "$work/flight.png" -crop 1000x700+100+100 +repage "$work/covered.png"
    [ -z "$(colour_box "$work/covered.png" '#123456')" ]
  }
  paused_back() {
    import -window root -crop "$at" +repage "$work/paused-after.png"
    [ "$(diff_pixels "$work/paused-before.png" "$work/paused-after.png")" = 0 ]
  }
  launch
  at=$(centred 1280x960)
  expected x2 2 1280x960
  echo "-- title"
  cover_and_back title
  shows x2 || fail "the title did not come back after covering"
  echo "-- paused, in a flight started by ENTER typed with the pointer over the picture (no window manager)"
  xdotool mousemove 1000 700
  xdotool key --delay 100 Return
  wait_for "ENTER typed over the picture to start a flight" ship_in typed
  # Paused at once: an unsteered ship meets a wall within seconds, and a
  # loaded machine's screenshots take that long.
  key_to_game p
  wait_for "the paused caption" caption_shown paused
  ship_in paused-ship || fail "the flight had ended before P paused it"
  import -window root -crop "$at" +repage "$work/paused-before.png"
  cover_and_back paused
  wait_for "the paused picture to come back after covering" paused_back
  echo "-- moving again"
  key_to_game p
  cover_and_back flight
  wait_for "the moving picture to come back after covering" uncovered
  [ "$(diff_pixels "$work/paused-before.png" "$work/flight.png")" != 0 ] \
    || fail "the picture stayed as paused after P was typed again"
  end_game
  ;;

wmgone)
  # The window manager is gone, its mark left on the root.
  manager_gone() {
    local sig=$1
    kill -"$sig" "$wm_pid"
    wait "$wm_pid" 2>/dev/null || true
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' \
      || echo "note: openbox took its _NET_SUPPORTING_WM_CHECK away this time"
  }
  expected x2 2 1280x960
  expected full 2 1920x1080
  window_manager_up
  game_options=(--scale 2); game_size=1280x960
  launch
  echo "-- openbox ended (TERM), then F and W"
  manager_gone TERM
  xdotool windowmove "$game_window" 100 50
  until_placed 1280x960+100+50
  press_until f 1920x1080+0+0
  shows full || fail "F with openbox gone: not the title at 2, centred"
  press_until w 1280x960+100+50
  shows x2 || fail "W with openbox gone: not the title at 2"

  echo "-- openbox killed (KILL) while the game is full screen, then W"
  window_manager_down
  window_manager_up
  until_placed 1280x960
  before=$(placed)
  press_until f 1920x1080+0+0
  xprop -id "$game_window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || fail "no _NET_WM_STATE_FULLSCREEN"
  manager_gone KILL
  press_until w "$before"
  ! xprop -id "$game_window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN \
    || fail "W with openbox gone: still marked full screen"
  shows x2 || fail "W with openbox gone: not the title at 2"
  end_game
  ! grep -q '^vorago:' "$work/stderr" || fail "unexpected lines: $(game_lines)"
  ;;
esac
