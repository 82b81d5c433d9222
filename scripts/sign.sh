#!/usr/bin/env bash
# Signs with Authenticode (osslsigncode):
#
#   scripts/sign.sh --build BUILD OUT_DIR
#       a release: the uninstaller of the Windows build BUILD first, then the
#       installer built once more to carry that signed uninstaller, stamped
#       and signed; both into OUT_DIR (uninst.exe, VantrelInstaller.exe).
#       `make sign` runs this for build/win32 into build/signed.
#   scripts/sign.sh IN OUT
#       one stamped installer, as it is.
#
# The signer's certificate and key come from the environment:
#   SIGN_CERT       certificate file (PEM or DER; the chain may follow the
#                   signer's certificate in the same PEM file)
#   SIGN_KEY        private key file (PEM or DER)
#   SIGN_PKCS12     instead of both: one PKCS#12 file holding them
#   SIGN_PASS_FILE  optional: file whose first line is the key's password
#   SIGN_TIMESTAMP  optional: URL of an RFC 3161 time-stamping server
#   VANTREL_STAMP   the stamping tool (default: the host build's)
#
# Stamping comes first: the signature covers the digest slot, and the
# installer's own check leaves out exactly what the signature leaves out. So
# an installer must pass that check, and so must the signed result before it
# is written to OUT. Signing a signed installer replaces its signature. The
# uninstaller is signed before the installer is built around it, since its
# bytes are part of what the installer's digest and signature cover; the
# build's own unsigned programs stay as they are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

fail() { echo "sign: $*" >&2; exit 1; }

release=false
if [ "${1:-}" = --build ]; then
  release=true
  shift
fi
[ $# -eq 2 ] || fail "usage: scripts/sign.sh --build BUILD OUT_DIR, or scripts/sign.sh IN OUT"
stamp=${VANTREL_STAMP:-$root/build/host/tools/vantrel-stamp}

command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (make bootstrap installs it)"
[ -x "$stamp" ] || fail "$stamp not found (make host builds it)"

credentials=()
if [ -n "${SIGN_PKCS12:-}" ]; then
  [ -f "$SIGN_PKCS12" ] || fail "SIGN_PKCS12: $SIGN_PKCS12 not found"
  credentials=(-pkcs12 "$SIGN_PKCS12")
elif [ -n "${SIGN_CERT:-}" ] && [ -n "${SIGN_KEY:-}" ]; then
  [ -f "$SIGN_CERT" ] || fail "SIGN_CERT: $SIGN_CERT not found"
  [ -f "$SIGN_KEY" ] || fail "SIGN_KEY: $SIGN_KEY not found"
  credentials=(-certs "$SIGN_CERT" -key "$SIGN_KEY")
else
  fail "give the certificate and key: SIGN_CERT=cert.pem SIGN_KEY=key.pem, or SIGN_PKCS12=signer.p12"
fi
if [ -n "${SIGN_PASS_FILE:-}" ]; then
  [ -f "$SIGN_PASS_FILE" ] || fail "SIGN_PASS_FILE: $SIGN_PASS_FILE not found"
  credentials+=(-readpass "$SIGN_PASS_FILE")
fi
timestamp=()
[ -z "${SIGN_TIMESTAMP:-}" ] || timestamp=(-ts "$SIGN_TIMESTAMP")

# A file being written, removed whenever the script stops short.
pending=
trap 'rm -f "$pending"' EXIT

# sign_program installer|uninstaller IN OUT: IN signed into OUT, under the
# program name that the elevation prompt shows. The installer must accept
# itself before and after; OUT is written only once all is well.
sign_program() {
  local kind=$1 in=$2 out=$3
  [ -f "$in" ] || fail "$in not found"
  if [ "$kind" = installer ]; then
    "$stamp" --verify "$in" || fail "$in does not pass its integrity check: build (and so stamp) it before signing"
  fi
  mkdir -p "$(dirname "$out")"
  pending=$(mktemp "$out.XXXXXX")
  # osslsigncode will not write over an existing file.
  rm -f "$pending"
  osslsigncode sign "${credentials[@]}" "${timestamp[@]}" -h sha256 \
    -n "Corvane Vantrel $kind" -in "$in" -out "$pending" >/dev/null ||
    fail "osslsigncode could not sign $in"
  if [ "$kind" = installer ]; then
    "$stamp" --verify "$pending" || fail "the signed file does not pass its integrity check; $out left as it was"
  fi
  mv -f "$pending" "$out"
  pending=
}

if ! $release; then
  sign_program installer "$1" "$2"
  echo "sign: $2"
  exit 0
fi

build=$1 out_dir=$2
[ -f "$build/CMakeCache.txt" ] || fail "$build is no build folder: make win32 first"
sign_program uninstaller "$build/uninst.exe" "$build/signing/uninst.exe"
if ! log=$(cmake --build "$build" --target VantrelInstallerSigning 2>&1); then
  echo "$log" >&2
  fail "the installer carrying the signed uninstaller could not be built"
fi
sign_program installer "$build/signing/VantrelInstaller.exe" "$out_dir/VantrelInstaller.exe"
mkdir -p "$out_dir"
pending=$out_dir/uninst.exe.copy
cp "$build/signing/uninst.exe" "$pending"
mv -f "$pending" "$out_dir/uninst.exe"
pending=
echo "sign: $out_dir/VantrelInstaller.exe, carrying $out_dir/uninst.exe, both signed"
