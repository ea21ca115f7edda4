#!/usr/bin/env bash
# Builds the Debian package of the game, vorago_<version>_<arch>.deb, with
# Debian's build flags (hardening included) and prints its path.  The same
# sources give the same bytes in any folder: the time stamps are the
# changelog's, and the source and build folders are written into the
# program under fixed names.
# Usage: packaging/build-deb.sh [BUILD_FOLDER]   (default: build-deb)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
"$src/scripts/deps.sh" package
out=$(mkdir -p "${1:-$src/build-deb}" && cd "${1:-$src/build-deb}" && pwd)
cd "$src"

SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
export SOURCE_DATE_EPOCH
# dpkg-buildflags would map only the folder it runs in, and cannot quote a
# path holding a space: CMake maps both folders instead (VORAGO_MAP_PATHS).
eval "$(DEB_BUILD_MAINT_OPTIONS='hardening=+all reproducible=-fixfilepath,-fixdebugpath' \
        dpkg-buildflags --export=sh)"
cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=None -DVORAGO_TESTS=OFF -DVORAGO_MAP_PATHS=ON \
      -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build "$out" -j"$(nproc)" --target vorago >/dev/null

rm -f "$out"/vorago_*.deb
(cd "$out" && cpack -G DEB >cpack.log 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
ls "$out"/vorago_*.deb
