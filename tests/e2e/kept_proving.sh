#!/usr/bin/env bash
# --replay-best with kept descents not yet proven, under Xvfb: the window
# opens while the proofs run (the memory of proofs not yet complete) and
# says "Proving the kept descents..."; ESC, SIGTERM or the close button
# then end the game at once, with its status, and no proof is left
# running; let be, the proofs end and the kept
# descent is replayed, its caption shown, its frames and sound calls those
# of the same replay once the proofs are remembered.
# ctest cost: 60
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
e2e_open --x --game
export XDG_STATE_HOME=$work/state
kept=$XDG_STATE_HOME/vorago
word="Proving the kept descents..."

# Ten sessions of 24 minutes each: some two and a half seconds of proofs
# here, and the play before the kept descent short.
sessions=10
"$build/tools/make_recordings" --kept "$sessions" 0.4 >"$work/made"
score=$(sed -n 's/^session 1: .* score \([0-9]*\), kept at rank 1$/\1/p' "$work/made")
[ -n "$score" ] || fail "no session kept at rank 1: $(cat "$work/made")"

proofs_remembered() { [ -f "$kept/proven" ] && wc -l <"$kept/proven" || echo 0; }

# descendants PID: the processes under PID, at any depth.
descendants() {
  local p
  for p in $(ps -e -o pid= -o ppid= | awk -v top="$1" '$2 == top { print $1 }'); do
    echo "$p"
    descendants "$p"
  done
}

# word_while_proving: the word is on screen, and the proofs were not all
# remembered just before the picture was taken.
word_while_proving() {
  proving_at_look=$(proofs_remembered)
  shows_centred 120 "$word"
}

# A proof's process dies with its parent, by a signal the kernel sends as
# that one ends; what is left to reap counts as ended.
provers_ended() {
  local p state
  for p in "${provers[@]}"; do
    state=$(ps -o stat= -p "$p" 2>/dev/null) || continue
    case "$state" in Z*) ;; *) return 1 ;; esac
  done
}

# end_while_proving WHAT STATUS COMMAND...: COMMAND, run while the word
# shows and the proofs run, ends the game with STATUS, saying nothing,
# and the proofs with it.
end_while_proving() {
  local what=$1 status=$2 before
  shift 2
  rm -f "$kept/proven"
  ASAN_OPTIONS=$(no_leak_check) start_game "$game_dir" ./vorago --replay-best 1
  wait_for "the word while proving" word_while_proving
  [ "$proving_at_look" -lt "$sessions" ] || fail "the word came after the proofs"
  mapfile -t provers < <(descendants "$game_pid")
  [ "${#provers[@]}" -gt 0 ] || fail "no proof runs beside the shown word"
  before=$(proofs_remembered)
  [ "$before" -lt "$sessions" ] || fail "every proof was made before $what could end the game"
  "$@"
  wait_exit 60
  [ "$game_status" = "$status" ] || fail "$what while proving: exit status $game_status: $(cat "$work/stderr")"
  [ ! -s "$work/stderr" ] || fail "$what while proving wrote: $(cat "$work/stderr")"
  wait_for "the proofs' processes to end with the game" provers_ended
  # The proof under way as the game ended may have been remembered then.
  [ "$(proofs_remembered)" -le $((before + 1)) ] \
    || fail "the proofs went on after $what: $(proofs_remembered) remembered, $before before"
}

echo "== ESC, a quit signal or the close button while the proofs run end the game and them"
end_while_proving ESC 0 press Escape
quit_signal() { kill -TERM "$game_pid"; }
end_while_proving SIGTERM 143 quit_signal
close_button() { "$build/tests/window_manager" close "$(current_window)"; }
end_while_proving "the close button" 0 close_button

# replay_to_mid NAME: the replay shown from its start, ended by ESC once
# its log holds $shown frames of the kept descent; upto_shown LOG: the
# log's lines up to that frame.
shown=150
logged() { [ "$(grep -c ' frame ' "$work/$1.log")" -ge "$shown" ]; }
upto_shown() { awk -v n="$shown" '{ print } / frame / && ++f == n { exit }' "$1"; }
replay_to_mid() {
  # The unseen play before the kept descent takes many seconds in the
  # sanitizer build on a busy machine.
  until_deadline 180 shows_right 16 "$caption" || fail "waited 180 s for the caption '$caption'"
  wait_for "$shown frames in the replay's log" logged "$1"
  press Escape
  wait_exit 60
  [ "$game_status" = 0 ] || fail "$1: exit status $game_status: $(cat "$work/stderr")"
  [ ! -s "$work/stderr" ] || fail "$1 wrote: $(cat "$work/stderr")"
}
caption="REPLAY - rank 1, score $score"
title="Vorago - $caption"
window_titled() { [ "$(xdotool getwindowname "$game_window" 2>/dev/null)" = "$title" ]; }

echo "== the proofs end and the kept descent is replayed"
rm -f "$kept/proven"
VORAGO_TEST_LOG=$work/proving.log start_game "$game_dir" ./vorago --replay-best 1
wait_for "the word while proving" word_while_proving
[ "$proving_at_look" -lt "$sessions" ] || fail "the word came after the proofs"
# The proofs take some seconds here, many more in the sanitizer build on a
# busy machine.
until_deadline 180 window_titled || fail "waited 180 s for the proofs to end: the window's title '$title'"
[ "$(proofs_remembered)" = "$sessions" ] || fail "the replay began before every proof"
replay_to_mid proving

echo "== the same replay with the proofs remembered"
VORAGO_TEST_LOG=$work/recalled.log start_game "$game_dir" ./vorago --replay-best 1
window_titled || fail "with the proofs remembered, the title: $(xdotool getwindowname "$game_window")"
replay_to_mid recalled
cmp <(upto_shown "$work/proving.log") <(upto_shown "$work/recalled.log") \
  || fail "the replay after the proofs differs: $(diff "$work/proving.log" "$work/recalled.log" | head -5)"
echo "PASS"
