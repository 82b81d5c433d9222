#!/usr/bin/env bash
# The demo: the stamped installer installs the sample product unattended into
# a Wine prefix of its own (build/demo/wineprefix), then shows what it put on
# the machine. A previous demo installation is removed first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
installer="$root/build/win32/VantrelInstaller.exe"
export WINEPREFIX="$root/build/demo/wineprefix" WINEARCH=win32 WINEDEBUG=-all
trap 'scripts/wine-prefix.sh stop' EXIT
scripts/wine-prefix.sh ensure

dir='C:\Program Files\Corvane Vantrel'
unix_dir="$WINEPREFIX/drive_c/Program Files/Corvane Vantrel"
uninstall_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel'

section() { printf '\n=== %s\n' "$1"; }

# The sample server's service is named after its folder (product/SampleService.h);
# its COM class has a fixed key (product/CfgManipClass.h).
service_key='HKLM\System\CurrentControlSet\Services\Vantrel C:|Program Files|Corvane Vantrel'
class_key='HKLM\SOFTWARE\Classes\CLSID\{147E25C3-6B3E-43CA-9E18-AA048EF46576}'

progid_key='HKLM\SOFTWARE\Classes\Corvane.Vantrel.4.10.Settings'

# Windows paths of the files found under a folder of the prefix.
windows_paths() { find "$@" -name '*.lnk' 2>/dev/null | sed "s|^$WINEPREFIX/drive_c|C:|; s|/|\\\\|g"; }

# Start from a machine without the product: a previous demo installation is
# removed by its own uninstaller; whatever an older build left goes by hand.
if [ -f "$unix_dir/uninst.exe" ]; then
  wine "$unix_dir/uninst.exe" Vantrel -unat >/dev/null 2>&1 || true
  sleep 2
fi
[ -f "$unix_dir/Vantrel.exe" ] && wine "$unix_dir/Vantrel.exe" /unregserver >/dev/null 2>&1 || true
for key in "$class_key" "$uninstall_key" 'HKLM\SOFTWARE\Classes\.vrs' "$progid_key"; do
  wine reg delete "$key" /f >/dev/null 2>&1 || true
done
rm -rf "$unix_dir"
find "$WINEPREFIX/drive_c/users" -type d -name 'Corvane Vantrel' -prune -exec rm -rf {} + 2>/dev/null || true

section "VantrelInstaller.exe -?   (usage)"
set +e
wine "$installer" -? 
echo "exit code: $?"

section "VantrelInstaller.exe -installDir=\"$dir\" -acceptEULA"
wine "$installer" "-installDir=$dir" -acceptEULA
code=$?
set -e
echo "exit code: $code"

section "Installed files ($dir)"
ls -l "$unix_dir" 2>/dev/null || echo "(none)"

section "Shortcuts (read back through the shell link object)"
mapfile -t links < <(windows_paths "$WINEPREFIX/drive_c/users" "$WINEPREFIX/drive_c/ProgramData" |
                     grep -i 'Vantrel' || true)
if [ ${#links[@]} -gt 0 ]; then
  wine build/win32/ShortcutInfo.exe "${links[@]}" | tr -d '\r'
else
  echo "(none)"
fi

section "Settings-file association (HKLM\\SOFTWARE\\Classes\\.vrs and its ProgID)"
wine reg query 'HKLM\SOFTWARE\Classes\.vrs' 2>/dev/null | tr -d '\r' || echo "(none)"
wine reg query "$progid_key" /s 2>/dev/null | tr -d '\r' || echo "(none)"

section "Service ($service_key)"
wine reg query "$service_key" 2>/dev/null | tr -d '\r' || echo "(none)"

section "COM server ($class_key)"
wine reg query "$class_key" /s 2>/dev/null | tr -d '\r' || echo "(none)"

section "Uninstall entry ($uninstall_key)"
wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | grep -v 'UninstallParam' || echo "(none)"

section "Its UninstallParam, one token a line (what the uninstaller replays)"
wine reg query "$uninstall_key" /v UninstallParam 2>/dev/null | tr -d '\r' |
  sed -n 's/^ *UninstallParam *REG_SZ *//p' | sed 's/" "/"\n"/g; s/^ //' || echo "(none)"

section "Product key (HKLM\\SOFTWARE\\Corvane)"
wine reg query 'HKLM\SOFTWARE\Corvane' >/dev/null 2>&1 && echo "present" || echo "(none)"
exit "$code"
