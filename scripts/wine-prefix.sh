#!/usr/bin/env bash
# The Wine prefix of a test run.
#   wine-prefix.sh ensure   create $WINEPREFIX when it does not exist yet
#   wine-prefix.sh fresh    delete it and create it anew
#   wine-prefix.sh stop     stop its wineserver
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko prompt during prefix creation.
export WINEDLLOVERRIDES="mscoree,mshtml="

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

case "${1:-}" in
  ensure) [ -f "$WINEPREFIX/system.reg" ] || create ;;
  fresh) wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"; create ;;
  stop) wineserver -k 2>/dev/null || true ;;
  *) echo "usage: wine-prefix.sh ensure|fresh|stop" >&2; exit 2 ;;
esac
