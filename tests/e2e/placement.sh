#!/usr/bin/env bash
# Where a scaled window opens, on one X server of three RandR monitors of
# different sizes side by side (1366x768, 1920x1080, 3840x2160): under
# openbox, placing new windows on the pointer's monitor, --scale fit, auto
# and 6 open on the monitor openbox puts the window on, wholly inside its
# work area, frame and all, and centred there within a few pixels; --scale
# 6 too large for a monitor is brought down to the largest whole scale
# that fits, with one line saying so.  With the work area taken away (as
# weston's XWayland and wlroots publish none), the window keeps room for
# the frame and for panels above and below.  With no window manager, the
# window opens centred on the pointer's monitor.  Monitors changed under
# a running game (xrandr --setmonitor, --delmonitor) are followed, with
# openbox and without: a window lies wholly on a monitor again, at the
# whole scale that fits it, and full screen covers its monitor again.
# ctest cost: 40
# ctest: not in the sanitizer build
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
xvfb_pid=
e2e_open --outside --wait '${wm_pid:-}' '$xvfb_pid'
start_xvfb 7126x2160x24
install_game
xrandr --setmonitor small 1366/361x768/203+0+0 screen >/dev/null
xrandr --setmonitor hd 1920/508x1080/286+1366+0 none >/dev/null
xrandr --setmonitor uhd 3840/1016x2160/572+3286+0 none >/dev/null
monitors=(small:1366x768+0+0 hd:1920x1080+1366+0 uhd:3840x2160+3286+0)
# Openbox reads its settings from here: new windows go to the pointer's
# monitor.  The game finds no settings of its own there.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/openbox"
sed 's|<monitor>Primary</monitor>|<monitor>Mouse</monitor>|' /etc/xdg/openbox/rc.xml \
  >"$XDG_CONFIG_HOME/openbox/rc.xml"

