# Helpers for the tests of what reaches the game from outside (sourced
# after xgame.bash): many short runs of the real program, each brought to
# one screen, then hit by a signal, a lost display or a stop.

# The sanitizer build runs without the leak check at exit: it finds only
# the sound library's leaks (tests/e2e/game.sh looks at those) and,
# symbolizing hundreds of them, can take longer than a run.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The display mode launch starts the game in: its options, the size of
# the window they open, and where the 640x480 picture shows on the screen
# (WxH+X+Y, enlarged to WxH).
game_options=()
game_size=640x480
picture_at=640x480+0+0

# Every display mode an outside event is tried in, for the scripts to loop
# over (VORAGO_DISPLAY_MODES="plain" in the environment narrows it down).
read -r -a DISPLAY_MODES <<<"${VORAGO_DISPLAY_MODES:-plain scale2 full}"

# display_mode MODE: plain (no option), scale2 (--scale 2, a 1280x960
# window centred on the screen; F then makes it full screen with the
# picture scaled to fit), or
# full (--scale 2 --fullscreen under openbox: the window manager's full
# screen over the whole Xvfb screen).  Openbox runs in full mode only.
display_mode() {
  case $1 in
    plain) game_options=(); game_size=640x480; picture_at=640x480+0+0; window_manager_down ;;
    scale2) game_options=(--scale 2); game_size=1280x960; picture_at=$(centred 1280x960); window_manager_down ;;
    full)
      window_manager_up
      game_options=(--scale 2 --fullscreen)
      game_size=$(xwininfo -root | sed -n 's/^ *-geometry \([0-9]*x[0-9]*\).*/\1/p')
      local w=${game_size%x*} h=${game_size#*x} n=6
      while ((n > 1 && (640 * n > w || 480 * n > h))); do n=$((n - 1)); done
      picture_at=$((640 * n))x$((480 * n))+$(((w - 640 * n) / 2))+$(((h - 480 * n) / 2)) ;;
    *) fail "no display mode $1" ;;
  esac
}

# Openbox on $DISPLAY, started once there and waited for; stopped, and
# its mark on the root window taken away, for the modes without it.
wm_pid=
window_manager_up() {
  [ -n "$(child_pids "$wm_pid")" ] && return 0
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  until_deadline 30 openbox_announced \
    || fail "waited 30 s for openbox to announce itself on $DISPLAY: $(openbox_report)"
  # Openbox announces itself before it takes up windows, and it may hold
  # a map request read while it starts until more reaches it: the probe
  # wakes it (tests/tools/window_manager.cpp).  A window of the test's
  # own, shown and focused, tells that it takes up windows.
  "$build/tests/window_manager" focus-away >"$work/wm-ready.out" 2>&1 &
  local probe=$!
  until_deadline 60 probe_focused "$probe" \
    || fail "waited 60 s for openbox to show and focus a window on $DISPLAY: $(openbox_report)"
  kill_children TERM "$probe"
  wait "$probe" 2>/dev/null || true
}
openbox_announced() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
  [ -n "$(child_pids "$wm_pid")" ] || fail "openbox ended at start on $DISPLAY: $(cat "$work/openbox.log")"
  return 1
}
probe_focused() {
  grep -q focused "$work/wm-ready.out" 2>/dev/null && return 0
  [ -n "$(child_pids "$wm_pid")" ] || fail "openbox ended on $DISPLAY before it showed a window: $(cat "$work/openbox.log")"
  [ -n "$(child_pids "$1")" ] || fail "the window for openbox ended: $(cat "$work/wm-ready.out")"
  return 1
}
# Whether openbox runs, what it and the probe wrote.
openbox_report() {
  printf 'openbox %s; its log: %s; the probe: %s' \
    "$([ -n "$(child_pids "$wm_pid")" ] && echo running || echo "not running")" \
    "$(cat "$work/openbox.log" 2>/dev/null)" "$(cat "$work/wm-ready.out" 2>/dev/null)"
}
window_manager_down() {
  [ -n "$wm_pid" ] || return 0
  kill_children TERM "$wm_pid"
  wait "$wm_pid" 2>/dev/null || true
  wm_pid=
  # Openbox leaves its mark at its end, and the game would take it for a
  # window manager.  Only on a server still running: the number of one
  # killed may by now be another test's.
  ! xvfb_runs || xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
}

