#!/usr/bin/env bash
# Plays the real game for a minute or more and keeps the recording, for the
# regression suite of real play (tests/play/, whose README says how to add
# one).  The game runs in a real window on an X server of its own; xdotool
# types the keys, and the virtual SDL pad of tests/tools/virtual_pad.cpp
# stands for a pad.  The player does not look at the screen: it steers by a
# varied pattern of keys (held, tapped, with and without SHIFT), drawn from
# bash's RANDOM seeded by the session's name, and restarts after each crash.
#
# Usage: tools/play_session.sh BUILD_FOLDER STYLE NAME [SECONDS]
#   STYLE   keys | pause | sound | display | pad | rebound | scale | long
#   Writes tests/play/NAME.vrec, NAME.verify (what --verify prints) and
#   NAME.frames (the frames and sound calls the play logged: their count
#   and SHA-256, which a replay through a window must give again).
set -euo pipefail
[ $# -ge 3 ] || { sed -n '10,14p' "$0" | cut -c3- >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
style=$2 name=$3 length=${4:-70}
if [ -z "${VORAGO_E2E_X:-}" ]; then
  . "$here/tests/e2e/lib/xvfb.bash"
  screen=1024x768x24
  case $style in display | scale) screen=1920x1080x24 ;; esac
  VORAGO_E2E_X=1 with_xvfb "$screen" bash "$0" "$@"
  exit
fi
. "$here/tests/e2e/lib/open.bash" "$1" "$here"
e2e_open --game '${helper:-}'
helper=
out=$src/tests/play
mkdir -p "$out"
export XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=dummy
# The same session name plays the same pattern.
RANDOM=$(printf '%s' "$name" | cksum | cut -d' ' -f1)

# A moment of 0.05 to 0.05 * N seconds.
moment() { sleep "$(printf '0.%02d' $(((RANDOM % $1 + 1) * 5)))"; }

# Keys the session steers with, rebound in the settings file for "rebound".
left=Left right=Right up=Up down=Down micro=Shift_L start=Return quit=Escape pause=p
options=()
preload=()
case $style in
  rebound)
    mkdir -p "$XDG_CONFIG_HOME/vorago"
    printf '[keys]\nleft = J\nright = L\nup = I\ndown = K\nmicro = Space\nstart = Tab\nquit = Q\npause = O\n' \
      >"$XDG_CONFIG_HOME/vorago/settings"
    left=j right=l up=i down=k micro=space start=Tab quit=q pause=o ;;
  display) options=(--scale 2) ;;
  scale) options=(--scale fit) ;;
  pad)
    mkfifo "$work/pad"
    exec 7<>"$work/pad"
    preload=(LD_PRELOAD="$build/tests/libvirtual_pad.so" VORAGO_VIRTUAL_PAD="$work/pad") ;;
esac
pad() { printf '%s\n' "$@" >&7; }

# One move of the ship: a key held a moment, or tapped a few times, or held
# with the finer thrust.
steer() {
  local keys=("$left" "$right" "$up" "$down") k
  k=${keys[RANDOM % 4]}
  case $((RANDOM % 6)) in
    0) for _ in 1 2 3; do press "$k"; moment 2; done ;;
    1) hold "$micro"; hold "$k"; moment 6; release "$k"; release "$micro" ;;
    2) hold "$k"; hold "$micro"; moment 3; release "$micro"; moment 2; release "$k" ;;
    *) hold "$k"; moment 3; release "$k" ;;
  esac
}