# frame: the game's window with its frame, "X Y W H", then its inside's
# width and height.
frame() {
  local info x y w h l=0 r=0 t=0 b=0 ext
  info=$(xwininfo -id "$game_window" 2>/dev/null) || return 1
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  ext=$(xprop -id "$game_window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
  [ -z "$ext" ] || read -r l r t b <<<"$ext"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b)) $w $h"
}
# placed SCALE WxH+X+Y [ROOM]: the window with its frame lies wholly in
# that area, ROOM pixels clear of its top and bottom, centred in what is
# left within 3 pixels, and is as large as SCALE makes it there: fit one
# side (nearly) filling it, a whole scale the largest that fits, 6 at most.
placed() {
  local scale=$1 area=$2 room=${3:-0} fx fy fw fh w h
  read -r fx fy fw fh w h <<<"$(frame)" || return 1
  local aw=${area%%x*} rest=${area#*x}
  local ah=${rest%%+*} ax=${rest#*+}; ax=${ax%+*}; local ay=${area##*+}
  ay=$((ay + room)); ah=$((ah - 2 * room))
  local dx=$(( (fx - ax) - (ax + aw - fx - fw) )) dy=$(( (fy - ay) - (ay + ah - fy - fh) ))
  placed_at="${w}x$h inside ${fw}x$fh+$fx+$fy"
  ((fx >= ax && fy >= ay && fx + fw <= ax + aw && fy + fh <= ay + ah)) || return 1
  ((dx >= -6 && dx <= 6 && dy >= -6 && dy <= 6)) || return 1
  ((w * 3 == h * 4)) || return 1
  if [ "$scale" = fit ]; then
    ((fw >= aw - 8 || fh >= ah - 8))
  else
    local n=$((w / 640)) top=6
    [ "$scale" = auto ] || top=$scale
    ((w == 640 * n && (n == top || 640 * (n + 1) + fw - w > aw || 480 * (n + 1) + fh - h > ah)))
  fi
}
# replace_monitor OLD NEW GEOMETRY: monitor OLD changes size, as NEW.  The
# server replaces no monitor in place: NEW is added first, then OLD goes,
# so that no moment passes with neither.
replace_monitor() {
  xrandr --setmonitor "$2" "$3" none >/dev/null
  xrandr --delmonitor "$1" >/dev/null
}
# The monitors as they are now, WxH+X+Y each.
monitors_now() { xrandr --listmonitors | sed -n 's|^ *[0-9]*: [^ ]* \([0-9]*\)/[0-9]*x\([0-9]*\)/[0-9]*\(+[0-9]*+[0-9]*\).*|\1x\2\3|p'; }
# placed_on_any SCALE: placed so on one of the monitors there are now.
placed_on_any() { local m; for m in $(monitors_now); do placed "$1" "$m" && return 0; done; return 1; }
# covers_any: the window covers one of the monitors exactly.
covers_any() { local m; for m in $(monitors_now); do covers "$m" && return 0; done; return 1; }
# opens SCALE WxH+X+Y [ROOM]: the game with --scale SCALE opens placed so,
# and ends with ESC; --scale 6, too large for each monitor here, says in
# one line to what it was brought down.
opens() {
  game_options=(--scale "$1"); game_size=""
  launch
  local i
  for ((i = 0; i < 120; i++)); do
    placed "$1" "$2" "${3:-}" && break
    sleep 0.25
  done
  ((i < 120)) || fail "waited 30 s for --scale $1 placed in $2${3:+ less $3 above and below}: it is ${placed_at:-nowhere}$(window_report)"
  echo "--scale $1: $placed_at in $2"
  local lines
  if [ "$1" = 6 ]; then
    # (On a monitor where it comes to 640x480, the library's window may
    # look placed before the game has placed it: the line tells.)
    local n=$(( ${placed_at%%x*} / 640 ))
    wait_for "the line saying --scale 6 was brought down" grep -q '^vorago' "$work/stderr"
    lines=$(grep '^vorago' "$work/stderr")
    [ "$lines" = "vorago: --scale 6 does not fit the work area of the ${2%%+*} monitor; playing at --scale $n" ] \
      || fail "--scale 6 on ${2%%+*}, opened at $n: the game said: $lines"
  else
    lines=$(grep '^vorago' "$work/stderr" || true)
    [ -z "$lines" ] || fail "--scale $1: the game said: $lines"
  fi
  key_to_game Escape
  wait_exit 30
  [ "$game_status" = 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
}

echo "== openbox, each monitor"
window_manager_up
for m in "${monitors[@]}"; do
  area=${m#*:}
  x=${area#*+}; x=${x%+*}
  xdotool mousemove $((x + 100)) 100
  for scale in fit auto 6; do opens "$scale" "$area"; done
done

echo "== openbox publishing no work area: room for the frame and panels"
xprop -root -remove _NET_WORKAREA
xdotool mousemove 1500 100
for scale in fit auto; do opens "$scale" "1920x1080+1366+0" 32; done

# covers WxH+X+Y: the window (full screen, no frame) covers exactly that.
covers() { local f; f=$(frame) || return 1; read -r fx fy fw fh _ <<<"$f"; placed_at="${fw}x$fh+$fx+$fy"; [ "$placed_at" = "$1" ]; }
# until_placed WHAT COMMAND...: waits for COMMAND, naming WHAT and where
# the window is when it gives up.
until_placed() {
  local what=$1 i
  shift
  for ((i = 0; i < 120; i++)); do
    "$@" && return 0
    sleep 0.25
  done
  fail "waited 30 s for $what: the window is ${placed_at:-nowhere}$(window_report)"
}

echo "== openbox: monitors that change under a running game"
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA 0,0,7126,2160
xdotool mousemove 4000 1000
game_options=(--scale 3); game_size=""
launch
until_placed "--scale 3 placed on uhd" placed 3 3840x2160+3286+0
key_to_game f
until_placed "full screen over uhd" covers 3840x2160+3286+0
replace_monitor uhd uhd2 1920/508x1080/286+3286+0
until_placed "full screen over uhd shrunk to 1920x1080" covers 1920x1080+3286+0
key_to_game w
until_placed "the window back from full screen, on uhd" placed_on_any 3
xrandr --delmonitor uhd2 >/dev/null
until_placed "the window wholly on a monitor, at the whole scale that fits it, uhd gone" placed_on_any 3
key_to_game Escape
wait_exit 30
[ "$game_status" = 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
xrandr --setmonitor uhd 3840/1016x2160/572+3286+0 none >/dev/null

echo "== no window manager: the pointer's monitor, and monitors that change"
window_manager_down
xdotool mousemove 4000 1000
game_options=(--scale fit); game_size=""
launch
until_placed "--scale fit placed on uhd" placed fit 3840x2160+3286+0
replace_monitor uhd uhd2 1920/508x1080/286+3286+0
until_placed "--scale fit placed on uhd shrunk to 1920x1080" placed fit 1920x1080+3286+0
key_to_game f
until_placed "full screen over uhd" covers 1920x1080+3286+0
replace_monitor uhd2 uhd 3840/1016x2160/572+3286+0
until_placed "full screen over uhd grown again" covers 3840x2160+3286+0
key_to_game w
until_placed "the window back from full screen" placed fit 1920x1080+3286+0
xrandr --delmonitor uhd >/dev/null
until_placed "the window on the first monitor, uhd gone" placed fit 1366x768+0+0
key_to_game Escape
wait_exit 30
[ "$game_status" = 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
echo "PASS"
