#!/usr/bin/env bash
# The command line, read before the library starts, so every case here
# runs with no X display: the exit status, the stream that speaks and its
# first line, for each case of a table; the usage follows every bad
# argument; a recording to write that is not a regular file (a FIFO with
# no reader, a device, a folder) is refused at once, the folder and device
# untouched; output lost on a full or closed stdout, or on one past a
# file-size limit, gives one line and a non-zero status; and the manual
# page and the README list every option the usage names.
set -euo pipefail
. "$(dirname "$0")/lib/open.bash" "$@"
e2e_open
mkfifo "$work/fifo"
mkdir "$work/folder"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
allegro=$(sed -n 's/^#define ALLEGRO_VERSION_STR *"\(.*\)"/\1/p' /usr/include/allegro/base.h)
usage='Usage: vorago [OPTION]...'

# status | stream | first line | the arguments, quoted as in bash.  A first
# line ending in * is a prefix: the library's own words follow it.
# Valid options reach the library, which finds no display: status 1.
cases=$(cat <<EOT
0 | out | $usage | --help
0 | out | $usage | -h
0 | out | vorago $version (Allegro $allegro, Unix) | --version
0 | out | $usage | --scale 2 --fullscreen --help --bogus
0 | out | vorago $version (Allegro $allegro, Unix) | --windowed --version
2 | err | vorago: unknown argument '--bogus' | --bogus --help
2 | err | vorago: unknown argument '-x' | -x
2 | err | vorago: unknown argument 'fullscreen' | fullscreen
2 | err | vorago: unknown argument '--fullscreen=yes' | --fullscreen=yes
2 | err | vorago: unknown argument '--scalex' | --scalex 2
2 | err | vorago: unknown argument '' | ''
2 | err | vorago: missing value after '--scale' | --scale
2 | err | vorago: empty value in '--scale=' | --scale=
2 | err | vorago: --scale takes 1 to 6, auto or fit, not '0' | --scale 0
2 | err | vorago: --scale takes 1 to 6, auto or fit, not '7' | --scale 7
2 | err | vorago: --scale takes 1 to 6, auto or fit, not '-1' | --scale -1
2 | err | vorago: --scale takes 1 to 6, auto or fit, not '2x' | --scale=2x
2 | err | vorago: --scale takes 1 to 6, auto or fit, not 'Auto' | --scale Auto
2 | err | vorago: unknown argument '--bogus' | --scale 3 --bogus
2 | err | vorago: --replay-best takes 1 to 10, not '0' | --replay-best 0
2 | err | vorago: --replay-best takes 1 to 10, not '11' | --replay-best=11
2 | err | vorago: --replay-best takes 1 to 10, not '+1' | --replay-best +1
2 | err | vorago: missing value after '--replay-best' | --replay-best
2 | err | vorago: unknown argument '--scores=1' | --scores=1
2 | err | vorago: --record, --replay, --verify, --replay-best and --scores cannot be combined | --scores --replay-best 1
2 | err | vorago: --record, --replay, --verify, --replay-best and --scores cannot be combined | --replay-best 2 --verify f
1 | err | vorago: * | --scale 1
1 | err | vorago: * | --scale=6 --windowed
1 | err | vorago: * | --scale auto --fullscreen
1 | err | vorago: * | --scale=fit
2 | err | vorago: --scale takes 1 to 6, auto or fit, not 'fits' | --scale fits
2 | err | vorago: --default-scale takes 1 to 6, auto or fit, not '0' | --default-scale 0
2 | err | vorago: --default-scale takes 1 to 6, auto or fit, not 'Fit' | --default-scale=Fit
2 | err | vorago: missing value after '--default-scale' | --scale 2 --default-scale
1 | err | vorago: * | --default-scale fit --scale 2
1 | err | vorago: * | --default-scale=auto
1 | err | vorago: * | --fullscreen --windowed
1 | err | vorago: fifo: cannot create: not a regular file | --record fifo
1 | err | vorago: folder: cannot create: is a directory | --record folder
1 | err | vorago: /dev/null: cannot create: not a regular file | --record /dev/null
1 | err | vorago: fifo: not a regular file | --verify fifo
1 | err | vorago: fifo: not a regular file | --replay=fifo
EOT
)