# launch [ENV=VALUE...]: starts ./vorago in $game_dir with $game_options
# (stderr in $work/stderr) and waits until its window of $game_size is up,
# by which time the game's own signal handlers are in place.  Sets
# game_pid and game_window.
# On this loaded machine the library now and then fails to reach a display
# that is there (about one start in a hundred, before the game's own code
# runs; not what these tests are about): such a start is tried again.
launch() {
  local tries
  for ((tries = 0; tries < 3; tries++)); do
    start_once "$@" && return 0
    local status=0
    wait "$game_pid" 2>/dev/null || status=$?
    grep -q '^vorago: cannot \(start the Allegro library\|reach the X display\)' "$work/stderr" \
      || fail "the game ended at start-up on $DISPLAY with status $status: $(cat "$work/stderr")"
    wait "$game_pid" 2>/dev/null || true
    echo "note: the library could not reach $DISPLAY; starting again"
  done
  fail "the game ended at start-up on $DISPLAY: $(cat "$work/stderr")"
}

start_once() {
  (cd "$game_dir" && exec env "$@" ./vorago "${game_options[@]}") 2>"$work/stderr" &
  game_pid=$!
  local until=$((SECONDS + 30)) tries=0
  while ((SECONDS < until)); do
    # Openbox can hold the game's map request as it holds the probe's
    # (tests/tools/window_manager.cpp): seen once beside stress-ng, the
    # window unmapped and unmanaged for 30 s.  Woken twice a second.
    if [ -n "$(child_pids "${wm_pid:-}")" ] && ((++tries % 10 == 0)); then
      "$build/tests/window_manager" wake 2>/dev/null || true
    fi
    game_window=$(xdotool search --name '^vorago$' 2>/dev/null | head -n 1 || true)
    if [ -n "$game_window" ] \
       && xdotool getwindowgeometry "$game_window" 2>/dev/null | grep -q "Geometry: $game_size"; then
      sleep 0.1
      return 0
    fi
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  fail "no game window of $game_size within 30 s on $DISPLAY with ${game_options[*]:-no option}: $(window_report)"
}

# What is on the display when the game's window is not as awaited: the
# game's windows with their size and state, the window manager's log, and
# what the game wrote.
window_report() {
  local w
  for w in $(xdotool search --name '^vorago$' 2>/dev/null); do
    printf '\n  window %s: %s; %s; %s' "$w" \
      "$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/ *Geometry: //p')" \
      "$(xprop -id "$w" _NET_WM_STATE WM_STATE 2>/dev/null | tr '\n' ' ')" \
      "$(xwininfo -id "$w" 2>/dev/null | grep -E 'Map State|Absolute' | tr -s ' \n' ' ')"
  done
  if [ -n "${wm_pid:-}" ]; then
    printf '\n  openbox %s; its log: %s' \
      "$(kill -0 "$wm_pid" 2>/dev/null && echo running || echo "not running")" \
      "$(cat "$work/openbox.log" 2>/dev/null)"
  fi
  printf '\n  the game %s; its stderr: %s' \
    "$(kill -0 "$game_pid" 2>/dev/null && echo running || echo "not running")" \
    "$(cat "$work/stderr" 2>/dev/null)"
}

# key_to_game KEY...: types the keys to the game.  ESC is then let go on
# the server as well: typed through XTEST into the focused window, its
# release can fail on the window the press just closed, and the server
# would hold ESC down for the next game, which would quit at its start.
key_to_game() {
  xdotool key --window "$game_window" "$@" 2>/dev/null || true
  case " $* " in *" Escape "*) xdotool keyup Escape 2>/dev/null || true ;; esac
}

# series_runs LONG SHORT: how many runs a random series makes.  The long
# series (enough runs to catch a fault that strikes 1 run in 8) run once,
# in the build they prove most in: the sanitizer build sets
# VORAGO_LONG_SERIES=1.  Elsewhere each case runs at least once.
series_runs() { if [ "${VORAGO_LONG_SERIES:-0}" = 1 ]; then echo "$1"; else echo "$2"; fi; }

