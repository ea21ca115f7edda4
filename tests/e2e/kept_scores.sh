#!/usr/bin/env bash
# The kept descents with the real program under Xvfb: a session of two
# descents played with real keys (a crash, ENTER, a longer flight ended by
# ESC) keeps both under $XDG_STATE_HOME/vorago; --scores lists them best
# first without a display; --replay-best 1 shows the better one again with
# the session's frames and sound calls, to its score; --verify of each kept
# recording prints its score; a second session's descents join the table.
set -euo pipefail
build=$(cd "$1" && pwd); src=$(cd "$2" && pwd)
. "$src/tests/e2e/lib/xgame.bash"
ensure_xvfb "$@"

work=$(mktemp -d)
at_exit 'kill_children 9 ${game_pid:-} 2>/dev/null || true; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"'
game_dir=$work/game
mkdir "$game_dir"
cp "$build/vorago" "$src"/data/*.wav "$game_dir/"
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
# (ALSA speaks of the missing sound card; the game itself says nothing.)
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
awk -v a="${played[1]}" -v b="${played[0]}" -v day="$day" '
  NR == 1 { ok = $0 == "rank  score  date" }
  NR == 2 { ok = ok && $1 == 1 && $2 == a && $3 == day }
  NR == 3 { ok = ok && $1 == 2 && $2 == b && $3 == day }
  END { exit !(ok && NR == 3) }' "$work/scores" || fail "--scores is not the two descents"

echo "== --replay-best 1 shows the better descent again"
VORAGO_TEST_LOG=$work/best.log start_game "$game_dir" ./vorago --replay-best 1
wait_exit 120
[ "$game_status" = 0 ] || fail "--replay-best 1: exit status $game_status: $(cat "$work/stderr")"
# That descent ended the session: its replay is the whole session again.
cmp "$work/play.log" "$work/best.log" \
  || fail "the replay's frames or sound calls differ: $(diff "$work/play.log" "$work/best.log" | head -5)"
[ "$(scores_of "$work/best.log" | tail -1)" = "${played[1]}" ] || fail "the replay ends at another score"

echo "== --replay-best 2 shows the first descent again, to the ENTER that ended it"
VORAGO_TEST_LOG=$work/second.log start_game "$game_dir" ./vorago --replay-best 2
wait_exit 120
[ "$game_status" = 0 ] || fail "--replay-best 2: exit status $game_status: $(cat "$work/stderr")"
# The play's frames and sound calls up to that descent's end; then the
# recording ends, as a session stopped from outside does, at the very start
# of the next descent.
end=$(grep -n ' descent 1: ' "$work/play.log" | cut -d: -f1)
head -n "$end" "$work/play.log" | cmp - <(head -n "$end" "$work/second.log") \
  || fail "the replay of the first descent differs from the play"
[ "$(tail -n +$((end + 1)) "$work/second.log" | sed 's/^[0-9]* //')" = "descent 2: score 0, unfinished" ] \
  || fail "the replay goes on after the first descent: $(tail -n +$((end + 1)) "$work/second.log" | head -3)"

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
