#!/usr/bin/env bash
# Cuts that end the Wine server too, driven from the host: a test program
# inside the prefix would end with it. A prefix of its own, new; the test
# build of the installer waits at a point (a fault point's "hang"), and the
# whole prefix is then cut off there: either every program ended and the
# server saved (wineserver -k), or the server killed outright, so that the
# registry changes it had not saved are lost as at a power cut. The same
# command run again must leave a clean installation (the files as a clean
# installation writes them, the entry and the service there), and the
# registered removal must then leave nothing of the site.
#   server-cut.sh <repository> <build folder>
set -euo pipefail
repo=$1
build=$2
export WINEPREFIX="$build/cut-prefix"
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="

fail() { echo "server cut: $*" >&2; exit 1; }

# The processes of this prefix (this script made it, so they are its own).
prefix_pids() {
  local pid
  for pid in $(ps -eo pid=); do
    [ "$pid" != "$$" ] || continue
    { tr '\0' '\n' < "/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0
}
end_prefix() {
  wineserver -k 2>/dev/null || true
  local pids; pids=$(prefix_pids)
  [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
}
trap 'end_prefix; rm -rf "$WINEPREFIX" "$WINEPREFIX.lock" "$build/cut-work"' EXIT
"$repo/scripts/wine-prefix.sh" fresh

work="$build/cut-work"
rm -rf "$work"; mkdir -p "$work"
site=Vantrel-ServerCut
drive_c="$WINEPREFIX/drive_c"
mkdir -p "$drive_c/ServerCut"
dir_win="C:\\ServerCut\\$site"
dir_unix="$drive_c/ServerCut/$site"
installer="$(winepath -w "$build/VantrelInstaller.exe")"
faulty="$(winepath -w "$build/VantrelFaultyInstaller.exe")"
marker_unix="$work/hanging"
marker_win="$(winepath -w "$marker_unix")"
uninstall_key="HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$site"
service_key="HKLM\\System\\CurrentControlSet\\Services\\Vantrel C:|ServerCut|$site"

tree() { (cd "$dir_unix" && find . -type f -exec sha1sum {} + | sort -k 2) 2>/dev/null || true; }
install() { wine "$1" "-installDir=$dir_win" -acceptEULA > "$work/out.txt" 2>&1; }
remove() {
  local registered program
  registered=$(wine reg query "$uninstall_key" /v UninstallString | tr -d '\r' | sed -n 's/^ *UninstallString *REG_SZ *//p')
  program=$(printf '%s' "$registered" | sed -n 's/^"\([^"]*\)" .*/\1/p')
  [ -n "$program" ] || fail "$1: no registered uninstaller"
  wine "$program" "$site" -unat > "$work/removal.txt" 2>&1 || fail "$1: the removal ended with $? $(cat "$work/removal.txt")"
  for _ in $(seq 50); do [ -e "$dir_unix" ] || break; sleep 0.2; done
  [ ! -e "$dir_unix" ] || fail "$1: left after the removal: $(ls -A "$dir_unix")"
  ! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "$1: the Uninstall entry is left"
  ! wine reg query "$service_key" >/dev/null 2>&1 || fail "$1: the service is left"
  [ ! -e "$drive_c/Program Files/Corvane" ] || fail "$1: the journal's folder is left"
  local left
  left=$(find "$drive_c/users" "$drive_c/ProgramData" -iname "*$site*" 2>/dev/null || true)
  [ -z "$left" ] || fail "$1: left in the Start menu: $left"
}

# What a clean installation writes.
install "$installer" || fail "the clean installation ended with $?"
clean=$(tree)
remove "clean installation"

# point | how the prefix is cut off | what is installed first
cases=(
  "line:Installing $dir_win\\license.txt|kill|"
  "line:Registering server |kill|"
  "line:Corvane Vantrel 4.10 installation completed.|kill|"
  "line:Registering uninstaller|k|"
  "line:Removing $dir_win\\Vantrel.exe|k|$faulty"
)
for c in "${cases[@]}"; do
  IFS='|' read -r point how first <<< "$c"
  label="$point ($how)"
  if [ -n "$first" ]; then
    install "$first" || fail "$label: the installation before ended with $?"
  fi
  rm -f "$marker_unix"
  VANTREL_TEST_FAULT="hang@$point" VANTREL_TEST_HANG_MARKER="$marker_win" \
    wine "$faulty" "-installDir=$dir_win" -acceptEULA > "$work/cut.txt" 2>&1 &
  cut=$!
  for _ in $(seq 600); do [ -e "$marker_unix" ] && break; sleep 0.1; done
  [ -e "$marker_unix" ] || fail "$label: the run did not get there: $(cat "$work/cut.txt")"
  if [ "$how" = kill ]; then
    server=""
    for pid in $(prefix_pids); do
      case "$({ cat "/proc/$pid/comm"; } 2>/dev/null)" in wineserver*) server=$pid ;; esac
    done
    [ -n "$server" ] || fail "$label: no server"
    kill -9 "$server"
    pids=$(prefix_pids)
    [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
  else
    wineserver -k
  fi
  wait "$cut" 2>/dev/null || true
  [ -e "$drive_c/Program Files/Corvane/Journal/$site.journal" ] || fail "$label: no journal after the cut"
  if wine reg query "$uninstall_key" >/dev/null 2>&1; then entry="the entry there"; else entry="no entry"; fi
  echo "cut off at '$point' ($how): $(ls "$dir_unix" 2>/dev/null | wc -l) files, $entry"

  install "$installer" || fail "$label: the run again ended with $?: $(cat "$work/out.txt")"
  grep -q "^Rolling back the interrupted installation of $site" "$work/out.txt" ||
    fail "$label: no rollback of the interrupted run: $(cat "$work/out.txt")"
  [ "$(tree)" = "$clean" ] || fail "$label: the files differ from a clean installation"
  wine reg query "$uninstall_key" /v Version | grep -q "4.10" || fail "$label: no entry"
  wine reg query "$service_key" >/dev/null 2>&1 || fail "$label: no service"
  remove "$label"
  echo "  the run again installed, the removal left nothing"
done