while IFS='|' read -r want stream first args; do
  want=${want// /} stream=${stream// /}
  first=${first# }; first=${first% }
  eval "argv=($args)"
  status=0
  # A run that waits on a FIFO is stopped, and fails on its status.
  (cd "$work" && env -u DISPLAY timeout 20 "$build/vorago" "${argv[@]}") >"$work/out" 2>"$work/err" || status=$?
  check_sanitizers "$work/err"
  label="vorago$args"
  [ "$status" = "$want" ] || fail "$label: exit status $status, not $want"
  other=err; [ "$stream" = err ] && other=out
  line=$(head -n 1 "$work/$stream")
  if [[ "$first" == *'*' ]]; then
    [[ "$line" == "${first%\*}"* ]] || fail "$label: first line on std$stream is '$line'"
  else
    [ "$line" = "$first" ] || fail "$label: first line on std$stream is '$line'"
  fi
  [ ! -s "$work/$other" ] || fail "$label: std$other is not empty: $(cat "$work/$other")"
  case $want in
    2) [ "$(sed -n 2p "$work/err")" = "$usage" ] || fail "$label: no usage after the line" ;;
    1) [ "$(grep -c . "$work/err")" = 1 ] || fail "$label: more than one line: $(cat "$work/err")" ;;
  esac
  echo "ok: $label -> $status"
done <<<"$cases"

[ -p "$work/fifo" ] && [ -d "$work/folder" ] || fail "a refused --record changed its file"

echo "== output lost on stdout"
rec=$src/fuzz/recordings/ok-title-then-esc.vrec
for args in --help --version "--verify $rec"; do
  for out in full closed limited; do
    status=0
    if [ "$out" = full ]; then
      (cd "$work" && env -u DISPLAY "$build/vorago" $args) >/dev/full 2>"$work/err" || status=$?
    elif [ "$out" = limited ]; then
      # A file-size limit of 4 bytes on a file; stderr through a pipe,
      # which no limit cuts.
      (cd "$work" && env -u DISPLAY prlimit --fsize=4 "$build/vorago" $args 2>&1 >"$work/limited.out" \
        | cat >"$work/err"; exit "${PIPESTATUS[0]}") || status=$?
    else
      (cd "$work" && env -u DISPLAY "$build/vorago" $args) >&- 2>"$work/err" || status=$?
    fi
    check_sanitizers "$work/err"
    [ "$status" != 0 ] || fail "vorago $args, stdout $out: exit status 0"
    [ "$(grep -c . "$work/err")" = 1 ] && grep -q '^vorago: cannot write to standard output: ' "$work/err" \
      || fail "vorago $args, stdout $out: not one line: $(cat "$work/err")"
    echo "ok: vorago $args, stdout $out -> $status"
  done
done

echo "== the usage names every key of the README's table"
(cd "$work" && env -u DISPLAY "$build/vorago" --help) >"$work/help"
keys=$(sed -n '/^| key | what it does |$/,/^$/s/^| \([^|]*\) |.*/\1/p' "$src/README.md" \
       | grep -o '\b[A-Z][A-Za-z]*\b' | sort -u)
[ -n "$keys" ] || fail "no keys in the README's table"
for k in $keys; do
  grep -qw -- "$k" "$work/help" || fail "the usage does not name the key $k"
done

echo "== the manual page and the README list every option"
(cd "$work" && env -u DISPLAY "$build/vorago" --help) >"$work/help"
options=$(grep -o -- '--[a-z]*' "$work/help" | sort -u)
[ -n "$options" ] || fail "no options in the usage"
for option in $options -h; do
  roff=$(printf '%s' "$option" | sed 's/-/\\\\-/g')     # roff writes - as \-
  grep -q -- "$roff" "$src/packaging/vorago.6.in" || fail "the manual page lacks $option"
  grep -q -- "\`$option" "$src/README.md" || fail "the README lacks $option"
done
echo "PASS"
