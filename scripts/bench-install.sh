#!/usr/bin/env bash
# The figure a user feels: the whole unattended installation of a 64 MiB
# mixed payload (text-like, incompressible and structured files, generated
# here the same way every time), timed against
#   - the decode limit: native xz decoding the same package stream to the
#     same disk, plus the start of a trivial Windows program under Wine;
#   - a peer: an NSIS installer of the same files doing the same job (files,
#     uninstaller, Uninstall entry, the server's install command), solid LZMA
#     with a 32 MiB dictionary, silent, run under Wine in the same prefix.
# The runs are paired (installer, peer, xz, Wine start, then again), every
# installed copy and its registry entries are removed between runs, and the
# medians of the per-round ratios are printed with a breakdown of the
# installer's own time and its peak private memory. Nothing is stored.
#
# Called by scripts/bench.sh. HOST_BUILD and WIN32_BUILD name other build
# trees; BENCH_ROUNDS (default 5) the number of pairs. BENCH_WINE_SERVER=cold
# starts every timed Windows program with no Wine server running (what a
# user's first program pays); the default keeps one server alive throughout.
# BENCH_COMPARE="name=installer.exe ..." times other builds of the same
# installer (earlier ones, say) in the same rounds.
set -euo pipefail
# The peer installer is a windowed program: give it a display.
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a "$0" "$@"; fi
root=$(cd "$(dirname "$0")/.." && pwd)
host=${HOST_BUILD:-$root/build/host}
win=${WIN32_BUILD:-$root/build/win32}
rounds=${BENCH_ROUNDS:-5}
server=${BENCH_WINE_SERVER:-warm}
case "$server" in warm|cold) ;; *) echo "bench-install: BENCH_WINE_SERVER is warm or cold" >&2; exit 2 ;; esac
work=$win/bench-data/install
export WINEPREFIX=${WINEPREFIX:-$win/wineprefix} WINEARCH=win32 WINEDEBUG=-all

. "$root/scripts/bench-lib.sh"

command -v makensis >/dev/null || { echo "bench-install: makensis is missing (scripts/bootstrap-packages.sh installs nsis)" >&2; exit 1; }
[ -f "$win/payload/Vantrel.exe" ] || { echo "bench-install: build $win first (its sample product is needed)" >&2; exit 1; }

# --- The payload ------------------------------------------------------------
# The sample product's programs (the installer runs the server's install
# command) and 64 MiB of generated files: a third text-like, a third
# incompressible, a third structured (fixed-size binary records), in files
# from a few KiB to several MiB, all in one folder (the package has no
# folders of its own).
payload=$work/payload
stamp=$work/payload.done
generator_version=2
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$generator_version" ]; then
  rm -rf "$payload" && mkdir -p "$payload"
  cp "$win/payload/"* "$payload/"
  python3 - "$payload" <<'PY'
import os, random, struct, sys
out = sys.argv[1]
rng = random.Random(7)
third = (64 << 20) // 3
words = ("vantrel site service key uninstall registry path value server session channel cipher host "
         "port user group listen accept reject timeout banner forward tunnel agent log level").split()

def sizes(total, small, large):
    # Many small files and a few large ones, summing to total.
    left, result = total, []
    while left > 0:
        n = min(left, rng.randint(small, large) if rng.random() < 0.8 else rng.randint(large, 8 * large))
        result.append(n)
        left -= n
    return result

def text(n):
    lines = []
    size = 0
    while size < n:
        line = "%06d %s=%s # %s\n" % (rng.randint(0, 999999), rng.choice(words), rng.choice(words),
                                      " ".join(rng.choice(words) for _ in range(rng.randint(2, 12))))
        lines.append(line)
        size += len(line)
    return "".join(lines).encode()[:n]

