#!/usr/bin/env bash
# Builds the game's Debian packages from debian/ with dpkg-buildpackage
# (debhelper, Debian's build flags, hardening included) and prints the path
# of the binary package, vorago_<version>_<arch>.deb.  dpkg-buildpackage
# writes its results beside the source folder, so it builds a copy of the
# sources in a temporary folder; the build folder then receives the source
# package, the binary and debug packages, the .buildinfo and the .changes,
# and the build's log (build.log).  The same sources give the same bytes in
# any folder: the time stamps are the changelog's, and the folders are
# written into the program under fixed names (debian/rules).
# Usage: packaging/build-deb.sh [BUILD_FOLDER]   (default: build-deb)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
"$src/scripts/deps.sh" package
out=$(mkdir -p "${1:-$src/build-deb}" && cd "${1:-$src/build-deb}" && pwd)
work=$(mktemp -d /tmp/vorago-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
tree=$work/vorago-$version
mkdir "$tree"
# The files git tracks or would track, as they are now, but for this
# build's own folder; without git, all but the history and the build
# folders.
if command -v git >/dev/null && git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  git -C "$src" ls-files -z --cached --others --exclude-standard --deduplicate |
    while IFS= read -r -d '' f; do
      case $src/$f in "$out"/*) continue ;; esac
      if [ -e "$src/$f" ] || [ -L "$src/$f" ]; then printf '%s\0' "$f"; fi
    done |
    tar -C "$src" --null --no-recursion -T - -cf - | tar -C "$tree" -xf -
else
  tar -C "$src" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$tree" -xf -
fi

if ! (cd "$tree" && dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log" >&2
  echo "vorago: the package build failed; its log: $out/build.log" >&2
  exit 1
fi
rm -f "$out"/vorago_* "$out"/vorago-dbgsym_*
find "$work" -maxdepth 1 -type f -name 'vorago*' -exec mv -t "$out" {} +
ls "$out"/vorago_"$version"_*.deb
