#!/usr/bin/env bash
# The kept descents with the real program under Xvfb: a session of two
# descents played with real keys (a crash, ENTER, a longer flight ended by
# ESC) keeps both under $XDG_STATE_HOME/vorago; --scores lists them best
# first without a display, each with its recording; --replay-best 1 shows
# the better one alone (the play before it unseen and unheard) with the
# session's frames and sound calls, to its score, paused by P and going
# on, its rank and score in the window's title and a caption; and
# --replay-best 2 the first one, up to its crash; --verify of each kept
# recording prints its score; a second session's descents join the table.
# S on the title and on the wreck screen (which tells the rank its
# descent was kept at) shows the kept descents' rows as --scores lists
# them; any key, ENTER and ESC too, goes back and does nothing else, and
# the session recorded meanwhile verifies to the score it played.  A
# descent that crashes while another process holds the folder's lock is
# kept once the lock is free, the game's frames going on meanwhile; a
# proof of each is remembered.
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
e2e_open --x --game
export XDG_STATE_HOME=$work/state TZ=UTC
kept=$XDG_STATE_HOME/vorago

# scores_of LOG: the finished descents' scores, one a line, in play order.
scores_of() { sed -n 's/.* descent [0-9]*: score \([0-9]*\)\(, new best\)\{0,1\}$/\1/p' "$1"; }

