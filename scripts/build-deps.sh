#!/usr/bin/env bash
# Cross-builds the Windows (i686) static libraries the installer links:
# Crypto++ and liblzma, from Debian's source packages, into a cache folder
# that git ignores (VANTREL_DEPS_CACHE names another one). A cache that is
# complete and was built with the flags below is reused as it is; one built
# with other flags is rebuilt.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${VANTREL_DEPS_CACHE:-$root/.cache/deps}
prefix="$cache/i686"
src="$cache/src"
jobs=$(nproc)

# Every function and object in a section of its own, so that the installer's
# link keeps only what it calls; source paths mapped away, so that the
# libraries carry no trace of where they were built. liblzma keeps its own
# Release optimisation: its decoder is the installer's hot path.
sections="-ffunction-sections -fdata-sections"
cryptopp_flags="-DNDEBUG -O2 -g0 $sections"
lzma_flags="$sections"
stamp="$prefix/build-flags.txt"
wanted="crypto++: $cryptopp_flags -ffile-prefix-map=<source>=.
liblzma: CMAKE_BUILD_TYPE=Release $lzma_flags -ffile-prefix-map=<source>=."

libs_present() {
  [ -f "$prefix/lib/libcryptopp.a" ] && [ -f "$prefix/lib/liblzma.a" ] &&
  [ -f "$prefix/include/lzma.h" ] && [ -f "$prefix/include/cryptopp/zlib.h" ]
}
stamp_current() { [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; }

if libs_present && stamp_current; then
  exit 0
fi

mkdir -p "$src" "$prefix/lib" "$prefix/include"
cd "$src"

unpack() { # package name, directory glob
  local dir
  dir=$(ls -d $2 2>/dev/null | head -n 1 || true)
  if [ -z "$dir" ]; then
    apt-get source --download-only "$1" >/dev/null
    dpkg-source -x --skip-patches "$(ls ${1}_*.dsc | head -n 1)" >/dev/null 2>&1 ||
      dpkg-source -x "$(ls ${1}_*.dsc | head -n 1)" >/dev/null
    dir=$(ls -d $2 | head -n 1)
  fi
  echo "$src/$dir"
}

if ! stamp_current; then
  # Built with other flags, or by a version of this script that recorded
  # none: nothing of the old build may be reused, its objects included.
  if [ -f "$prefix/lib/libcryptopp.a" ] || [ -f "$prefix/lib/liblzma.a" ]; then
    echo "deps: the cached libraries were built with other flags; rebuilding them"
  fi
  rm -f "$stamp" "$prefix/lib/libcryptopp.a" "$prefix/lib/liblzma.a"
  for dir in libcrypto++-*/; do
    if [ -d "$dir" ]; then rm -f "$dir"*.o "$dir"libcryptopp.a; fi
  done
  rm -rf "$cache/xz-build"
fi

if [ ! -f "$prefix/lib/libcryptopp.a" ] || [ ! -f "$prefix/include/cryptopp/zlib.h" ]; then
  echo "deps: cross-building Crypto++ (a few minutes)"
  cpp=$(unpack libcrypto++ 'libcrypto++-*/')
  make -C "$cpp" -f GNUmakefile-cross -j"$jobs" static \
    CXX=i686-w64-mingw32-g++ AR=i686-w64-mingw32-ar RANLIB=i686-w64-mingw32-ranlib \
    CXXFLAGS="$cryptopp_flags -ffile-prefix-map=${cpp%/}=." >/dev/null
  mkdir -p "$prefix/include/cryptopp"
  cp "$cpp"/*.h "$prefix/include/cryptopp/"
  cp "$cpp/libcryptopp.a" "$prefix/lib/"
fi

if [ ! -f "$prefix/lib/liblzma.a" ] || [ ! -f "$prefix/include/lzma.h" ]; then
  echo "deps: cross-building liblzma"
  xz=$(unpack xz-utils 'xz-utils-*/')
  cmake -S "$xz" -B "$cache/xz-build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$lzma_flags -ffile-prefix-map=${xz%/}=." >/dev/null
  cmake --build "$cache/xz-build" --target liblzma -j"$jobs" >/dev/null
  cp "$cache/xz-build/liblzma.a" "$prefix/lib/"
  cp -r "$xz/src/liblzma/api/lzma.h" "$xz/src/liblzma/api/lzma" "$prefix/include/"
fi

printf '%s\n' "$wanted" > "$stamp"
echo "deps: ready in $prefix"
