#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need: the MinGW-w64
# cross compiler and LLVM's linker (lld) for it, Wine (32-bit), Xvfb, the
# host libraries and tools, clang with libFuzzer and the sanitizer runtimes
# (the fuzz targets), the Authenticode signer with OpenSSL (make sign, and
# the signed-installer test), and netpbm, which turns the screenshots of the
# dialog into PNG files.
# Also makes the Japanese glibc locale, with which Wine runs programs under
# the ANSI code page 932 (LC_ALL=ja_JP.UTF-8): without it Wine loses the high
# bits of non-ASCII command-line arguments.
# Does nothing when everything is already there.
set -euo pipefail

packages=(
  cmake make ninja-build g++ pkg-config xz-utils dpkg-dev python3 bc
  g++-mingw-w64-i686 mingw-w64-tools binutils-mingw-w64-i686 lld-14
  wine wine32:i386 wine64
  xvfb xauth x11-apps netpbm nsis
  libcrypto++-dev liblzma-dev googletest libgtest-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev llvm-14
  osslsigncode openssl locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

make_locales() {
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    echo "bootstrap: making the ja_JP.UTF-8 locale"
    $SUDO localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  make_locales
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
# Source packages (Crypto++ and xz-utils are cross-built from them) need a
# deb-src entry: derive it from the machine's own Debian entry.
if [ -f /etc/apt/sources.list.d/debian.sources ] && \
   ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
make_locales
