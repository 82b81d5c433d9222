#!/usr/bin/env bash
# check-reproducible.sh SOURCE_DIR FIRST_BUILD SECOND_BUILD [cmake -D options...]
#
# Builds the installer a second time, from the same sources, in another build
# folder (at another time, by construction) and compares its bytes with the
# first build's: the installer, the uninstaller, the package and the
# compressed uninstaller must be identical. Only the targets the installer
# needs are built; the second folder is kept, so a later run only rebuilds
# what changed.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 SOURCE_DIR FIRST_BUILD SECOND_BUILD [-DVAR=VALUE...]" >&2; exit 2; }
src=$1 first=$2 second=$3
shift 3

if [ ! -f "$second/build.ninja" ]; then
  cmake -S "$src" -B "$second" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" "$@" >/dev/null
else
  cmake -S "$src" -B "$second" "$@" >/dev/null
fi
cmake --build "$second" --target VantrelInstaller >/dev/null

status=0
for file in VantrelInstaller.exe uninst.exe resources/package.bin resources/uninst.zlib; do
  if [ ! -f "$first/$file" ]; then
    echo "missing in the first build: $first/$file" >&2
    status=1
  elif cmp -s "$first/$file" "$second/$file"; then
    echo "identical: $file ($(stat -c %s "$first/$file") bytes)"
  else
    echo "DIFFERENT: $file: $(cmp -l "$first/$file" "$second/$file" 2>/dev/null | wc -l) bytes differ" \
         "($first/$file, $second/$file)" >&2
    status=1
  fi
done
exit $status
