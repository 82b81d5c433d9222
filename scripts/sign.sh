#!/usr/bin/env bash
# Signs a stamped installer with Authenticode (osslsigncode):
#
#   scripts/sign.sh IN OUT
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
# the input must pass that check, and so must the signed result before it is
# written to OUT. Signing a signed installer replaces its signature.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

fail() { echo "sign: $*" >&2; exit 1; }

[ $# -eq 2 ] || fail "usage: scripts/sign.sh IN OUT"
in=$1 out=$2
stamp=${VANTREL_STAMP:-$root/build/host/tools/vantrel-stamp}

command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (make bootstrap installs it)"
[ -x "$stamp" ] || fail "$stamp not found (make host builds it)"
[ -f "$in" ] || fail "$in not found"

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

"$stamp" --verify "$in" || fail "$in does not pass its integrity check: build (and so stamp) it before signing"

mkdir -p "$(dirname "$out")"
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp"' EXIT
# osslsigncode will not write over an existing file.
rm -f "$tmp"
osslsigncode sign "${credentials[@]}" "${timestamp[@]}" -h sha256 \
  -n "Corvane Vantrel installer" -in "$in" -out "$tmp" >/dev/null ||
  fail "osslsigncode could not sign $in"
"$stamp" --verify "$tmp" || fail "the signed file does not pass its integrity check; $out left as it was"
mv -f "$tmp" "$out"
trap - EXIT
echo "sign: $out"