# in_part I: whether run I of a series is this process's.  A script whose
# header says "# ctest parts: N" is run by ctest as N tests side by side,
# with VORAGO_SERIES_PART=K/N: part K makes runs K-1, K-1+N, K-1+2N...
# What is not a series runs in part 1 (in_part 0).
in_part() {
  local part=${VORAGO_SERIES_PART:-1/1}
  (($1 % ${part#*/} == ${part%/*} - 1))
}

# reach SCREEN: title (as started), flight, wreck (flown into the left
# wall) or full (the title in full screen).
reach() {
  case $1 in
    title) ;;
    flight) key_to_game Return; sleep 0.1 ;;
    wreck)
      key_to_game Return
      xdotool keydown --window "$game_window" Left 2>/dev/null || true
      sleep 0.8
      xdotool keyup --window "$game_window" Left 2>/dev/null || true ;;
    full) key_to_game f; sleep 0.3 ;;
    *) fail "no screen $1" ;;
  esac
}

# flying NAME: the picture shows the ship (the title has none), looked
# for in one pass over a screenshot: the sooner the test acts, the less
# the flight has to outlast.
flying() {
  import -window root -crop "$picture_at" +repage "$work/$1-shown.png"
  [ -n "$(colour_box "$work/$1-shown.png" '#FF00FF')" ]
}

# fly NAME: ENTER on the title, and the flight seen.  What the test does
# in flight should follow at once: an unsteered ship meets a wall within
# seconds, and a loaded machine can hold the game back as long.
fly() {
  reach flight
  wait_for "the flight after ENTER" flying "$1"
}

# A moment somewhere in the next 0.4 s.
random_moment() { sleep "0.$(printf '%03d' $((RANDOM % 400)))"; }

# snap NAME: a screenshot, with the score read off it and the paused
# caption's white pixels, if any (score and caption set).
snap() {
  import -window root -crop "$picture_at" +repage "$work/$1-shown.png"
  convert "$work/$1-shown.png" -sample 640x480 "$work/$1.png"
  convert "$work/$1.png" -type TrueColor "BMP3:$work/$1.bmp"
  score=$("$build/tests/read_score" "$work/$1.bmp") \
    || fail "no score in $1 (${game_options[*]:-no option}): $(picture_report "$work/$1.png")"
  convert "$work/$1.png" -crop 200x8+220+28 +repage "$work/$1-caption.png"
  caption=$(colour_box "$work/$1-caption.png" white)
}

# picture_report PNG: what a 640x480 picture shows where the score is
# drawn (a lit pixel #, a dark one .), and how many colours it has.
picture_report() {
  printf '%s colours; the score row:\n' "$(convert "$1" -format '%k' info: 2>/dev/null)"
  convert "$1" -crop 160x12+240+14 +repage -depth 8 txt:- 2>/dev/null | awk -F'[,:( ]+' '
    NR > 1 { row[$2] = row[$2] (($3 > 128) ? "#" : ".") }
    END { for (y = 0; y < 12; y++) print "  " row[y] }'
}

# caption_shown NAME / caption_gone NAME: a snap shows the paused caption,
# or shows none.
caption_shown() { snap "$1"; [ -n "$caption" ]; }
caption_gone() { snap "$1"; [ -z "$caption" ]; }

# No System V shared-memory segment created by the game is left.
no_segment_left() {
  local left
  left=$(ipcs -mp | awk -v p="$game_pid" '$3 == p { print $1 }')
  [ -z "$left" ] || fail "shared memory left behind by the game: $left"
}

# The lines the game wrote that start with "vorago:".
game_lines() { grep '^vorago:' "$work/stderr" || true; }

# expect_lost WHAT: the game ended with status 1 and one line saying it
# lost the display, nothing from Xlib or the library, no shared memory.
expect_lost() {
  wait_exit 10
  [ "$game_status" = 1 ] || fail "$1: exit status $game_status: $(cat "$work/stderr")"
  local lines; lines=$(game_lines)
  [ "$(printf '%s\n' "$lines" | grep -c .)" = 1 ] \
    && printf '%s\n' "$lines" | grep -q -E '^vorago: lost the (connection to the display|window on the display)$' \
    || fail "$1: not one line about the display: $(cat "$work/stderr")"
  ! grep -q -E 'Shutting down|X Error' "$work/stderr" || fail "$1: $(cat "$work/stderr")"
  no_segment_left
}

