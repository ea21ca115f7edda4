#!/usr/bin/env bash
# Where the real game's sound goes when the desktop's sound server cannot
# be reached (SDL given an output that does not exist):
#  - the library's own drivers are tried as before: its ALSA driver, on
#    ALSA's null device, plays, and the game says nothing;
#  - with no ALSA device either (an empty ALSA configuration), the game
#    plays in silence with one line of its own, and the sound libraries
#    print nothing (ALSA alone used to print eight lines here).
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
e2e_open --outside --x --game

# play LABEL ENV...: the game started with ENV, a flight flown, ESC; it
# ends with status 0.
play() {
  local label=$1
  shift
  launch "$@"
  fly "$label"
  xdotool keydown --window "$game_window" Escape 2>/dev/null || true
  sleep 0.2
  xdotool keyup --window "$game_window" Escape 2>/dev/null || true
  wait_exit 10
  [ "$game_status" = 0 ] || fail "$label: exit status $game_status: $(cat "$work/stderr")"
  check_sanitizers "$work/stderr"
}

echo "== no sound server: the library's ALSA driver plays"
mkdir -p "$work/home"
printf '[sound]\nalsa_device = null\nalsa_mixer_device = null\n' >"$work/home/.allegrorc"
play alsa HOME="$work/home" SDL_AUDIODRIVER=no-such-output
[ -z "$(game_lines)" ] || fail "the game spoke with ALSA playing: $(cat "$work/stderr")"
! grep -q 'ALSA lib' "$work/stderr" || fail "ALSA spoke: $(cat "$work/stderr")"

echo "== no sound at all: one line"
: >"$work/empty.conf"
play silent SDL_AUDIODRIVER=no-such-output ALSA_CONFIG_PATH="$work/empty.conf"
[ "$(game_lines)" = "vorago: no sound output could be opened; playing in silence" ] \
  || fail "not the one line about the silence: $(cat "$work/stderr")"
! grep -q -E 'ALSA lib|SDL' "$work/stderr" || fail "a sound library spoke: $(cat "$work/stderr")"
echo "PASS"
