#!/usr/bin/env bash
# The installer's self-check against native sha1sum on the same 64 MiB stamped
# file: the installer (or, before it links, the stamped test probe) with 64 MiB
# of data appended and stamped again. Prints figures and ratios, stores
# nothing. Called by scripts/bench.sh; HOST_BUILD and WIN32_BUILD name other
# build trees.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host=${HOST_BUILD:-$root/build/host}
win=${WIN32_BUILD:-$root/build/win32}
work=$win/bench-data/integrity
export WINEPREFIX=${WINEPREFIX:-$win/wineprefix} WINEARCH=win32 WINEDEBUG=-all

. "$root/scripts/bench-lib.sh"
# The installer's "-?" exits 200: timed runs here care for the time alone.
quietly() { "$@" >/dev/null 2>&1 || true; }

installer=$win/VantrelInstaller.exe
base=$installer
[ -f "$base" ] || base=$win/tests/package/IntegrityProbe.exe
[ -f "$base" ] || { echo "bench-integrity: neither $installer nor the test probe is built" >&2; exit 1; }

mkdir -p "$work"
small=$work/small.exe
big=$work/big.exe
cp "$base" "$small"
cp "$base" "$big"
head -c $((64 << 20)) /dev/urandom >> "$big"
"$host/tools/vantrel-stamp" "$big"
"$root/scripts/wine-prefix.sh" ensure

bytes=$(stat -c %s "$big")
line=$(wine "$win/bench/IntegrityBench.exe" "$(winepath -w "$big")" 5 | tr -d '\r')
case "$line" in *verified=1*) ;; *) echo "bench-integrity: the stamped file did not verify: $line" >&2; exit 1 ;; esac
check=${line#seconds=}; check=${check%% *}
native=$(best_of 5 quietly sha1sum "$big")

echo "integrity check ($(mib "$bytes") MiB stamped file, $(basename "$base") + 64 MiB)"
printf '  self-check under Wine:      %8.3f s  %7.1f MiB/s\n' "$check" "$(echo "$bytes / $check / 1048576" | bc -l)"
printf '  sha1sum (native, process):  %8.3f s  %7.1f MiB/s\n' "$native" "$(echo "$bytes / $native / 1048576" | bc -l)"
printf '  throughput ratio check/sha1sum: %.3f   (aim >= 0.9)\n' "$(echo "$native / $check" | bc -l)"

# The whole installer: "-?" reads no option before the check, so the extra
# time of the big copy over the small one is the check of the 64 MiB.
if [ "$base" = "$installer" ]; then
  t_small=$(best_of 9 quietly wine "$small" -?)
  t_big=$(best_of 9 quietly wine "$big" -?)
  extra=$(echo "$t_big - $t_small" | bc -l)
  if [ "$(echo "$extra > 0.001" | bc -l)" = 1 ]; then
    printf '  installer -? big vs small:  %8.3f s extra for 64 MiB  %7.1f MiB/s\n' "$extra" \
      "$(echo "67108864 / $extra / 1048576" | bc -l)"
    printf '  throughput ratio installer/sha1sum: %.3f   (whole processes, noisier)\n' \
      "$(echo "($native * 67108864 / $bytes) / $extra" | bc -l)"
  else
    echo "  installer -? big vs small: difference below the noise ($extra s)"
  fi
fi
rm -f "$small" "$big"
