#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that the named commands need
# (scripts/packages.txt) and that are not installed yet.  Without root and
# without sudo it names them in one line and fails.
# Usage: scripts/deps.sh COMMAND...   (play, test, package, fuzz, bench, fresh, title)
set -euo pipefail
list=$(dirname "$0")/packages.txt
[ $# -gt 0 ] || { echo "usage: $0 COMMAND...   (see $list)" >&2; exit 2; }

want=()
for command in "$@"; do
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
[ ${#missing[@]} -eq 0 ] && exit 0
# The same package may be needed by two of the commands.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "vorago: Debian packages are missing; as root, run: apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
