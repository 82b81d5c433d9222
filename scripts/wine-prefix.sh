#!/usr/bin/env bash
# The Wine prefix of a test run.
#   wine-prefix.sh ensure   create $WINEPREFIX when it does not exist yet
#   wine-prefix.sh fresh    delete it and create it anew
#   wine-prefix.sh start    ensure it, and keep its wineserver alive until stop
#   wine-prefix.sh restart  end its wineserver (writing the registry files to
#                           disk) and start a kept-alive one again
#   wine-prefix.sh stop     stop its wineserver
#
# A Wine program started while no wineserver runs for its prefix pays for
# starting the server and the prefix's system processes first, several times
# the program's own start. A test run therefore keeps one server alive from
# start to stop; a test that needs the registry files on disk, or a server
# that has not seen earlier tests, asks for it with restart.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko prompt during prefix creation, and no Linux menu entries for
# the shortcuts of test installations (see wine-run.sh).
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="

create() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wine-prefix: could not create $WINEPREFIX" >&2; exit 1; }
  fi
}

# A server that stays when its last program ends. wineserver -p returns at
# once when a server of the prefix runs already (it is then told to persist).
keep_alive() {
  # A server that runs already makes it exit with 2; it persists all the same.
  wineserver -p || true
  # Bring up the prefix's system processes and its desktop now. The desktop
  # process lives as long as the server and inherits the inheritable handles
  # of whichever program starts it: started by a test, it would hold that
  # test's output pipe open for the rest of the run.
  wine rundll32.exe user32.dll,MessageBeep >/dev/null 2>&1 || true
}

stop() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

case "${1:-}" in
  ensure) [ -f "$WINEPREFIX/system.reg" ] || create ;;
  fresh) stop; rm -rf "$WINEPREFIX"; create ;;
  start) [ -f "$WINEPREFIX/system.reg" ] || create; keep_alive ;;
  restart) stop; keep_alive ;;
  stop) stop ;;
  *) echo "usage: wine-prefix.sh ensure|fresh|start|restart|stop" >&2; exit 2 ;;
esac
