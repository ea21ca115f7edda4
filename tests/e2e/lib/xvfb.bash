# An X server of a test's own (sourced by xgame.bash, package.sh and tests/on_xvfb.sh).

# start_xvfb [WxHxD [ARGS...]]: an X server of the script's own, at 1024x768
# unless given; sets DISPLAY and xvfb_pid.  The server chooses a display
# number nobody holds and names it on fd 3 once it accepts clients, so
# scripts run side by side never race for one; -noreset keeps it from
# resetting each time its last client leaves (a client connecting just
# then is refused).
start_xvfb() {
  local size=${1:-1024x768x24} named i n
  shift || true
  named=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset "$@" 3>"$named" 2>/dev/null &
  xvfb_pid=$!
  for ((i = 0; i < 600; i++)); do
    [ -s "$named" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  n=$(tr -dc 0-9 <"$named"); rm -f "$named"
  if [ -z "$n" ]; then
    kill -9 "$xvfb_pid" 2>/dev/null || true
    echo "FAIL: Xvfb named no display within 30 s" >&2
    exit 1
  fi
  export DISPLAY=":$n"
}

# with_xvfb WxHxD COMMAND...: runs COMMAND on an X server of its own,
# ended with it; returns COMMAND's status.
with_xvfb() {
  local size=$1 status=0
  shift
  start_xvfb "$size"
  trap 'kill -9 $xvfb_pid 2>/dev/null || true' EXIT
  "$@" || status=$?
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  trap - EXIT
  return "$status"
}

# ensure_xvfb ARGS...: re-runs the calling script on an X server of its own
# unless it already is on one; the screen is $xvfb_screen when the script
# sets it.
ensure_xvfb() {
  if [ -z "${VORAGO_E2E_X:-}" ]; then
    local status=0
    VORAGO_E2E_X=1 with_xvfb "${xvfb_screen:-1024x768x24}" bash "$0" "$@" \
      || status=$?
    exit "$status"
  fi
}
