# Helpers for driving the real game on an X display (sourced by tests/e2e).
#
# Keys are sent with xdotool straight to the game's window (synthetic
# events, which the library takes like typed ones): they reach the game
# whatever holds the focus or the keyboard grab.  press sends each key's
# press and release together, as a quick tap: the game keeps a press until
# its next tick.

fail() { echo "FAIL: $*$(xvfb_report)" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/xvfb.bash"

# Leaks do not set the exit status here (the system libraries' own, which
# tests/lsan.supp names, may vary with the machine); check_sanitizers fails
# on any leak report that reaches the game's own sources, and on every
# memory or undefined-behaviour error.  The sanitizer build's game keeps
# the library's modules loaded at exit, so their frames can be named.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=0"

check_sanitizers() {
  if grep -q -E 'ERROR: AddressSanitizer|runtime error:' "$1"; then
    fail "sanitizer report: $(cat "$1")"
  fi
  if grep -q 'ERROR: LeakSanitizer' "$1" \
     && grep -q -E '#[0-9]+ .* in .*/src/(game|sim|render|platform)/' "$1"; then
    fail "the game's own code leaks: $(cat "$1")"
  fi
  return 0
}

# full_screen_up: the game's full screen is up: a window of the root's
# size, without a name, mapped over everything.
full_screen_up() {
  local root full
  root=$(xwininfo -root 2>/dev/null | sed -n 's/^ *-geometry \([0-9x]*\).*/\1/p')
  full=$(xwininfo -root -children 2>/dev/null \
           | awk -v g=" $root+0+0 " '/\(has no name\): \(\)/ && index($0, g) { print $1; exit }')
  [ -n "$full" ] && xwininfo -id "$full" 2>/dev/null | grep -q IsViewable
}

# The game's window title: "Vorago", or "Vorago - REPLAY ..." in a replay.
game_title='^vorago( - .*)?$'

# window_up: the game's window is mapped at its set size (the library
# shows a blank 320x200 one first), or its full screen is: a window of
# the root's size, without a name, mapped over everything.  Sets
# game_window to the named window, which takes the keys in both.
window_up() {
  local geometry
  game_window=$(xdotool search --onlyvisible --name "$game_title" 2>/dev/null | tail -n 1 || true)
  if [ -n "$game_window" ]; then
    geometry=$(xdotool getwindowgeometry "$game_window" 2>/dev/null | sed -n 's/ *Geometry: //p')
    [ -n "$geometry" ] && [ "$geometry" != 320x200 ] && return 0
  fi
  full_screen_up || return 1
  game_window=$(xdotool search --name "$game_title" 2>/dev/null | head -n 1 || true)
  [ -n "$game_window" ]
}

# wait_window: waits for window_up; fails when the game ends or 30 s pass
# without it.
wait_window() {
  until_deadline 30 window_or_end || fail "no game window within 30 s"
}
window_or_end() {
  window_up && return 0
  [ -z "${game_pid:-}" ] || kill -0 "$game_pid" 2>/dev/null \
    || fail "the game ended before its window appeared: $(cat "$work/stderr" 2>/dev/null)"
  return 1
}

# start_game DIR PROGRAM [ARGS...]: runs PROGRAM in DIR, sets game_pid and
# game_window (once it is up), stderr to $work/stderr.
start_game() {
  local dir=$1; shift
  (cd "$dir" && exec "$@") 2>"$work/stderr" &
  game_pid=$!
  wait_window
}

# wait_for WHAT COMMAND...: runs COMMAND until it succeeds, for up to 30 s
# (a loaded machine can take seconds for a frame), then fails naming WHAT.
wait_for() {
  local what=$1
  shift
  until_deadline 30 "$@" || fail "waited 30 s for $what"
}

# centred WxH: where a scaled window of that size opens with no window
# manager, "WxH+X+Y": centred on the pointer's monitor, here the whole
# screen, with the pointer where the server starts it.
centred() {
  local root rw rh w=${1%x*} h=${1#*x}
  root=$(xwininfo -root | sed -n 's/^ *-geometry \([0-9]*x[0-9]*\).*/\1/p')
  rw=${root%x*}; rh=${root#*x}
  echo "${1}+$(( (rw - w) / 2 ))+$(( (rh - h) / 2 ))"
}

# A window of the game's name, the first one found.
current_window() { xdotool search --limit 1 --name "$game_title" 2>/dev/null || true; }

# A key that ends the program (ESC) leaves no window for its release, so
# xdotool's complaints are not failures: what the game shows and how it
# exits are checked instead.
press() { xdotool key --window "$(current_window)" "$@" 2>/dev/null || true; }
hold() { xdotool keydown --window "$(current_window)" "$1" 2>/dev/null || true; }
release() { xdotool keyup --window "$(current_window)" "$1" 2>/dev/null || true; }

# shot FILE: the game's 640x480 picture (the window sits at the top left).
shot() { import -window root -crop 640x480+0+0 +repage "$1"; }

# look NAME: a screenshot of the game's picture now, kept as
# $work/NAME.png and as a BMP for read_score.
look() {
  shot "$work/$1.png"
  convert "$work/$1.png" -type TrueColor "BMP3:$work/$1.bmp"
}

# text_in NAME X Y N: the N characters of the game's 8x8 font whose top
# left is (X, Y) in the picture look NAME took ('?' for a cell that holds
# none).
text_in() { "$build/tests/read_score" "$work/$1.bmp" "$2" "$3" "$4"; }

# shows_text X Y TEXT: the game's picture shows TEXT from (X, Y) now.
# shows_centred Y TEXT: centred as the game centres its captions.
# shows_right Y TEXT: ending 8 pixels from the right edge, as a replay's
# caption does.
shows_text() { look text-now && [ "$(text_in text-now "$1" "$2" "${#3}")" = "$3" ]; }
shows_centred() { shows_text $((320 - ${#2} * 4)) "$1" "$2"; }
shows_right() { shows_text $((632 - ${#2} * 8)) "$1" "$2"; }

# Differing pixels between two images.
diff_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }

# Bounding box "WxH+X+Y" of the pixels of one colour, empty when none.
colour_box() {
  local box
  box=$(convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%@' info: 2>/dev/null)
  case "$box" in 0x0*) echo "" ;; *) echo "$box" ;; esac
}

# wait_exit SECONDS: waits for the game and sets game_status.  At least
# three minutes: the sanitizer build's leak check at exit (ALSA's hundreds
# of leaks) takes 15 s on a busy machine and over two minutes on one
# loaded three times over, and the limit only tells a hang.
wait_exit() {
  local limit=$(($1 > 180 ? $1 : 180))
  if ! until_deadline "$limit" process_ended "$game_pid"; then
    kill -9 "$game_pid"; wait "$game_pid" || true
    fail "the game did not exit within $limit s: $(tail -n 3 "$work/stderr")"
  fi
  game_status=0
  wait "$game_pid" || game_status=$?
  check_sanitizers "$work/stderr"
}

# Where a script's many exits go the same way out, the sanitizer build
# checks for leaks at the one that proves most: the others run with
# ASAN_OPTIONS from no_leak_check, the one named from leak_check.
no_leak_check() { echo "${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"; }
leak_check() { echo "${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"; }

# render_titles: the title frame at each caption page and blink phase, as
# the game's own drawing code renders it (needs $build and $work).
TITLE_PHASES="0 20 500 520"
render_titles() {
  local t
  for t in $TITLE_PHASES; do
    "$build/tools/frame_shot" "$work/title-$t.bmp" "$t"
    convert "$work/title-$t.bmp" "$work/title-$t.png"
  done
}

# ship_shown: the game's picture shows the ship now (magenta).
ship_shown() {
  shot "$work/ship-now.png"
  [ -n "$(colour_box "$work/ship-now.png" '#FF00FF')" ]
}

# shows_title: the game's picture is one of the title frames now.
shows_title() { shot "$work/title-now.png" && matches_title "$work/title-now.png"; }

# matches_title SHOT: the screenshot is exactly one of the title frames.
matches_title() {
  local t
  for t in $TITLE_PHASES; do
    [ "$(diff_pixels "$1" "$work/title-$t.png")" = 0 ] && return 0
  done
  return 1
}
