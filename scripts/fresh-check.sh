#!/usr/bin/env bash
# The fresh-machine check.  In a freshly bootstrapped minimal Debian bookworm
# root, where none of this machine's packages are present, clean clones of
# the committed HEAD (not the working tree) must pass, in this order:
#   refuse   as an ordinary user without sudo, scripts/play.sh,
#            scripts/test.sh and packaging/build-deb.sh each say in one
#            line what to run as root, and fail;
#   play     scripts/play.sh builds, the game reaches its title screen under
#            Xvfb, ESC ends it with status 0;
#   package  packaging/build-deb.sh writes a package that installs with
#            apt-get install ./..., and the installed vorago reaches its
#            title screen;
#   same     a second clone, in a folder with a space, builds the same
#            package byte for byte;
#   test     the test command (scripts/test.sh unless another is given)
#            passes whole, in the clone made clean again.
# Play runs first so that its package list is proven on its own, before
# the other commands install more.  The time of each step is printed at the
# end.  Whatever happens, every process started inside the root is ended,
# every mount undone and the root removed.
#
# Runs as root (it bootstraps and mounts), in a mount namespace of its own:
# the root's mounts are never seen by the rest of the machine.
# Usage: scripts/fresh-check.sh [TEST-COMMAND]   (.ci/run names scripts/test.sh)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "vorago: the fresh-machine check bootstraps and mounts a Debian root; as root, run: $0" >&2
  exit 1
fi
if [ -z "${VORAGO_FRESH_NAMESPACE:-}" ]; then
  VORAGO_FRESH_NAMESPACE=1 exec unshare --mount --propagation private "$BASH" "$0" "$@"
fi

suite=bookworm
test_command=${1:-scripts/test.sh}
# The root is bootstrapped from the mirrors this machine's apt already uses
# for the same suite.
mapfile -t mirrors < <(apt-get indextargets --no-release-info \
    --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
  sort -u | awk -v s="$suite" '$1 == "deb" && ($3 == s || $3 == s "-updates" || $3 == s "-security")')