def structured(n):
    rec = struct.Struct("<IIHHdI16s")
    data = bytearray()
    i = 0
    while len(data) < n:
        name = rng.choice(words).encode().ljust(16, b"\0")
        data += rec.pack(i, 0x10000 + i * 4, rng.randint(0, 7), 3, i * 0.25, rng.getrandbits(12), name)
        i += 1
    return bytes(data[:n])

for kind, make, small, large in (("doc", text, 4 << 10, 512 << 10),
                                 ("blob", rng.randbytes, 64 << 10, 2 << 20),
                                 ("table", structured, 16 << 10, 1 << 20)):
    for i, n in enumerate(sizes(third, small, large)):
        ext = {"doc": "txt", "blob": "bin", "table": "dat"}[kind]
        with open(os.path.join(out, "%s%03d.%s" % (kind, i, ext)), "wb") as f:
            f.write(make(n))
PY
  echo "$generator_version" > "$stamp"
fi
payload_bytes=$(du -sb "$payload" | cut -f1)
payload_files=$(find "$payload" -type f | wc -l)

# --- The installer of that payload: a build folder of its own ------------------
ibuild=$work/build
if [ ! -f "$ibuild/build.ninja" ]; then
  echo "configuring the installer of the benchmark payload in $ibuild..."
  cmake -S "$root" -B "$ibuild" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DHOST_TOOLS_DIR="$host/tools" -DVANTREL_PAYLOAD_DIR="$payload" >/dev/null
fi
cmake --build "$ibuild" --target VantrelInstaller >/dev/null
installer=$ibuild/VantrelInstaller.exe
package=$ibuild/resources/package.bin
dict=$(od -An -tu4 -j1 -N4 "$package" | tr -d ' ')

# --- The peer installer -------------------------------------------------------
nsis=$work/nsis/peer.exe
nsi=$work/nsis/peer.nsi
if [ ! -f "$nsis" ] || [ "$stamp" -nt "$nsis" ] || [ "$0" -nt "$nsis" ]; then
  mkdir -p "$work/nsis"
  cat > "$nsi" <<EOF
Unicode true
Name "VantrelPeer"
OutFile "$nsis"
SetCompressor /SOLID lzma
SetCompressorDictSize 32
RequestExecutionLevel admin
InstallDir "C:\\VantrelBench\\Peer"
Section
  SetOutPath "\$INSTDIR"
  File /r "$payload/*"
  WriteUninstaller "\$INSTDIR\\uninst.exe"
  WriteRegStr HKLM "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VantrelPeer" "DisplayName" "VantrelPeer"
  WriteRegStr HKLM "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VantrelPeer" "UninstallString" "\$INSTDIR\\uninst.exe"
  ExecWait '"\$INSTDIR\\Vantrel.exe" -install' \$0
SectionEnd
Section "Uninstall"
  RMDir /r "\$INSTDIR"
SectionEnd
EOF
  echo "building the peer installer (NSIS, solid LZMA, 32 MiB dictionary)..."
  makensis -V1 "$nsi" >/dev/null
fi

# --- The runs -------------------------------------------------------------------
"$root/scripts/wine-prefix.sh" ensure
# One kept-alive server for the whole benchmark, as in a test run: every
# Windows program then pays its own start only, not the server's.
"$root/scripts/wine-prefix.sh" start
trap '"$root/scripts/wine-prefix.sh" stop' EXIT
# Before each timed Windows program: in cold mode, the prefix's server ends.
ready() { if [ "$server" = cold ]; then "$root/scripts/wine-prefix.sh" stop; fi; }

drive=$WINEPREFIX/drive_c
mkdir -p "$drive/VantrelBench"
ours_dir='C:\VantrelBench\Vantrel-Bench'
peer_dir='C:\VantrelBench\Peer'
xz_out=$drive/VantrelBench/xz.out
programs=$(find "$drive/users" -maxdepth 7 -path '*Start Menu/Programs' -type d | head -n 1)
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# Removes every installed copy, the installers' registry entries included, so
# that each run is a fresh installation.
clean() {
  rm -rf "$drive/VantrelBench/Vantrel-Bench" "$drive/VantrelBench/Peer" "$xz_out"
  [ -z "$programs" ] || rm -rf "$programs/Corvane Vantrel-Bench"
  wine cmd.exe /c "reg delete $uninstall_key\\Vantrel-Bench /f & reg delete $uninstall_key\\VantrelPeer /f & reg delete HKLM\\Software\\Corvane /f" >/dev/null 2>&1 || true
  sync
}

