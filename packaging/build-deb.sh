#!/usr/bin/env bash
# Builds the Debian package of the game, vorago_<version>_<arch>.deb, with
# Debian's build flags (hardening included) and prints its path.
# Usage: packaging/build-deb.sh [BUILD_FOLDER]   (default: build-deb)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$src/build-deb}" && cd "${1:-$src/build-deb}" && pwd)
cd "$src"

# -ffile-prefix-map keeps the build folder's path out of the program.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=None -DVORAGO_TESTS=OFF \
      -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build "$out" -j"$(nproc)" --target vorago >/dev/null

rm -f "$out"/vorago_*.deb
(cd "$out" && cpack -G DEB >cpack.log 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
ls "$out"/vorago_*.deb
