#!/usr/bin/env bash
# Screenshots of the installer dialog for README.md, taken from the real
# installer of the Windows build running under Wine on a virtual X display
# of a common size (1920 by 1080): the dialog is brought into its typical
# states by InstallerPilot (the test tool that works the dialog like a
# person), each window is captured with xwd and turned into a PNG file in
# docs/ with netpbm. Every picture is taken twice, on a screen of 96 DPI
# (docs/<name>.png) and of 144 DPI, 150 % (docs/<name>-144dpi.png).
#
#   scripts/screenshots.sh      (after make win32)
#
# Two existing sites are shown from entries of their own in the prefix's
# Windows Uninstall key, and the DPI from the current user's "LogPixels";
# both are put back at the end. Nothing is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/win32
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEARCH=win32 WINEDEBUG=-all

if [ "${1:-}" != "--on-display" ]; then
  for f in "$build/VantrelInstaller.exe" "$build/tests/tools/InstallerPilot.exe"; do
    [ -f "$f" ] || { echo "screenshots: $f is missing; run make win32 first" >&2; exit 1; }
  done
  scripts/wine-prefix.sh ensure
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --on-display
fi

mkdir -p docs
title="Corvane Vantrel 4.10 Installer"
uninstall='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
desktop='HKCU\Control Panel\Desktop'

pilot() {
  wine "$build/tests/tools/InstallerPilot.exe" --timeout=60 "dialog=$title" "$@" >/dev/null
}

# The window of that caption as docs/<name><suffix>.png.
shot() {
  sleep 1
  xwd -silent -name "$1" | xwdtopnm 2>/dev/null | pnmtopng >"docs/$2$suffix.png"
  echo "docs/$2$suffix.png"
}

# Runs the installer without options (interactive) in the background.
start_installer() {
  wine "$build/VantrelInstaller.exe" >/dev/null 2>&1 &
  installer=$!
}

finish_installer() {
  pilot "click=Cancel" gone
  wait "$installer" || true
}

add_site() {
  wine reg add "$uninstall\\$1" /v InstallDir /d "$2" /f >/dev/null
  wine reg add "$uninstall\\$1" /v Version /d "$3" /f >/dev/null
}

remove_sites() {
  wine reg delete "$uninstall\\Vantrel" /f >/dev/null 2>&1 || true
  wine reg delete "$uninstall\\Vantrel-Lab" /f >/dev/null 2>&1 || true
}

# The DPI of the programs started from now on; the value the prefix had
# comes back at the end.
logpixels=$(wine reg query "$desktop" /v LogPixels 2>/dev/null | tr -d '\r' | awk '$1 == "LogPixels" { print $3 }' || true)
set_dpi() {
  wine reg add "$desktop" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
}
restore() {
  remove_sites
  if [ -n "$logpixels" ]; then
    wine reg add "$desktop" /v LogPixels /t REG_DWORD /d "$logpixels" /f >/dev/null
  else
    wine reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1 || true
  fi
}
trap restore EXIT

for dpi in 96 144; do
  set_dpi "$dpi"
  suffix=$([ "$dpi" = 96 ] || echo "-${dpi}dpi")

  # A first installation: the licence still to accept, a new default site.
  start_installer
  pilot
  shot "$title" dialog-first-start
  # Accepted, and a named site typed in.
  pilot "click=I agree to accept all the terms of this License Agreement" "click=Install new named site:" \
    "type=Vantrel -=Lab"
  shot "$title" dialog-named-site
  # The description of the package, beside the dialog.
  pilot "link=What's in the package"
  shot "Corvane Vantrel 4.10 Package Contents" package-contents
  finish_installer

  # A machine with an older default site and a named site: the dialog opens
  # on upgrading the default site.
  add_site Vantrel 'C:\Program Files\Corvane Vantrel' 4.07
  add_site Vantrel-Lab 'D:\Servers\Vantrel-Lab' 4.10
  start_installer
  pilot "click=I agree to accept all the terms of this License Agreement"
  shot "$title" dialog-existing-sites
  finish_installer
  remove_sites
done
