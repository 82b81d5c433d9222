#!/usr/bin/env bash
# Cross-builds the Windows (i686) static libraries the installer links:
# Crypto++ and liblzma, from Debian's source packages, into a cache folder
# that git ignores. A cache that is complete is reused as it is.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache="$root/.cache/deps"
prefix="$cache/i686"
src="$cache/src"
jobs=$(nproc)

if [ -f "$prefix/lib/libcryptopp.a" ] && [ -f "$prefix/lib/liblzma.a" ] &&
   [ -f "$prefix/include/lzma.h" ] && [ -f "$prefix/include/cryptopp/zlib.h" ]; then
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

if [ ! -f "$prefix/lib/libcryptopp.a" ] || [ ! -f "$prefix/include/cryptopp/zlib.h" ]; then
  echo "deps: cross-building Crypto++ (a few minutes)"
  cpp=$(unpack libcrypto++ 'libcrypto++-*/')
  make -C "$cpp" -f GNUmakefile-cross -j"$jobs" static \
    CXX=i686-w64-mingw32-g++ AR=i686-w64-mingw32-ar RANLIB=i686-w64-mingw32-ranlib \
    CXXFLAGS="-DNDEBUG -O2 -g0" >/dev/null
  mkdir -p "$prefix/include/cryptopp"
  cp "$cpp"/*.h "$prefix/include/cryptopp/"
  cp "$cpp/libcryptopp.a" "$prefix/lib/"
fi

if [ ! -f "$prefix/lib/liblzma.a" ] || [ ! -f "$prefix/include/lzma.h" ]; then
  echo "deps: cross-building liblzma"
  xz=$(unpack xz-utils 'xz-utils-*/')
  cmake -S "$xz" -B "$cache/xz-build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF >/dev/null
  cmake --build "$cache/xz-build" --target liblzma -j"$jobs" >/dev/null
  cp "$cache/xz-build/liblzma.a" "$prefix/lib/"
  cp -r "$xz/src/liblzma/api/lzma.h" "$xz/src/liblzma/api/lzma" "$prefix/include/"
fi
echo "deps: ready in $prefix"