# One move on the pad: the stick, the d-pad, a shoulder for finer thrust.
AXIS_X=0 AXIS_Y=1 LEFT_SHOULDER=9 DPAD_UP=11 TRIGGER=5
steer_pad() {
  local value=$(((RANDOM % 2) * 65535 - 32768))
  case $((RANDOM % 4)) in
    0) pad "axis $((RANDOM % 2 ? AXIS_X : AXIS_Y)) $value"; moment 6; pad "axis $AXIS_X 0" "axis $AXIS_Y 0" ;;
    1) local b=$((DPAD_UP + RANDOM % 4)); pad "button $b 1"; moment 6; pad "button $b 0" ;;
    2) pad "button $LEFT_SHOULDER 1" "axis $AXIS_X $value"; moment 8
       pad "axis $AXIS_X 0" "button $LEFT_SHOULDER 0" ;;
    3) pad "axis $TRIGGER 32767" "axis $AXIS_Y $value"; moment 6; pad "axis $AXIS_Y 0" "axis $TRIGGER -32768" ;;
  esac
}

# What the style does besides steering, now and then.
extra() {
  case $style in
    pause)
      case $((RANDOM % 3)) in
        0) press "$pause"; moment 10; press "$pause" ;;
        1) press Pause; moment 10; press Pause ;;
        # In flight, the game has the focus first (with no window manager
        # the pointer's place gives it), then another window takes it.
        2) press "$start"; moment 4
           xdotool windowfocus --sync "$(current_window)" 2>/dev/null || true
           "$build/tests/window_manager" focus-away >"$work/focus" &
           helper=$!
           until grep -q focused "$work/focus" 2>/dev/null; do sleep 0.05; done
           moment 10
           xdotool windowfocus --sync "$(current_window)" 2>/dev/null || true
           kill "$helper"; wait "$helper" 2>/dev/null || true; helper=
           press "$pause" ;;
      esac ;;
    sound) press "$(printf 'm\nminus\nequal\nequal\nminus' | sed -n "$((RANDOM % 5 + 1))p")" ;;
    display | scale) press "$(printf 'f\nw' | sed -n "$((RANDOM % 2 + 1))p")" ;;
    pad)
      case $((RANDOM % 3)) in
        0) pad "button 0 1"; moment 4; pad "button 0 0" ;;
        1) pad "button 6 1"; moment 4; pad "button 6 0"; moment 10; pad "button 6 1"; moment 4
           pad "button 6 0" ;;
        2) pad unplug; moment 4; pad plug ;;
      esac ;;
  esac
}

VORAGO_TEST_LOG=$work/live.log start_game "$game_dir" env "${preload[@]}" ./vorago \
  --record "$work/session.vrec" "${options[@]}"
sleep 1
end=$((SECONDS + length))
while [ "$SECONDS" -lt "$end" ]; do
  case $((RANDOM % 10)) in
    # ENTER (or the pad's south button) starts a descent from the title
    # and the wreck screens; in flight it does nothing.
    0 | 1)
      if [ "$style" = pad ] && ((RANDOM % 2)); then
        pad "button 0 1"; moment 3; pad "button 0 0"
      else
        press "$start"
      fi ;;
    2) extra ;;
    *)
      # The long style steers gently, in short touches, for long descents.
      if [ "$style" = long ]; then
        k=$([ $((RANDOM % 2)) = 0 ] && echo "$left" || echo "$right")
        hold "$micro"; hold "$k"; moment 2; release "$k"; release "$micro"
        ((RANDOM % 3)) || { hold "$up"; moment 1; release "$up"; }
      elif [ "$style" = pad ] && ((RANDOM % 3)); then
        steer_pad
      else
        steer
      fi ;;
  esac
  moment 4
done
hold "$quit"; sleep 0.3; release "$quit"
wait_exit 30
[ "$game_status" = 0 ] || fail "the game ended with status $game_status: $(cat "$work/stderr")"
(cd "$game_dir" && ./vorago --verify "$work/session.vrec") >"$work/verify" \
  || fail "the recording does not verify"
cp "$work/session.vrec" "$out/$name.vrec"
cp "$work/verify" "$out/$name.verify"
echo "$(wc -l <"$work/live.log") $(sha256sum "$work/live.log" | cut -d' ' -f1)" >"$out/$name.frames"
echo "$name: $(stat -c %s "$out/$name.vrec") bytes, $(grep -c '^descent' "$out/$name.verify") descents"
