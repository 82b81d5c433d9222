#!/usr/bin/env bash
# Runs a Windows program under Wine in the test prefix of the build tree
# (never ~/.wine). Used by ctest as the cross-compiling emulator.
# WINEPREFIX names the prefix; it is created on first use. EXTRA_DLL_OVERRIDES
# adds DLL overrides, e.g. "uxtheme=d" for a system without that library.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:=$here/../build/win32/wineprefix}"
export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all
# No menu entries on the Linux side for the shortcuts that tests create: Wine's
# menu builder would also hold the shortcuts' targets open for a moment after
# each one, so that a test cleaning up at once could not delete them.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml=${EXTRA_DLL_OVERRIDES:+;$EXTRA_DLL_OVERRIDES}"
"$here/wine-prefix.sh" ensure
exec wine "$@"
