#!/usr/bin/env bash
# build-deps.sh            fetches the pinned sources and cross-builds the
#                          Windows (i686) static libraries the programs link
# build-deps.sh sources    fetches only the LZMA SDK's source (the host builds)
# build-deps.sh verify     checks the cache against the pins (PinnedSources test)
# build-deps.sh pin PACKAGE=VERSION
#                          prints the pin lines of another version, for
#                          scripts/source-pins.txt when the archive has moved
#
# Crypto++ and liblzma are cross-built from Debian's source packages into a
# cache folder that git ignores (VANTREL_DEPS_CACHE names another one), by the
# same MinGW-w64 GCC that compiles the programs. Every source package is the
# version scripts/source-pins.txt names, and each of its files must have the
# SHA-256 written there: nothing else is unpacked or built. The cache is keyed
# by the pins, the compiler and the flags below (i686/build-flags.txt): a
# cache built from anything else is rebuilt.
#
# The installer's LZMA decoder is the LZMA SDK's C/LzmaDec.c, from Debian's
# 7zip source package; every build compiles it itself (cmake/LzmaSdk.cmake).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${VANTREL_DEPS_CACHE:-$root/.cache/deps}
prefix="$cache/i686"
src="$cache/src"
pins_file="$root/scripts/source-pins.txt"
jobs=$(nproc)

fail() { echo "deps: $*" >&2; exit 1; }

# --- The pins -------------------------------------------------------------

pin_lines() { # package: its lines of the pins file, "version sha256 file"
  awk -v p="$1" '$1 == p { print $2, $3, $4 }' "$pins_file"
}
pin_version() {
  local version
  version=$(pin_lines "$1" | awk '{ print $1 }' | sort -u)
  [ -n "$version" ] || fail "$1 has no line in $pins_file"
  [ "$(echo "$version" | wc -l)" -eq 1 ] || fail "$1 is pinned to more than one version in $pins_file"
  echo "$version"
}
# The folder a package is unpacked into is named by its pinned version, and
# the record beside it says from which pins and what it held when unpacked.
unpacked_dir() { echo "$src/$1-$(pin_version "$1")"; }
tree_sum() { # folder: one checksum over every file's name and content
  (cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum | cut -d' ' -f1)
}
pins_sum() { pin_lines "$1" | sha256sum | cut -d' ' -f1; }

moved_archive_help() { # package version
  cat >&2 <<EOF
deps: the archive does not serve $1 $2 (any more): security updates replace
deps: a package's older versions. To build from the version it serves now:
deps:   apt-cache showsrc $1 | grep ^Version      (the versions served)
deps:   scripts/build-deps.sh pin $1=NEW_VERSION    (prints its pin lines)
deps: replace the lines of $1 in scripts/source-pins.txt with those, check
deps: what changed between the two versions, and commit the new pins.
EOF
}

