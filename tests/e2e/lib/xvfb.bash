# An X server of a test's own, and the waits and the clean-up every test
# script shares (sourced by xgame.bash, package.sh and tests/on_xvfb.sh).

# at_exit COMMANDS: COMMANDS run when the script exits, in the script's own
# shell only.  Bash also runs the EXIT trap in a child that a signal ends
# between its fork and its exec (a background job killed at once: 496
# times in 500 tries here): there a script's clean-up would kill its X
# server and remove its work folder while the script itself runs on.
at_exit() { trap 'if [ "$BASHPID" = "$$" ]; then '"$1"$'\n''fi' EXIT; }

# until_deadline SECONDS COMMAND...: runs COMMAND until it succeeds, for
# up to SECONDS by the clock (a loaded machine makes each try slow); fails
# (returns 1) when the time is up.  COMMAND runs in this shell: a fail of
# its own ends the script.
until_deadline() {
  local until=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < until)) || return 1
    sleep 0.1
  done
}

# process_ended PID: the process has ended.
process_ended() { ! kill -0 "$1" 2>/dev/null; }

# start_xvfb [WxHxD [ARGS...]]: an X server of the script's own, at 1024x768
# unless given; sets DISPLAY and xvfb_pid.  The server chooses a display
# number nobody holds and names it on fd 3 once it accepts clients, so
# scripts run side by side never race for one; -noreset keeps it from
# resetting each time its last client leaves (a client connecting just
# then is refused).
# Its messages go to $xvfb_log, in $work when the script has one (a fatal
# error and its backtrace are told there, not by the kernel).
start_xvfb() {
  local size=${1:-1024x768x24} named n
  shift || true
  named=$(mktemp)
  if [ -n "${work:-}" ]; then xvfb_log=$work/xvfb.log; else xvfb_log=$(mktemp); fi
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset "$@" 3>"$named" 2>"$xvfb_log" &
  xvfb_pid=$!
  local until=$((SECONDS + 30))
  while [ ! -s "$named" ] && ((SECONDS < until)); do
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
  # For a script run on it by with_xvfb, to tell when it has gone.
  export VORAGO_XVFB_PID=$xvfb_pid VORAGO_XVFB_LOG=$xvfb_log
}

# xvfb_runs: the script's X server still runs.
xvfb_runs() { local pid=${VORAGO_XVFB_PID:-}; [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; }

# xvfb_report: when the script's X server has ended, says so with the end
# of its log (nothing while it runs).
xvfb_report() {
  [ -n "${VORAGO_XVFB_PID:-}" ] && ! xvfb_runs || return 0
  printf '\n(the X server of %s, process %s, has ended; its last words: %s)' "$DISPLAY" "$VORAGO_XVFB_PID" \
    "$(grep -v -E '^(_XSERVTrans|The XKEYBOARD keymap|> |Errors from xkbcomp)' "${VORAGO_XVFB_LOG:-/dev/null}" 2>/dev/null | tail -n 12)"
}

# child_pids PID...: those of the processes that are still this shell's
# running children.  A test's process that has ended has been reaped, and
# on a busy machine its number may by then be another program's: another
# test's X server, say (process numbers went round in about 4 minutes
# beside stress-ng and the other tests).
child_pids() {
  local p stat state ppid
  for p in "$@"; do
    stat=$(cat "/proc/$p/stat" 2>/dev/null) || continue
    stat=${stat##*) }   # past the program's name, which may hold spaces
    read -r state ppid _ <<<"$stat"
    [ "$ppid" = "$$" ] && [ "$state" != Z ] && echo "$p"
  done
  return 0
}

# kill_children SIGNAL PID...: signals those of the processes that are
# still this shell's children.
kill_children() {
  local sig=$1 p
  shift
  for p in $(child_pids "$@"); do kill "-$sig" "$p" 2>/dev/null || true; done
  return 0
}

# with_xvfb WxHxD COMMAND...: runs COMMAND on an X server of its own,
# ended with it; returns COMMAND's status.
with_xvfb() {
  local size=$1 status=0
  shift
  start_xvfb "$size"
  at_exit 'kill_children 9 $xvfb_pid; [ -n "${work:-}" ] || rm -f "$xvfb_log"'
  "$@" || status=$?
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  [ -n "${work:-}" ] || rm -f "$xvfb_log"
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
