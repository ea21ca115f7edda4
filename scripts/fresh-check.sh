#!/usr/bin/env bash
# The fresh-machine check.  In a freshly bootstrapped minimal Debian bookworm
# root, where none of this machine's packages are present, clean clones of
# the committed HEAD (not the working tree) must pass, in this order:
#   refuse   as an ordinary user without sudo, scripts/play.sh,
#            scripts/test.sh and packaging/build-deb.sh each say in one
#            line what to run as root, and fail;
#   play     scripts/play.sh builds, the game reaches its title screen under
#            Xvfb, ESC ends it with status 0;
#   package  in a build root, a copy of the fresh root as bootstrapped,
#            packaging/build-deb.sh builds the source and binary packages
#            from debian/ with only build-essential and the build
#            dependencies that debian/control lists installed (apt-get
#            build-dep): those are then proven complete;
#   install  the package installs with apt-get install ./... in the root,
#            and the installed vorago reaches its title screen;
#   same     a second clone, in a folder with a space, in the root (where
#            more is installed), builds the same packages byte for byte;
#   test     the test command (scripts/test.sh unless another is given)
#            passes whole, in the clone made clean again.
# Play runs first so that its package list is proven on its own, before
# the other commands install more; the build root serves the same end for
# the package's build dependencies, and shares the root's downloads.  The time of each step is printed at the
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
build_root=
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
# in_build_root DIR COMMAND...: the same inside the build root.
in_root() { chroot_in "$root" "$@"; }
in_build_root() { chroot_in "$build_root" "$@"; }
chroot_in() {
  local as=() into=$1
  shift
  if [ "$1" = --user ]; then as=(--userspec=65534:65534); shift; fi
  exec chroot "${as[@]}" "$into" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
    bash -c 'cd "$1" && shift && exec "$@"' in_root "$@"
}

# mount_root ROOT: the machine's kernel file systems and devices in ROOT.
mount_root() {
  local fs
  for fs in /proc /sys /dev /dev/pts /dev/shm; do
    mount --bind "$fs" "$1$fs"
  done
}

# make_build_root: the build root, a copy of the root as bootstrapped, kept
# inside it (so that cleaning up the root cleans it up too), with the
# root's downloaded packages shared.
make_build_root() {
  local entry
  build_root=$root/build-root
  mkdir -m 755 "$build_root"
  for entry in "$root"/* "$root"/.[!.]*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    [ "$entry" = "$build_root" ] || cp -a "$entry" "$build_root/"
  done
  mount --bind "$root/var/cache/apt/archives" "$build_root/var/cache/apt/archives"
}

# clone ROOT DIR: the committed HEAD of this checkout, cloned into DIR in ROOT.
clone() {
  local dir=$1$2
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
version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$src/debian/changelog")
deb=build-deb/vorago_${version}_$(dpkg --print-architecture).deb

# The package built in the build root, installed in the root, and the
# installed game started from PATH in root's home folder.
install_and_play() {
  in_root /src/vorago bash -c "DEBIAN_FRONTEND=noninteractive apt-get install -y /build-root/src/vorago/$deb && cd /root && $xvfb /src/vorago/scripts/title-esc.sh 60 vorago"
}

# The source package, the binary package and its debug symbols.
same_packages() {
  local first=$build_root/src/vorago/build-deb second="$root/src/second place/vorago/build-deb" f
  for f in vorago_"$version".dsc vorago_"$version".tar.xz "$(basename "$deb")" \
           "vorago-dbgsym_${version}_$(dpkg --print-architecture).deb"; do
    cmp "$first/$f" "$second/$f" || { say "the two builds' $f differ"; return 1; }
    echo "$f: the same bytes from the build root's /src/vorago and the root's /src/second place/vorago"
  done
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
make_build_root
mount_root "$root"
mount_root "$build_root"
clone "$root" /src/vorago
clone "$root" "/src/second place/vorago"
clone "$build_root" /src/vorago
step refuse refuse
step tools in_root /src/vorago scripts/deps.sh title
step play in_root /src/vorago bash -c "$xvfb scripts/title-esc.sh 1800 scripts/play.sh"
step package in_build_root /src/vorago packaging/build-deb.sh
step install install_and_play
step same in_root "/src/second place/vorago" packaging/build-deb.sh
same_packages
git -C "$root/src/vorago" clean -q -d -f -x
step test in_root /src/vorago "$test_command"
