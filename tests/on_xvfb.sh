#!/usr/bin/env bash
# Runs COMMAND... on an X server of its own: the unit tests share one
# program, and so one server, whatever else runs beside them.
# Usage: tests/on_xvfb.sh COMMAND...
set -euo pipefail
. "$(dirname "$0")/e2e/lib/xvfb.bash"
with_xvfb 1024x768x24 "$@"