now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc -l; }

# median of the arguments
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

times_file=$work/stages.txt
# Its Windows name, found once here: winepath is a Wine program itself, and
# run inside the timed command it added its own start to the installer's.
times_file_windows=$(winepath -w "$times_file")
declare -a t_ours t_peer t_xz t_noop r_limit r_peer r_xz s_start s_check s_pack s_server s_rest
check_installed() { # folder, what
  for f in "$payload"/doc000.txt "$payload"/blob000.bin "$payload"/table000.dat; do
    cmp -s "$f" "$1/${f#$payload/}" || { echo "bench-install: $2 did not install $f" >&2; exit 1; }
  done
}

echo "whole installation ($(mib "$payload_bytes") MiB in $payload_files files, $(mib "$(stat -c %s "$package")") MiB package, $(mib "$dict") MiB dictionary, $rounds rounds, $server Wine server)"
clean
rm -f "$work/compare.txt"
for i in $(seq "$rounds"); do
  rm -f "$times_file"
  ready
  t0=$(now)
  VANTREL_STAGE_TIMES=$times_file_windows wine "$installer" "-installDir=$ours_dir" -acceptEULA >/dev/null 2>&1 ||
    { echo "bench-install: the installer failed" >&2; exit 1; }
  t1=$(now)
  check_installed "$drive/VantrelBench/Vantrel-Bench" "the installer"
  stage() { tr -d '\r' < "$times_file" | sed -n "s/^$1=//p"; }
  e=$(stage entry); c=$(stage checked); p0=$(stage package); p1=$(stage packaged); v0=$(stage server); v1=$(stage served)
  ours=$(elapsed "$t0" "$t1")
  s_start+=("$(elapsed "$t0" "$e")")
  s_check+=("$(elapsed "$e" "$c")")
  s_pack+=("$(elapsed "$p0" "$p1")")
  s_server+=("$(elapsed "$v0" "$v1")")
  s_rest+=("$(echo "$ours - (${s_start[-1]}) - (${s_check[-1]}) - (${s_pack[-1]}) - (${s_server[-1]})" | bc -l)")
  clean

  ready
  t0=$(now)
  wine "$nsis" /S "/D=$peer_dir" >/dev/null 2>&1 || { echo "bench-install: the peer installer failed" >&2; exit 1; }
  t1=$(now)
  check_installed "$drive/VantrelBench/Peer" "the peer installer"
  peer=$(elapsed "$t0" "$t1")
  clean

  t0=$(now)
  xz --format=lzma -d -c "$package" > "$xz_out"
  t1=$(now)
  xz=$(elapsed "$t0" "$t1")
  clean

  ready
  t0=$(now)
  wine "$win/bench/NoOp.exe"
  t1=$(now)
  noop=$(elapsed "$t0" "$t1")

  for c in ${BENCH_COMPARE:-}; do
    ready
    t0=$(now)
    wine "${c#*=}" "-installDir=$ours_dir" -acceptEULA >/dev/null 2>&1 || { echo "bench-install: ${c%%=*} failed" >&2; exit 1; }
    t1=$(now)
    check_installed "$drive/VantrelBench/Vantrel-Bench" "${c%%=*}"
    clean
    echo "${c%%=*} $(elapsed "$t0" "$t1") $(echo "$ours / $(elapsed "$t0" "$t1")" | bc -l)" >> "$work/compare.txt"
  done
  t_ours+=("$ours"); t_peer+=("$peer"); t_xz+=("$xz"); t_noop+=("$noop")
  r_limit+=("$(echo "$ours / ($xz + $noop)" | bc -l)")
  r_peer+=("$(echo "$ours / $peer" | bc -l)")
  r_xz+=("$(echo "$ours / $xz" | bc -l)")
  printf '  round %d: installer %.3f s, NSIS %.3f s, xz %.3f s, Wine start %.3f s\n' "$i" "$ours" "$peer" "$xz" "$noop"
