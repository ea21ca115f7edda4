#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that a task needs and that are
# not installed yet.  Usage: scripts/deps.sh play|test
set -euo pipefail

play_pkgs=(build-essential cmake pkg-config liballegro4-dev)
test_pkgs=("${play_pkgs[@]}" libgtest-dev xvfb xauth xdotool
           imagemagick clang libclang-rt-dev stress-ng
           desktop-file-utils appstream man-db lintian dpkg-dev libbenchmark-dev)

case "${1:-}" in
  play) want=("${play_pkgs[@]}") ;;
  test) want=("${test_pkgs[@]}") ;;
  *) echo "usage: $0 play|test" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
