#!/usr/bin/env bash
# A machine that has just come up: a Wine prefix created for this test alone,
# one unattended installation, and at once, in the same server session, the
# registered removal. It must end with 0 and leave nothing of the site: no
# files, no Start-menu folder, no Uninstall entry, no service.
#   round-trip.sh <repository> <build folder>
set -euo pipefail
repo=$1
build=$2
export WINEPREFIX="$build/fresh-prefix"
trap '"$repo/scripts/wine-prefix.sh" stop; rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"' EXIT
"$repo/scripts/wine-prefix.sh" fresh
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="

fail() { echo "round trip: $*" >&2; exit 1; }

site=Vantrel-Fresh
uninstall_key="HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$site"
service_key="HKLM\\System\\CurrentControlSet\\Services\\Vantrel C:|Program Files|$site"

wine "$build/VantrelInstaller.exe" "-site=$site" -acceptEULA || fail "the installation ended with $?"
wine reg query "$service_key" >/dev/null 2>&1 || fail "no service after the installation"

# "UninstallString" is the quoted uninstaller path, a blank, the site, a blank.
registered=$(wine reg query "$uninstall_key" /v UninstallString | tr -d '\r' |
             sed -n 's/^ *UninstallString *REG_SZ *//p')
program=$(printf '%s' "$registered" | sed -n 's/^"\([^"]*\)" .*/\1/p')
arguments=$(printf '%s' "$registered" | sed -n 's/^"[^"]*" //p')
[ -n "$program" ] || fail "no registered uninstaller: '$registered'"
set +e
wine "$program" $arguments -unat
code=$?
set -e
[ $code -eq 0 ] || fail "the removal ended with $code"

# The relaunched copy removes the install directory once the first uninstaller has ended.
unix_dir="$WINEPREFIX/drive_c/Program Files/$site"
for _ in $(seq 50); do [ -e "$unix_dir" ] || break; sleep 0.2; done
[ ! -e "$unix_dir" ] || fail "left: $(ls -A "$unix_dir")"
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the Uninstall entry is left"
! wine reg query "$service_key" >/dev/null 2>&1 || fail "the service is left"
left=$(find "$WINEPREFIX/drive_c/users" "$WINEPREFIX/drive_c/ProgramData" -iname "*$site*" 2>/dev/null || true)
[ -z "$left" ] || fail "left in the Start menu: $left"
echo "round trip in a new prefix: installed, removed with 0, nothing left"