# Every pinned file of the package in $src, each with its pinned checksum;
# fetched with apt-get source PACKAGE=VERSION when one is missing or differs.
fetch() {
  local package=$1 version sha file bad=""
  version=$(pin_version "$package")
  while read -r _ sha file; do
    [ -f "$src/$file" ] && [ "$(sha256sum < "$src/$file" | cut -d' ' -f1)" = "$sha" ] || bad+=" $file"
  done < <(pin_lines "$package")
  [ -z "$bad" ] && return 0

  echo "deps: fetching $package $version (Debian source package)"
  local tmp
  tmp=$(mktemp -d "$src/.fetch.XXXXXX")
  if ! (cd "$tmp" && apt-get source --download-only "$package=$version" >/dev/null 2>&1); then
    rm -rf "$tmp"
    moved_archive_help "$package" "$version"
    exit 1
  fi
  local fetched
  for fetched in "$tmp"/*; do
    file=$(basename "$fetched")
    sha=$(pin_lines "$package" | awk -v f="$file" '$3 == f { print $2 }')
    if [ -z "$sha" ]; then
      rm -rf "$tmp"
      fail "apt-get source $package=$version fetched $file, which scripts/source-pins.txt does not pin"
    fi
    if [ "$(sha256sum < "$fetched" | cut -d' ' -f1)" != "$sha" ]; then
      rm -rf "$tmp"
      fail "$file as fetched does not have the SHA-256 pinned in scripts/source-pins.txt ($sha):" \
           "the archive serves other bytes under the pinned version; nothing was kept"
    fi
  done
  mv -f "$tmp"/* "$src/"
  rm -rf "$tmp"
  while read -r _ sha file; do
    [ -f "$src/$file" ] || fail "apt-get source $package=$version did not fetch the pinned $file"
  done < <(pin_lines "$package")
}

# The package's pinned files unpacked into its own folder (Debian's patches
# left out where they apply, as before); prints the folder.
unpack() {
  local package=$1 dir record dsc
  dir=$(unpacked_dir "$package")
  record="$dir.unpacked"
  fetch "$package" >&2
  if [ -d "$dir" ] && [ -f "$record" ] && [ "$(head -n 1 "$record")" = "$(pins_sum "$package")" ]; then
    echo "$dir"
    return 0
  fi
  rm -rf "$dir" "$record"
  dsc=$(pin_lines "$package" | awk '$3 ~ /\.dsc$/ { print $3 }')
  (cd "$src" && { dpkg-source -x --skip-patches "$dsc" "$dir" >/dev/null 2>&1 ||
                  { rm -rf "$dir" && dpkg-source -x "$dsc" "$dir" >/dev/null; }; })
  printf '%s\n%s\n' "$(pins_sum "$package")" "$(tree_sum "$dir")" > "$record"
  echo "$dir"
}

verify() {
  local status=0 package version sha file dir record
  for package in $(awk '!/^#/ && NF { print $1 }' "$pins_file" | sort -u); do
    version=$(pin_version "$package")
    while read -r _ sha file; do
      if [ ! -f "$src/$file" ]; then
        echo "MISSING: $src/$file ($package $version): run scripts/build-deps.sh" >&2
        status=1
      elif [ "$(sha256sum < "$src/$file" | cut -d' ' -f1)" != "$sha" ]; then
        echo "DIFFERENT: $src/$file does not have the SHA-256 pinned in scripts/source-pins.txt ($sha)." \
             "Delete it and run scripts/build-deps.sh to fetch the pinned file again" >&2
        status=1
      else
        echo "pinned: $file"
      fi
    done < <(pin_lines "$package")
    dir=$(unpacked_dir "$package")
    record="$dir.unpacked"
    if [ -d "$dir" ]; then
      if [ ! -f "$record" ] || [ "$(head -n 1 "$record")" != "$(pins_sum "$package")" ]; then
        echo "DIFFERENT: $dir was not unpacked from the pinned files: delete it and run scripts/build-deps.sh" >&2
        status=1
      elif [ "$(sed -n 2p "$record")" != "$(tree_sum "$dir")" ]; then
        echo "DIFFERENT: $dir was changed after it was unpacked: delete it and run scripts/build-deps.sh" >&2
        status=1
      else
        echo "unpacked as pinned: $(basename "$dir")"
      fi
    fi
  done
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" != "$wanted" ]; then
    echo "DIFFERENT: the libraries in $prefix were built from other sources, flags or compiler than" \
         "this tree names: run scripts/build-deps.sh" >&2
    status=1
  fi
  return $status
}

print_pins() { # package=version
  local package=${1%%=*} version=${1#*=} tmp fetched
  [ -n "$package" ] && [ "$version" != "$1" ] || fail "usage: $0 pin PACKAGE=VERSION"
  tmp=$(mktemp -d)
  if ! (cd "$tmp" && apt-get source --download-only "$package=$version" >/dev/null 2>&1); then
    rm -rf "$tmp"
    fail "apt-get source $package=$version failed: apt-cache showsrc $package lists the versions served"
  fi
  for fetched in "$tmp"/*; do
    printf '%-14s %-37s %s  %s\n' "$package" "$version" "$(sha256sum < "$fetched" | cut -d' ' -f1)" \
           "$(basename "$fetched")"
  done
  rm -rf "$tmp"
}

# --- How the libraries are built ------------------------------------------

# Compiled by the MinGW-w64 GCC that compiles the programs, so that the
# libraries and the programs share one compiler's calling conventions, C++
# library and exception handling; the flags of the programs' own code that
# concern code generation (cmake/Dependencies.cmake, cmake/ReleaseFlags.cmake)
# are given here too.
cxx=i686-w64-mingw32-g++
cc=i686-w64-mingw32-gcc
compiler_version=$($cxx --version | head -n 1)
# Every function and object in a section of its own; source paths mapped
# away, so that the libraries carry no trace of where they were built; a
# processor fault inside a library is thrown as a C++ exception at the
# faulting instruction (RiRavLib/StructuredException_win32.cpp), so every
# instruction that can trap needs exact unwind data, as in the programs.
sections="-ffunction-sections -fdata-sections"
unwind="-fnon-call-exceptions -fasynchronous-unwind-tables"
# The Windows programs that link liblzma are tests: its encoder makes their
# packages, and the faulty installer faults inside its LZMA1 decoder. It
# keeps its own Release optimisation, for processors with SSE2 as the
# installer's decoder.
lzma_flags="-march=pentium4 -mtune=generic $sections"
# Only the LZMA1 decoder: the other decoders (LZMA2, delta and the branch
# filters) are left out of the library's table of filters. The library's
# build defines them all; the flags come after its definitions.
for filter in LZMA2 DELTA X86 POWERPC IA64 ARM ARMTHUMB ARM64 SPARC; do
  lzma_flags+=" -UHAVE_DECODER_$filter"
done

# Crypto++: the link keeps every function of each object file it loads (on
# Windows each object's unwind table refers to all of its functions), and
# the library's objects refer to one another until most of it is loaded
# (1.2 MB of the installer's code, where its hashing, inflating and random
# pool need about 100 KB). Only the objects those need are archived
# (cryptopp_objects below), with scripts/cryptopp-lean.cpp for the two things
# that lie in objects that would bring the rest along: the CFB mode's
# template instances (the old random pool's cipher) and the decimal form of a
# 64-bit number (the library's error messages). Integer is not linked at all
# (CRYPTOPP_NO_ASSIGN_TO_INTEGER, also given to the library's users by
# cmake/Dependencies.cmake). -Os like the programs' own code, for size: SHA-1,
# the integrity check's hot loop, runs in the library's SHA-extension code
# where the processor has it (compiled for those instructions whatever the
# optimisation), elsewhere in its portable code, which -O2 may make faster.
cryptopp_flags="-DNDEBUG -DCRYPTOPP_NO_ASSIGN_TO_INTEGER -Os -g0 -fno-ident $unwind $sections"
cryptopp_objects="cryptlib cpu misc allocate algparam fips140 filters queue mqueue files
  iterhash sha sha_simd hrtimer randpool osrng rijndael rijndael_simd rdtables modes strciphr
  zinflate zdeflate zlib adler32 sse_simd"
lean_source="$root/scripts/cryptopp-lean.cpp"
stamp="$prefix/build-flags.txt"
wanted="compiler: $compiler_version
crypto++: $(pin_version libcrypto++) $(pins_sum libcrypto++) $cryptopp_flags -ffile-prefix-map=<source>=.
crypto++ objects: $(echo $cryptopp_objects) + $(sha256sum < "$lean_source" | cut -c1-16)
liblzma: $(pin_version xz-utils) $(pins_sum xz-utils) CMAKE_BUILD_TYPE=Release $lzma_flags -ffile-prefix-map=<source>=."

case "${1:-}" in
  verify) verify; exit $? ;;
  pin) print_pins "${2:-}"; exit 0 ;;
  sources|"") ;;
  *) fail "usage: $0 [sources|verify|pin PACKAGE=VERSION]" ;;
esac

mkdir -p "$src"
unpack 7zip >/dev/null

libs_present() {
  [ -f "$prefix/lib/libcryptopp.a" ] && [ -f "$prefix/lib/liblzma.a" ] &&
  [ -f "$prefix/include/lzma.h" ] && [ -f "$prefix/include/cryptopp/zlib.h" ]
}
stamp_current() { [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; }

if [ "${1:-}" = sources ] || { libs_present && stamp_current; }; then
  exit 0
fi

mkdir -p "$prefix/lib" "$prefix/include"

if ! stamp_current; then
  # Built from other sources, with other flags or by another compiler, or by
  # a version of this script that recorded none of it: nothing of the old
  # build may be reused.
  if [ -f "$prefix/lib/libcryptopp.a" ] || [ -f "$prefix/lib/liblzma.a" ]; then
    echo "deps: the cached libraries were built from other sources or with other flags; rebuilding them"
  fi
  rm -rf "$stamp" "$prefix/lib" "$prefix/include" "$cache/cryptopp-build" "$cache/xz-build"
  mkdir -p "$prefix/lib" "$prefix/include"
fi

if [ ! -f "$prefix/lib/libcryptopp.a" ] || [ ! -f "$prefix/include/cryptopp/zlib.h" ]; then
  echo "deps: cross-building Crypto++ (a few minutes)"
  cpp=$(unpack libcrypto++)
  # Built in a copy: the unpacked source stays as it was unpacked.
  build="$cache/cryptopp-build"
  rm -rf "$build"
  cp -a "$cpp" "$build"
  cxxflags="$cryptopp_flags -ffile-prefix-map=$build=."
  objects=$(printf '%s.o ' $cryptopp_objects)
  make -C "$build" -f GNUmakefile-cross -j"$jobs" $objects CXX="$cxx" CXXFLAGS="$cxxflags" >/dev/null
  cp "$lean_source" "$build/cryptopp-lean.cpp"
  (cd "$build" && $cxx $cxxflags -I. -c cryptopp-lean.cpp &&
     rm -f libcryptopp.a && i686-w64-mingw32-ar rcsD libcryptopp.a $objects cryptopp-lean.o)
  mkdir -p "$prefix/include/cryptopp"
  cp "$cpp"/*.h "$prefix/include/cryptopp/"
  cp "$build/libcryptopp.a" "$prefix/lib/"
fi

if [ ! -f "$prefix/lib/liblzma.a" ] || [ ! -f "$prefix/include/lzma.h" ]; then
  echo "deps: cross-building liblzma"
  xz=$(unpack xz-utils)
  cmake -S "$xz" -B "$cache/xz-build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$lzma_flags -ffile-prefix-map=$xz=." >/dev/null
  cmake --build "$cache/xz-build" --target liblzma -j"$jobs" >/dev/null
  cp "$cache/xz-build/liblzma.a" "$prefix/lib/"
  cp -r "$xz/src/liblzma/api/lzma.h" "$xz/src/liblzma/api/lzma" "$prefix/include/"
fi

printf '%s\n' "$wanted" > "$stamp"
echo "deps: ready in $prefix"
