#!/usr/bin/env bash
# Cross-builds the Windows (i686) static libraries the programs link:
# Crypto++ and liblzma, from Debian's source packages, into a cache folder
# that git ignores (VANTREL_DEPS_CACHE names another one). A cache that is
# complete and was built with the flags below is reused as it is; one built
# with other flags is rebuilt.
#
# The installer's LZMA decoder is the LZMA SDK's C/LzmaDec.c, from Debian's
# 7zip source package; every build compiles it itself (cmake/LzmaSdk.cmake).
# `build-deps.sh sources` fetches only that source, for the host builds.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${VANTREL_DEPS_CACHE:-$root/.cache/deps}
prefix="$cache/i686"
src="$cache/src"
jobs=$(nproc)

# Every function and object in a section of its own, so that the installer's
# link keeps only what it calls; source paths mapped away, so that the
# libraries carry no trace of where they were built. The Windows programs
# that link liblzma are tests: its encoder makes their packages, and the
# faulty installer faults inside its LZMA1 decoder. It keeps its own Release
# optimisation, for processors with SSE2 as the installer's decoder.
sections="-ffunction-sections -fdata-sections"
lzma_flags="-march=pentium4 -mtune=generic $sections"
# Only the LZMA1 decoder: the other decoders (LZMA2, delta and the branch
# filters) are left out of the library's table of filters. The library's
# build defines them all; the flags come after its definitions.
for filter in LZMA2 DELTA X86 POWERPC IA64 ARM ARMTHUMB ARM64 SPARC; do
  lzma_flags+=" -UHAVE_DECODER_$filter"
done

# Crypto++ is compiled by clang, for the same target and against the same
# C++ library as the MinGW compiler, as LLVM bitcode: the Windows programs'
# link (lld) then compiles only the functions they reach. From GCC's objects
# the link would keep every function of each object file it loads, and the
# library's objects refer to one another until most of it is loaded (1.2 MB
# of the installer's code, where its hashing, inflating and random pool need
# about 100 KB). Only the objects those need are archived (cryptopp_objects
# below), with scripts/cryptopp-lean.cpp for the two things that lie in
# objects that would bring the rest along: the CFB mode's template instances
# (the old random pool's cipher) and the decimal form of a 64-bit number (the
# library's error messages). Integer is not linked at all
# (CRYPTOPP_NO_ASSIGN_TO_INTEGER, also given to the library's users by
# cmake/Dependencies.cmake).
gcc_dir=$(dirname "$(i686-w64-mingw32-g++ -print-libgcc-file-name)")
cryptopp_cxx="clang++-14 --target=i686-w64-mingw32 -nostdinc++"
cryptopp_cxx+=" -isystem $gcc_dir/include/c++ -isystem $gcc_dir/include/c++/i686-w64-mingw32"
cryptopp_cxx+=" -isystem $gcc_dir/include/c++/backward"
# Also for the library's probes of the processor's instruction sets, which
# link a test program and count every word the compiler prints.
cryptopp_cxx+=" -fuse-ld=lld -L$gcc_dir -static-libgcc -Wno-unused-command-line-argument"
# -march: the processor the MinGW compiler targets; it is also how the
# library's makefile recognises an x86 target when the compiler is clang.
# Unwind data for every function, as GCC gives by default: a processor fault
# inside the library is thrown as a C++ exception (RiRavLib/
# StructuredException_win32.cpp), and clang leaves it out for functions that
# call nothing, through which the exception then cannot unwind.
# At -O2, not -Os: the library's objects define their own copies of the C++
# library's template functions, and the link keeps one copy of each for all
# the program's code. For this target GCC passes an empty class argument
# (an iterator tag) on the stack and clang does not, so a copy from the one
# compiler called by the other's code unbalances the stack. At -O2 clang
# inlines every such function the library uses; at -Os it does not, and the
# programs crash.
cryptopp_flags="-march=i686 -DNDEBUG -DCRYPTOPP_NO_ASSIGN_TO_INTEGER -O2 -g0 -fasynchronous-unwind-tables -flto $sections"
cryptopp_objects="cryptlib cpu misc allocate algparam fips140 filters queue mqueue files
  iterhash sha sha_simd hrtimer randpool osrng rijndael rijndael_simd rdtables modes strciphr
  zinflate zdeflate zlib adler32 sse_simd"
lean_source="$root/scripts/cryptopp-lean.cpp"
stamp="$prefix/build-flags.txt"
wanted="crypto++: clang-14 $cryptopp_flags -ffile-prefix-map=<source>=.
crypto++ objects: $(echo $cryptopp_objects) + $(sha256sum < "$lean_source" | cut -c1-16)
liblzma: CMAKE_BUILD_TYPE=Release $lzma_flags -ffile-prefix-map=<source>=."

libs_present() {
  [ -f "$prefix/lib/libcryptopp.a" ] && [ -f "$prefix/lib/liblzma.a" ] &&
  [ -f "$prefix/include/lzma.h" ] && [ -f "$prefix/include/cryptopp/zlib.h" ]
}
stamp_current() { [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; }

unpack() { # package name, directory glob
  local dir
  mkdir -p "$src"
  dir=$(cd "$src" && ls -d $2 2>/dev/null | head -n 1 || true)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source --download-only "$1" >/dev/null &&
      { dpkg-source -x --skip-patches "$(ls ${1}_*.dsc | head -n 1)" >/dev/null 2>&1 ||
        dpkg-source -x "$(ls ${1}_*.dsc | head -n 1)" >/dev/null; })
    dir=$(cd "$src" && ls -d $2 | head -n 1)
  fi
  echo "$src/$dir"
}

lzma_sdk_present() { ls "$src"/7zip-*/C/LzmaDec.c >/dev/null 2>&1; }
if ! lzma_sdk_present; then
  echo "deps: fetching the LZMA SDK (Debian's 7zip source package)"
  unpack 7zip '7zip-*/' >/dev/null
fi
if [ "${1:-}" = sources ] || { libs_present && stamp_current; }; then
  exit 0
fi

mkdir -p "$prefix/lib" "$prefix/include"
cd "$src"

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
  cxxflags="$cryptopp_flags -ffile-prefix-map=${cpp%/}=."
  objects=$(printf '%s.o ' $cryptopp_objects)
  make -C "$cpp" -f GNUmakefile-cross -j"$jobs" $objects \
    CXX="$cryptopp_cxx" CXXFLAGS="$cxxflags" >/dev/null
  cp "$lean_source" "$cpp/cryptopp-lean.cpp"
  (cd "$cpp" && $cryptopp_cxx $cxxflags -I. -c cryptopp-lean.cpp &&
     rm -f libcryptopp.a && llvm-ar-14 rcsD libcryptopp.a $objects cryptopp-lean.o)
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
