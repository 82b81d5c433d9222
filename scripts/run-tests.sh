#!/usr/bin/env bash
# Runs every test: the host build natively, then the Windows build under Wine
# in a prefix created anew for this run inside the build tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

ctest --test-dir build/host --output-on-failure -j"$(nproc)"

export WINEPREFIX="$root/build/win32/wineprefix"
trap 'scripts/wine-prefix.sh stop' EXIT
scripts/wine-prefix.sh fresh
# Wine tests share one prefix and one display; run them one at a time, with
# one wineserver kept alive for the whole run (started on the display, so that
# the prefix's desktop process has it), so that each test pays only its own
# start.
xvfb-run -a bash -c 'scripts/wine-prefix.sh start && ctest --test-dir build/win32 --output-on-failure "$@";
                     code=$?; scripts/wine-prefix.sh stop; exit $code' run-tests "$@"
