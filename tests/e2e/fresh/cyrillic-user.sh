#!/usr/bin/env bash
# A user named in Cyrillic on a Western Windows: a Wine prefix created for
# this test alone with the user "Алексей", so that the profile, the Start
# menu and the temporary folder all lie under C:\users\Алексей, and the
# end-to-end program's CyrillicProfile tests run in it with code page 1252.
#   cyrillic-user.sh <repository> <build folder>
set -euo pipefail
repo=$1
build=$2
export WINEPREFIX="$build/cyrillic-prefix"
trap '"$repo/scripts/wine-prefix.sh" stop; rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"' EXIT
export USER=Алексей LC_ALL=C.UTF-8
"$repo/scripts/wine-prefix.sh" fresh
[ -d "$WINEPREFIX/drive_c/users/$USER" ] || { echo "cyrillic-user: no profile for $USER" >&2; exit 1; }
"$repo/scripts/wine-run.sh" "$build/tests/e2e/InstallerE2ETest.exe" --gtest_filter='CyrillicProfile.*'
