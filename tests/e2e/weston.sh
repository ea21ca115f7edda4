#!/usr/bin/env bash
# The scaled window under a Wayland compositor's X server: weston,
# headless, with XWayland, publishes no work area and places X windows
# itself (where it likes: the program's place is not asked of it).  On a
# 1920x1080 output and a 1366x768 one, --scale fit and auto open a window
# sized for the output less room for the compositor's title bar and for
# panels above and below (fit: 1268x951 and 852x639, the largest 4:3
# inside; auto: 1280x960 would reach the output's edges, so 640x480 on
# both), not as tall as the output, and the game says nothing.
# ctest cost: 20
# ctest: not in the sanitizer build
set -euo pipefail
# Weston's X server listens on an abstract socket as well as its path, and
# its clients try the abstract one first.  Abstract sockets belong to the
# network namespace, not to the file system: in the fresh-machine check's
# chroot, whose /tmp is its own while the network is the host's, the game
# started for weston opened on another test's X server, twice in two runs.
# In a network namespace of their own, weston's clients reach weston alone.
if [ -z "${VORAGO_WESTON_NET:-}" ]; then
  user=()
  [ "$(id -u)" -eq 0 ] || user=(--user --map-root-user)
  VORAGO_WESTON_NET=1 exec unshare "${user[@]}" --net "$BASH" "$0" "$@"
fi
. "$(dirname "$0")/lib/open.bash" "$@"
weston_pid=
e2e_open --wait --game '${weston_pid:-}'
mkdir "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

# weston_up WxH: a headless weston of one output that size; DISPLAY is its
# XWayland, which it starts when the first X client connects.
weston_up() {
  # The log is there before weston is, so the first look at it finds a file.
  : >"$work/weston.log"
  weston --backend=headless-backend.so --xwayland --width="${1%x*}" --height="${1#*x}" \
    --socket=vorago-test --idle-time=0 >"$work/weston.log" 2>&1 &
  weston_pid=$!
  local i n=
  for ((i = 0; i < 300; i++)); do
    n=$(sed -n 's/.*xserver listening on display :\([0-9]*\).*/\1/p' "$work/weston.log")
    [ -n "$n" ] && break
    kill -0 "$weston_pid" 2>/dev/null || fail "weston ended at start: $(cat "$work/weston.log")"
    sleep 0.1
  done
  [ -n "$n" ] || fail "weston named no X display within 30 s: $(cat "$work/weston.log")"
  export DISPLAY=:$n
  wait_for "XWayland on $DISPLAY" xdpyinfo
}
weston_down() {
  kill "$weston_pid" 2>/dev/null || true
  wait "$weston_pid" 2>/dev/null || true
  weston_pid=
}
xdpyinfo() { command xdpyinfo >/dev/null 2>&1; }

# sized WxH: the window is that size.
sized() {
  local info w h
  info=$(xwininfo -id "$game_window" 2>/dev/null) || return 1
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  seen="${w}x$h"
  [ "$seen" = "$1" ]
}

# output | --scale | the window's size
while IFS='|' read -r output scale size; do
  output=${output// /} scale=${scale// /} size=${size// /}
  [ "$output" = "${current:-}" ] || { [ -z "${current:-}" ] || weston_down; weston_up "$output"; current=$output; }
  start_game "$work/game" ./vorago --scale "$scale"
  seen=
  for ((i = 0; i < 120; i++)); do
    sized "$size" && break
    sleep 0.25
  done
  ((i < 120)) || fail "waited 30 s for --scale $scale on $output to open $size: it is ${seen:-not seen}"
  echo "--scale $scale on $output: $seen"
  press Escape
  wait_exit 30
  [ "$game_status" = 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
  ! grep -q '^vorago' "$work/stderr" || fail "the game said: $(grep '^vorago' "$work/stderr")"
done <<'EOT'
1920x1080 | fit  | 1268x951
1920x1080 | auto | 640x480
1366x768  | fit  | 852x639
1366x768  | auto | 640x480
EOT
echo "PASS"