done

printf '  medians:\n'
printf '    installer (-installDir -acceptEULA): %8.3f s\n' "$(median "${t_ours[@]}")"
printf '    NSIS peer (/S /D=):                  %8.3f s\n' "$(median "${t_peer[@]}")"
printf '    xz --format=lzma -d to the disk:     %8.3f s\n' "$(median "${t_xz[@]}")"
printf '    trivial Windows program under Wine:  %8.3f s\n' "$(median "${t_noop[@]}")"
printf '  ratios (medians of the rounds):\n'
printf '    installer / (xz + Wine start): %.3f   (aim <= 1.0)\n' "$(median "${r_limit[@]}")"
printf '    installer / NSIS:              %.3f   (aim <= 0.6)\n' "$(median "${r_peer[@]}")"
printf '    installer / xz:                %.3f\n' "$(median "${r_xz[@]}")"
for c in ${BENCH_COMPARE:-}; do
  name=${c%%=*}
  printf '    installer / %s: %.3f   (%s: %.3f s)\n' "$name" \
    "$(median $(awk -v n="$name" '$1 == n {print $3}' "$work/compare.txt"))" "$name" \
    "$(median $(awk -v n="$name" '$1 == n {print $2}' "$work/compare.txt"))"
done
printf '  installer breakdown (medians):\n'
printf '    start-up (to main):            %8.3f s\n' "$(median "${s_start[@]}")"
printf '    integrity check:               %8.3f s\n' "$(median "${s_check[@]}")"
printf '    decoding and writing:          %8.3f s\n' "$(median "${s_pack[@]}")"
printf '    server install command:        %8.3f s\n' "$(median "${s_server[@]}")"
printf '    the rest:                      %8.3f s\n' "$(median "${s_rest[@]}")"

# --- Peak private memory --------------------------------------------------------
# Sampled from Linux (Wine reports no peak of private memory): the largest
# anonymous memory of the installer's process while it runs, against that of
# the trivial program, which is what Wine itself takes.
peak_anon() {
  python3 - "$@" <<'PY'
import subprocess, sys, time
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
peak = 0
while p.poll() is None:
    try:
        with open("/proc/%d/smaps_rollup" % p.pid) as f:
            for line in f:
                if line.startswith("Anonymous:"):
                    peak = max(peak, int(line.split()[1]) * 1024)
    except OSError:
        pass
    time.sleep(0.005)
print(peak)
PY
}
clean
mem_ours=$(peak_anon wine "$installer" "-installDir=$ours_dir" -acceptEULA)
clean
# The trivial program reaches its full memory only at the end of its start
# (about 1 MiB comes last), so it lingers there to be sampled; ending at once,
# it was usually gone before the sampler saw that last MiB, which then moved
# the installer's figure by as much. Sampling can only miss a peak, never
# make one up, so the largest of three runs is the figure.
mem_noop=0
for _ in 1 2 3; do
  m=$(peak_anon wine "$win/bench/NoOp.exe" -linger)
  [ "$m" -le "$mem_noop" ] || mem_noop=$m
done
added=$((mem_ours - mem_noop))
printf '  peak private memory: %.1f MiB, %.1f MiB above a trivial Wine program = dictionary + %.1f MiB   (aim <= dictionary + 4 MiB)\n' \
  "$(mib "$mem_ours")" "$(mib "$added")" "$(echo "($added - $dict) / 1048576" | bc -l)"