echo "== play two descents"
VORAGO_TEST_LOG=$work/play.log start_game "$game_dir" ./vorago
press Return
sleep 0.3
hold Left; sleep 1.5; release Left       # into the left wall
sleep 0.5
press Return
sleep 3
press Escape                             # ends the second descent, and the game
wait_exit 120
[ "$game_status" = 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
# (The game itself says nothing.)
! grep -q '^vorago' "$work/stderr" || fail "the game wrote to stderr: $(cat "$work/stderr")"
mapfile -t played < <(scores_of "$work/play.log")
[ "${#played[@]}" = 2 ] || fail "${#played[@]} finished descents, not 2: $(grep descent "$work/play.log")"
[ "${played[1]}" -gt "${played[0]}" ] || fail "the second descent (${played[1]}) is not the better"
echo "played: ${played[*]}"
[ "$(stat -c %a "$kept")" = 700 ] || fail "the folder is not private: $(stat -c %a "$kept")"
ls "$kept"

echo "== --scores lists them, best first, without a display"
status=0
DISPLAY= "$build/vorago" --scores >"$work/scores" 2>"$work/stderr" || status=$?
check_sanitizers "$work/stderr"
[ "$status" = 0 ] && [ ! -s "$work/stderr" ] || fail "--scores: status $status: $(cat "$work/stderr")"
cat "$work/scores"
day=$(date -u +%Y-%m-%d)
awk -v a="${played[1]}" -v b="${played[0]}" -v day="$day" -v dir="$kept" '
  NR == 1 { ok = $0 == "rank  score  date                 recording" }
  NR == 2 { ok = ok && $1 == 1 && $2 == a && $3 == day }
  NR == 3 { ok = ok && $1 == 2 && $2 == b && $3 == day }
  NR > 1 { ok = ok && index($5, dir "/descent-") == 1; files[NR] = $5 }
  END { exit !(ok && NR == 3 && files[2] != files[3]) }' "$work/scores" || fail "--scores is not the two descents"
for f in $(awk 'NR > 1 { print $5 }' "$work/scores"); do
  [ -f "$f" ] || fail "--scores names $f, which is not there"
done

echo "== --replay-best 1 shows the better descent alone, paused and going on"
VORAGO_TEST_LOG=$work/best.log start_game "$game_dir" ./vorago --replay-best 1
# P at once: the replay pauses where the kept descent begins.
press p
caption="REPLAY - rank 1, score ${played[1]}"
[ "$(xdotool getwindowname "$game_window")" = "Vorago - $caption" ] \
  || fail "the window's title: $(xdotool getwindowname "$game_window")"
wait_for "the replay's pause caption" shows_centred 28 "PAUSED - press P to go on"
shows_right 16 "$caption" || fail "no caption '$caption': $(text_in text-now $((632 - ${#caption} * 8)) 16 ${#caption})"
press p
wait_exit 120
[ "$game_status" = 0 ] || fail "--replay-best 1: exit status $game_status: $(cat "$work/stderr")"
# Before it only the sound loops' start is heard, and the first descent's
# end is told; from there on its frames and sound calls are the play's.
end=$(grep -n ' descent 1: ' "$work/play.log" | cut -d: -f1)
{ head -n 2 "$work/play.log"; sed -n "${end}p" "$work/play.log"; } | cmp - <(head -n 3 "$work/best.log") \
  || fail "the replay shows or sounds the play before the kept descent: $(head -n 5 "$work/best.log")"
tail -n +$((end + 1)) "$work/play.log" | cmp - <(tail -n +4 "$work/best.log") \
  || fail "the replay's frames or sound calls differ: $(diff <(tail -n +$((end + 1)) "$work/play.log") <(tail -n +4 "$work/best.log") | head -5)"
[ "$(scores_of "$work/best.log" | tail -1)" = "${played[1]}" ] || fail "the replay ends at another score"

echo "== --replay-best 2 shows the first descent alone, to its crash"
VORAGO_TEST_LOG=$work/second.log start_game "$game_dir" ./vorago --replay-best 2
wait_exit 120
[ "$game_status" = 0 ] || fail "--replay-best 2: exit status $game_status: $(cat "$work/stderr")"
# The sound loops' start, then a stretch of the play's frames and sound
# calls, from the first frame of the descent to the frame of its crash,
# then its end, at its score.
{ head -n 2 "$work/play.log"; } | cmp - <(head -n 2 "$work/second.log") || fail "the replay starts otherwise"
[ "$(tail -n 1 "$work/second.log" | sed 's/^[0-9]* //')" = "descent 1: score ${played[0]}, new best" ] \
  || fail "the replay ends otherwise: $(tail -n 2 "$work/second.log")"
sed '1,2d;$d' "$work/second.log" >"$work/second.shown"
grep -q ' play explode ' "$work/second.shown" || fail "the replay does not reach the crash"
first=$(grep -n -x -F "$(head -n 1 "$work/second.shown")" "$work/play.log" | head -n 1 | cut -d: -f1)
[ -n "$first" ] && [ "$(head -n 1 "$work/second.shown" | cut -d' ' -f1)" = 1 ] \
  || fail "the replay's first frame is not the descent's first: $(head -n 1 "$work/second.shown")"
tail -n +"$first" "$work/play.log" | head -n "$(wc -l <"$work/second.shown")" | cmp - "$work/second.shown" \
  || fail "the replay of the first descent differs from the play"

echo "== --verify of each kept recording prints its score"
for f in "$kept"/descent-*.vrec; do
  status=0
  "$build/vorago" --verify "$f" >"$work/verify.out" 2>"$work/stderr" || status=$?
  check_sanitizers "$work/stderr"
  [ "$status" = 0 ] && [ ! -s "$work/stderr" ] || fail "--verify $f: status $status: $(cat "$work/stderr")"
  cat "$work/verify.out"
done >"$work/verified"
grep -q "^descent 2: score ${played[1]}, new best$" "$work/verified" || fail "no recording verifies to ${played[1]}"
grep -q "^descent 1: score ${played[0]}, new best$" "$work/verified" || fail "no recording verifies to ${played[0]}"

echo "== --replay-best 3 of two, and a second game's descent joins them"
status=0
"$build/vorago" --replay-best 3 >/dev/null 2>"$work/stderr" || status=$?
[ "$status" = 1 ] && [ "$(wc -l <"$work/stderr")" = 1 ] || fail "--replay-best 3: status $status: $(cat "$work/stderr")"
start_game "$game_dir" ./vorago
press Return
sleep 0.3
hold Right; sleep 1; release Right
sleep 0.5
press Escape
wait_exit 120
[ "$game_status" = 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
"$build/vorago" --scores >"$work/scores"
[ "$(wc -l <"$work/scores")" = 4 ] || fail "the third descent is not kept: $(cat "$work/scores")"
[ "$(ls "$kept"/descent-*.vrec | wc -l)" = 3 ] || fail "not three recordings: $(ls "$kept")"

echo "== S shows the kept descents on the title and the wreck screen; any key goes back"
# rows_shown SCORES: the scores screen shows the rows of that --scores
# output (rank, score, date), and no more.
rows_shown() {
  local i=0 rank score day time _
  look scores-now
  [ "$(text_in scores-now 236 40 21)" = "THE TEN BEST DESCENTS" ] || return 1
  while read -r rank score day time _; do
    [ "$(text_in scores-now 152 $((92 + 14 * i)) 36)" = "$(printf '%4d %9u   %s %s' "$rank" "$score" "$day" "$time")" ] \
      || return 1
    i=$((i + 1))
  done < <(tail -n +2 "$1")
  [ "$(text_in scores-now 152 $((92 + 14 * i)) 36)" = "$(printf '%36s' '')" ]
}
kept_caption() {
  look wreck-now
  rank=$(text_in wreck-now 196 352 31 | sed -n 's/^Kept among the ten best: rank \([0-9]\)$/\1/p')
  [ -n "$rank" ]
}
crashed() { grep -q ' play explode ' "$work/s.log" 2>/dev/null; }
render_titles
"$build/vorago" --scores >"$work/scores-before"
VORAGO_TEST_LOG=$work/s.log start_game "$game_dir" ./vorago --record "$work/s.vrec"
press s
wait_for "the scores screen on the title" rows_shown "$work/scores-before"
press Return                             # any key, ENTER too: back, no flight
wait_for "the title again" shows_title
press Return
hold Left
wait_for "the crash" crashed
release Left
wait_for "the wreck screen's kept caption" kept_caption
"$build/vorago" --scores >"$work/scores-after"
press s
wait_for "the scores screen on the wreck screen" rows_shown "$work/scores-after"
press Escape                             # any key, ESC too: back, still playing
wait_for "the wreck screen again" kept_caption
kill -0 "$game_pid" 2>/dev/null || fail "ESC on the scores screen ended the game"
press Escape
wait_exit 120
[ "$game_status" = 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
score=$(sed -n 's/^[0-9]* descent 1: score \([0-9]*\), new best$/\1/p' "$work/s.log")
[ -n "$score" ] && [ "$(grep -c ' descent ' "$work/s.log")" = 1 ] \
  || fail "not one descent, ended on its wreck screen: $(grep ' descent ' "$work/s.log")"
[ "$(awk -v r="$rank" 'NR > 1 && $1 == r { print $2 }' "$work/scores-after")" = "$score" ] \
  || fail "the wreck screen said rank $rank; --scores lists: $(cat "$work/scores-after")"
"$build/vorago" --verify "$work/s.vrec" >"$work/s.verify"
[ "$(cat "$work/s.verify")" = "$(printf 'descent 1: score %s, new best\nbest: %s' "$score" "$score")" ] \
  || fail "the session recorded with S verifies otherwise: $(cat "$work/s.verify")"

echo "== a crash while another process holds the lock is kept once it lets go"
flock -o "$kept/lock" sleep 600 &
holder=$!
at_exit 'kill_children 9 ${game_pid:-} $holder 2>/dev/null || true; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"'
lock_held() { ! flock -n "$kept/lock" true; }
wait_for "the lock held" lock_held
cp "$kept/scores" "$work/scores.before"
crashed() { grep -q ' play explode ' "$work/held.log" 2>/dev/null; }
VORAGO_TEST_LOG=$work/held.log start_game "$game_dir" ./vorago
press Return
hold Left
wait_for "the crash" crashed
release Left
# frames_after_crash N: the log holds N lines or more after the crash's.
frames_after_crash() {
  [ "$(sed -n '/ play explode /,$p' "$work/held.log" | wc -l)" -ge "$1" ]
}
wait_for "the wreck screen's frames while the lock is held" frames_after_crash 200
! kept_caption || fail "a rank shown while the lock was held"
cmp -s "$kept/scores" "$work/scores.before" || fail "the table changed while the lock was held"
sleeper=$(pgrep -P "$holder" || true)
kill "$holder" ${sleeper:-}
wait "$holder" 2>/dev/null || true
wait_for "the wreck screen's kept caption once the lock is free" kept_caption
press Escape
wait_exit 120
[ "$game_status" = 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
score=$(sed -n 's/^[0-9]* descent 1: score \([0-9]*\), new best$/\1/p' "$work/held.log")
"$build/vorago" --scores >"$work/scores-held"
[ "$(awk -v r="$rank" 'NR > 1 && $1 == r { print $2 }' "$work/scores-held")" = "$score" ] \
  || fail "the wreck screen said rank $rank for $score; --scores lists: $(cat "$work/scores-held")"

echo "== every proof is remembered, one line an entry"
[ "$(wc -l <"$kept/proven")" = "$(($(wc -l <"$work/scores-held") - 1))" ] \
  || fail "not one remembered proof an entry: $(cat "$kept/proven")"

echo "== a descent a quit signal cuts short is not kept"
cp "$kept/scores" "$work/scores.before"
start_game "$game_dir" ./vorago
press Return
sleep 2
kill -TERM "$game_pid"
wait_exit 120
[ "$game_status" = 143 ] || fail "exit status $game_status after SIGTERM"
cmp "$kept/scores" "$work/scores.before" || fail "the table changed: $("$build/vorago" --scores)"
echo "PASS"
