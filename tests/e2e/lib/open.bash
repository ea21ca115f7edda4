# The opening every end-to-end script shares.  Sourced first, with the
# script's arguments (the build folder, then the source folder):
#
#   set -euo pipefail
#   . "$(dirname "$0")/lib/open.bash" "$@"
#   e2e_open --x --game '$grabber'
#
# It sets build and src (both made absolute), sources xgame.bash, and
# gives e2e_open and install_game.

build=$(cd "$1" && pwd); src=$(cd "$2" && pwd)
. "$src/tests/e2e/lib/xgame.bash"
e2e_args=("$@")

# A copy of the game and its sounds in $game_dir ($work/game).
game_dir=
install_game() {
  game_dir=$work/game
  mkdir -p "$game_dir"
  cp "$build/vorago" "$src"/data/*.wav "$game_dir/"
}

# e2e_open [--outside] [--x] [--game] [--wait] [WORD...]
#   --outside  the helpers of outside.bash too
#   --x        reruns the script on an X server of its own (its screen is
#              $xvfb_screen when the script set it before)
#   --game     install_game
#   --wait     at exit, waits for the processes it killed (servers the
#              script started itself)
#   WORD...    more processes to kill at exit beside $game_pid, as words
#              expanded then ('$grabber', '${wm_pid:-}')
# Makes $work, a folder removed at exit unless KEEP_WORK is set.
e2e_open() {
  local outside= x= game= wait= pids=()
  while [ $# -gt 0 ]; do
    case $1 in
      --outside) outside=1 ;;
      --x) x=1 ;;
      --game) game=1 ;;
      --wait) wait='wait 2>/dev/null || true; ' ;;
      *) pids+=("$1") ;;
    esac
    shift
  done
  if [ -n "$outside" ]; then
    . "$src/tests/e2e/lib/outside.bash"
  fi
  [ -z "$x" ] || ensure_xvfb "${e2e_args[@]}"
  work=$(mktemp -d)
  at_exit "kill_children 9 \${game_pid:-} ${pids[*]} 2>/dev/null || true; $wait"'[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"'
  [ -z "$game" ] || install_game
}
