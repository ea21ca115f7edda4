#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that the named commands need
# (scripts/packages.txt) and that are not installed yet; for the package
# command also the build dependencies that debian/control lists (apt-get
# build-dep).  Without root and without sudo it names them in one line and
# fails.
# Usage: scripts/deps.sh COMMAND...   (play, test, package, fuzz, bench, fresh, title)
set -euo pipefail
list=$(dirname "$0")/packages.txt
source_folder=$(cd "$(dirname "$0")/.." && pwd)/
[ $# -gt 0 ] || { echo "usage: $0 COMMAND...   (see $list)" >&2; exit 2; }

want=()
build_deps=0
for command in "$@"; do
  [ "$command" = package ] && build_deps=1
  known=0
  while read -r package commands; do
    case $package in ''|'#'*) continue ;; esac
    for c in $commands; do
      [ "$c" = "$command" ] && { want+=("$package"); known=1; }
    done
  done <"$list"
  [ $known -eq 1 ] || { echo "vorago: no package in $list is needed by '$command'" >&2; exit 2; }
done

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# dpkg-checkbuilddeps comes with dpkg-dev, itself in build-essential.
if [ $build_deps -eq 1 ] && (cd "$source_folder" && dpkg-checkbuilddeps) >/dev/null 2>&1; then
  build_deps=0
fi
[ ${#missing[@]} -eq 0 ] && [ $build_deps -eq 0 ] && exit 0
# The same package may be needed by two of the commands.
[ ${#missing[@]} -eq 0 ] || mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
install=()
[ ${#missing[@]} -eq 0 ] || install+=("apt-get install --no-install-recommends ${missing[*]}")
[ $build_deps -eq 0 ] || install+=("apt-get build-dep --no-install-recommends $(printf %q "$source_folder")")

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "vorago: Debian packages are missing; as root, run: apt-get update$(printf ' && %s' "${install[@]}")" >&2
    exit 1
  fi
  sudo=(sudo)
fi
what=${missing[*]}
[ $build_deps -eq 0 ] || what="${what:+$what and }the build dependencies of debian/control"
echo "Installing: $what"
"${sudo[@]}" apt-get update
[ ${#missing[@]} -eq 0 ] ||
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
[ $build_deps -eq 0 ] ||
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get build-dep -y --no-install-recommends "$source_folder"