if [ ${#mirrors[@]} -eq 0 ]; then
  echo "vorago: this machine's apt has no Debian $suite sources to bootstrap the fresh root from" >&2
  exit 1
fi
root=
step_pid=
step_name=
step_start=
times=()
say() { echo "fresh-check: $*" >&2; }

# --- Cleaning up ------------------------------------------------------------
# Processes whose root is the fresh root or a folder inside it.
root_pids() {
  local p link
  for p in /proc/[0-9]*; do
    link=$(readlink "$p/root" 2>/dev/null) || continue
    case $link in "$root" | "$root"/*) echo "${p#/proc/}" ;; esac
  done
}

end_root_processes() {
  local sig pids p
  pids=$(root_pids)
  [ -z "$pids" ] || say "ending what still runs in the root:$(for p in $pids; do
                       printf ' %s(%s)' "$(cat "/proc/$p/comm" 2>/dev/null)" "$p"; done)"
  for sig in TERM TERM TERM KILL KILL KILL; do
    pids=$(root_pids)
    [ -n "$pids" ] || return 0
    # shellcheck disable=SC2086
    kill -s "$sig" $pids 2>/dev/null || true
    sleep 1
  done
  say "still running inside the root: $(root_pids | tr '\n' ' ')"
}

# Mount points at or under the root, deepest first (the root's path holds
# no space, so mountinfo needs no unescaping).
root_mounts() {
  local _ mnt
  while read -r _ _ _ _ mnt _; do
    case $mnt in "$root" | "$root"/*) echo "$mnt" ;; esac
  done </proc/self/mountinfo | sort -r
}

undo_mounts() {
  local m
  for _ in 1 2 3; do
    for m in $(root_mounts); do umount "$m" 2>/dev/null || true; done
    [ -n "$(root_mounts)" ] || return 0
    sleep 1
  done
  for m in $(root_mounts); do
    say "$m is busy: detached lazily"
    umount -l "$m" || true
  done
}

print_times() {
  [ ${#times[@]} -gt 0 ] || return 0
  echo "fresh-check: time of each step"
  printf '  %s\n' "${times[@]}"
}

cleanup() {
  local status=$?
  set +e
  trap '' INT TERM
  trap - EXIT
  if [ -n "$step_pid" ]; then
    kill "$step_pid" 2>/dev/null
    record_time "$step_name" "$step_start" "  INTERRUPTED"
  fi
  if [ -n "$root" ]; then
    end_root_processes
    undo_mounts
    if [ -n "$(root_mounts)" ]; then
      say "mounts remain under $root, so it is left in place: $(root_mounts | tr '\n' ' ')"
      status=1
    else
      # --one-file-system: never into a file system mounted inside the root.
      rm -rf --one-file-system -- "$root"
    fi
  fi
  print_times
  if [ "$status" -eq 0 ]; then say "passed"; else say "FAILED (status $status)"; fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# --- Steps ------------------------------------------------------------------
record_time() {
  local took=$((SECONDS - $2))
  times+=("$(printf '%-9s %2dm%02ds%s' "$1" $((took / 60)) $((took % 60)) "$3")")
}

# step NAME COMMAND...: runs the command in the background, so that a signal
# reaches the traps at once, and records how long it took.
step() {
  local status=0
  step_name=$1 step_start=$SECONDS
  shift
  echo "=== fresh-check: $step_name"
  "$@" &
  step_pid=$!
  wait "$step_pid" || status=$?
  step_pid=
  record_time "$step_name" "$step_start" "$([ "$status" -eq 0 ] || echo "  FAILED")"
  [ "$status" -eq 0 ] || exit "$status"
}

# in_root [--user] DIR COMMAND...: runs the command in DIR inside the root,
# as root (or as nobody, with no sudo), with a clean environment.
in_root() {
  local as=()
  if [ "$1" = --user ]; then as=(--userspec=65534:65534); shift; fi
  exec chroot "${as[@]}" "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
    bash -c 'cd "$1" && shift && exec "$@"' in_root "$@"
}

mount_root() {
  local fs
  for fs in /proc /sys /dev /dev/pts /dev/shm; do
    mount --bind "$fs" "$root$fs"
  done
}

# clone DIR: the committed HEAD of this checkout, cloned into DIR in the root.
clone() {
  local dir=$root$1
  mkdir -p "$dir"
  git -C "$dir" init -q
  git -C "$dir" fetch -q "$src" HEAD
  git -C "$dir" checkout -q FETCH_HEAD
}

# Each command, as nobody without sudo: one line naming what to run as
# root, and a failure.
refuse() {
  in_root --user /src/vorago bash -c '
    failed=0
    for c in scripts/play.sh scripts/test.sh packaging/build-deb.sh; do
      status=0
      "$c" >/tmp/out 2>/tmp/err </dev/null || status=$?
      if [ "$status" -ne 0 ] && [ "$(wc -l </tmp/err)" -eq 1 ] && grep -q "as root, run: " /tmp/err; then
        echo "$c: $(cat /tmp/err)"
      else
        echo "FAIL: $c as nobody: status $status, stderr: $(cat /tmp/err)"; failed=1
      fi
    done
    rm -f /tmp/out /tmp/err
    exit $failed'
}

xvfb='xvfb-run -a -s "-screen 0 1024x768x24"'
version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$src/packaging/changelog")
deb=build-deb/vorago_${version}_$(dpkg --print-architecture).deb

# The installed game, started from PATH in root's home folder.
install_and_play() {
  in_root /src/vorago bash -c "DEBIAN_FRONTEND=noninteractive apt-get install -y ./$deb && cd /root && $xvfb /src/vorago/scripts/title-esc.sh 60 vorago"
}

same_package() {
  local first=$root/src/vorago/$deb second="$root/src/second place/vorago/$deb"
  cmp "$first" "$second" || { say "the two packages differ"; return 1; }
  echo "$(basename "$first"): the same bytes from /src/vorago and /src/second place/vorago"
}

# --- The check --------------------------------------------------------------
cd "$src"
step deps scripts/deps.sh fresh
git() { command git -c safe.directory='*' "$@"; }
say "checking the committed HEAD: $(git log -1 --format='%h %s')"
[ -z "$(git status --porcelain --untracked-files=no)" ] || say "uncommitted changes are left out"
root=$(mktemp -d /var/tmp/vorago-fresh.XXXXXX)
chmod 755 "$root"
step root mmdebstrap --variant=apt "$suite" "$root" "${mirrors[@]}"
mount_root
clone /src/vorago
clone "/src/second place/vorago"
step refuse refuse
step tools in_root /src/vorago scripts/deps.sh title
step play in_root /src/vorago bash -c "$xvfb scripts/title-esc.sh 1800 scripts/play.sh"
step package in_root /src/vorago packaging/build-deb.sh
step install install_and_play
step same in_root "/src/second place/vorago" packaging/build-deb.sh
same_package
git -C "$root/src/vorago" clean -q -d -f -x
step test in_root /src/vorago "$test_command"
