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
# Wine tests share one prefix and one display; run them one at a time.
xvfb-run -a ctest --test-dir build/win32 --output-on-failure
