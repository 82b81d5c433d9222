#!/usr/bin/env bash
# run-in-win98-prefix.sh PREFIX PROGRAM [ARGS...]
# Runs a Windows test program in a Wine prefix that reports Windows 98
# (platform 1), creating the prefix on first use, and stops that prefix's
# server afterwards. Other prefixes are left alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../../../scripts"
prefix=$1
shift
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
trap '"$scripts/wine-prefix.sh" stop' EXIT
"$scripts/wine-prefix.sh" ensure
if [ ! -f "$prefix/.vantrel-win98" ]; then
  wine winecfg -v win98 >/dev/null 2>&1
  wineserver -w
  touch "$prefix/.vantrel-win98"
fi
"$scripts/wine-run.sh" "$@"
