#!/usr/bin/env bash
# make bench: figures and ratios of the installer's hot paths and of the whole
# installation against a peer installer and the decode limit, printed, never
# stored. Needs the host build (tools) and the Windows build (bench programs);
# HOST_BUILD and WIN32_BUILD name other build trees.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host=${HOST_BUILD:-$root/build/host}
win=${WIN32_BUILD:-$root/build/win32}
work=$win/bench-data
export WINEPREFIX=${WINEPREFIX:-$win/wineprefix}

. "$root/scripts/bench-lib.sh"

# --- Package writer -------------------------------------------------------
# 64 MiB in eight files, half text-like (compresses well), half random.
mkdir -p "$work"
payload=$work/payload
package=$work/package.bin
if [ ! -f "$package" ] || [ "$host/tools/vantrel-pack" -nt "$package" ]; then
  rm -rf "$payload" && mkdir -p "$payload"
  python3 - "$payload" <<'PY'
import os, random, sys
rng = random.Random(64)
words = [w.encode() for w in "vantrel site service key uninstall registry path value server".split()]
for i in range(4):
    text = bytearray()
    while len(text) < 8 << 20:
        text += rng.choice(words) + b" "
    open(os.path.join(sys.argv[1], "text%d.txt" % i), "wb").write(text[:8 << 20])
    open(os.path.join(sys.argv[1], "random%d.bin" % i), "wb").write(rng.randbytes(8 << 20))
PY
  echo "building the 64 MiB package (32 MiB dictionary)..."
  "$host/tools/vantrel-pack" "$payload" "$package"
fi
"$root/scripts/wine-prefix.sh" ensure

out_dir=$work/out
native_out=$work/native.raw
writer_line=
writer_best=
for _ in 1 2 3; do
  rm -rf "$out_dir" && mkdir -p "$out_dir"
  line=$(WINEDEBUG=-all WINEARCH=win32 wine "$win/bench/WriterBench.exe" "$(winepath -w "$package")" \
           "$(winepath -w "$out_dir")" 2>&1 >/dev/null | tr -d '\r' | grep '^seconds=')
  s=${line#seconds=}; s=${s%% *}
  if [ -z "$writer_best" ] || [ "$(echo "$s < $writer_best" | bc -l)" = 1 ]; then
    writer_best=$s
    writer_line=$line
  fi
done
for f in "$payload"/*; do cmp -s "$f" "$out_dir/$(basename "$f")" || { echo "writer output differs: $f" >&2; exit 1; }; done
native=$(best_of 3 sh -c "xz --format=lzma -d -c '$package' > '$native_out'")
rm -f "$native_out"

get() { echo "$writer_line" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
bytes=$(get bytes); dict=$(get dict); pagefile=$(get pagefile_delta); ws=$(get workingset_delta); mapped=$(get mapped)
echo "package writer ($(mib "$bytes") MiB of files, $(mib "$mapped") MiB package, $(mib "$dict") MiB dictionary)"
printf '  writer under Wine:         %8.3f s  %7.1f MiB/s\n' "$writer_best" "$(echo "$bytes / $writer_best / 1048576" | bc -l)"
printf '  xz --format=lzma -d:       %8.3f s  %7.1f MiB/s\n' "$native" "$(echo "$bytes / $native / 1048576" | bc -l)"
printf '  throughput ratio writer/xz: %.3f   (aim >= 0.85)\n' "$(echo "$native / $writer_best" | bc -l)"
printf '  peak private memory added: %7.1f MiB = %.3f x (dictionary + 1 MiB)   (aim <= 1)\n' \
  "$(mib "$pagefile")" "$(echo "$pagefile / ($dict + 1048576)" | bc -l)"
printf '  peak working set added:    %7.1f MiB (includes the %s MiB of package pages read in place)\n' \
  "$(mib "$ws")" "$(mib "$mapped")"
rm -rf "$out_dir"

# --- Integrity check --------------------------------------------------------
HOST_BUILD=$host WIN32_BUILD=$win "$root/scripts/bench-integrity.sh"

# --- The whole installation --------------------------------------------------
HOST_BUILD=$host WIN32_BUILD=$win "$root/scripts/bench-install.sh"
