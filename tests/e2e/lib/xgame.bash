# Helpers for driving the real game on an X display (sourced by tests/e2e).
#
# Keys are sent with xdotool straight to the game's window (synthetic
# events, which the library takes like typed ones): they reach the game
# whatever holds the focus or the keyboard grab.  Each key is held 100 ms,
# long enough for the library's 10 ms input batches.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Under the sanitizer build the library unloads its ALSA sound module at
# exit, so the leaks inside ALSA's configuration are reported against no
# module and no suppression can name them.  Leaks do not set the exit
# status here; check_sanitizers fails on any report that reaches the
# game's own sources, and on every memory or undefined-behaviour error.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=0"

check_sanitizers() {
  if grep -q -E 'ERROR: AddressSanitizer|runtime error:' "$1"; then
    fail "sanitizer report: $(cat "$1")"
  fi
  if grep -q 'ERROR: LeakSanitizer' "$1" \
     && grep -q -E '#[0-9]+ .* in .*/src/(game|sim|render)/' "$1"; then
    fail "the game's own code leaks: $(cat "$1")"
  fi
  return 0
}

# Re-runs the calling script under its own Xvfb unless it already is; the
# screen is $xvfb_screen when the script sets it.
ensure_xvfb() {
  if [ -z "${VORAGO_E2E_X:-}" ]; then
    VORAGO_E2E_X=1 exec xvfb-run -a -s "-screen 0 ${xvfb_screen:-1024x768x24}" bash "$0" "$@"
  fi
}

# start_game DIR PROGRAM [ARGS...]: runs PROGRAM in DIR, sets game_pid and
# game_window, stderr to $work/stderr.
start_game() {
  local dir=$1; shift
  (cd "$dir" && exec "$@") 2>"$work/stderr" &
  game_pid=$!
  game_window=$(timeout 20 xdotool search --sync --limit 1 --name '^vorago$') \
    || fail "no game window appeared"
  sleep 0.5
}

# A window of the game's name, the first one found.
current_window() { xdotool search --limit 1 --name '^vorago$' 2>/dev/null || true; }

# A key that ends the program (ESC) leaves no window for its release, so
# xdotool's complaints are not failures: what the game shows and how it
# exits are checked instead.
press() { xdotool key --window "$(current_window)" --delay 100 "$@" 2>/dev/null || true; }
hold() { xdotool keydown --window "$(current_window)" "$1" 2>/dev/null || true; }
release() { xdotool keyup --window "$(current_window)" "$1" 2>/dev/null || true; }

# shot FILE: the game's 640x480 picture (the window sits at the top left).
shot() { import -window root -crop 640x480+0+0 +repage "$1"; }

# Differing pixels between two images.
diff_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }

# Bounding box "WxH+X+Y" of the pixels of one colour, empty when none.
colour_box() {
  local box
  box=$(convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%@' info: 2>/dev/null)
  case "$box" in 0x0*) echo "" ;; *) echo "$box" ;; esac
}

# wait_exit SECONDS: waits for the game and sets game_status.  At least a
# minute: the sanitizer build's leak check at exit alone can take 15 s on
# a busy machine, and the limit only tells a hang.
wait_exit() {
  local i limit=$(($1 > 60 ? $1 : 60))
  for ((i = 0; i < limit * 10; i++)); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$game_pid" 2>/dev/null; then
    kill -9 "$game_pid"; wait "$game_pid" || true
    fail "the game did not exit"
  fi
  game_status=0
  wait "$game_pid" || game_status=$?
  check_sanitizers "$work/stderr"
}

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

# matches_title SHOT: the screenshot is exactly one of the title frames.
matches_title() {
  local t
  for t in $TITLE_PHASES; do
    [ "$(diff_pixels "$1" "$work/title-$t.png")" = 0 ] && return 0
  done
  return 1
}
