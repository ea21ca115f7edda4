#!/usr/bin/env bash
# Installs what is missing, builds the game and plays it as the menu
# entry starts it (packaging/vorago.desktop.in: --default-scale fit, the
# largest window that fits unless the settings file names a scale),
# handing on any argument given here: scripts/play.sh --scale 2.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORAGO_TESTS=OFF
cmake --build build -j"$(nproc)"
# The game reads its sounds from the folder it runs in: the build folder
# holds a copy of them beside the program.
cd build
exec ./vorago --default-scale fit "$@"
