#!/usr/bin/env bash
# pinned-sources-refuse.sh CACHE
#
# Shows that the check of the pinned sources (scripts/build-deps.sh verify)
# fails when a source differs from its pin: in a copy of the cache (links to
# its files), first a fetched file whose bytes differ, then an unpacked source
# folder changed after it was unpacked. The cache itself is not touched.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=$1
[ -d "$cache/src" ] || { echo "no sources in $cache/src: run scripts/build-deps.sh" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
for entry in "$cache"/src/*; do ln -s "$entry" "$work/src/"; done

status=0
expect_refusal() { # label, text the refusal must contain
  local out
  if out=$(VANTREL_DEPS_CACHE="$work" "$root/scripts/build-deps.sh" verify 2>&1); then
    echo "NOT REFUSED: $1" >&2
    status=1
  elif ! grep -qF -- "$2" <<<"$out"; then
    echo "REFUSED WITHOUT SAYING WHY: $1 (expected \"$2\"):" >&2
    echo "$out" >&2
    status=1
  else
    echo "refused: $1"
  fi
}

# The check passes on the copy as it is.
if ! VANTREL_DEPS_CACHE="$work" "$root/scripts/build-deps.sh" verify >/dev/null; then
  echo "the unchanged copy of the cache is refused already" >&2
  exit 1
fi

# A fetched file with other bytes than its pin.
file=$(awk '$1 == "7zip" && $4 ~ /debian\.tar/ { print $4 }' "$root/scripts/source-pins.txt")
rm "$work/src/$file"
cp "$cache/src/$file" "$work/src/$file"
printf 'x' >> "$work/src/$file"
expect_refusal "a fetched file that differs from its pin" "DIFFERENT: $work/src/$file"
rm "$work/src/$file"
ln -s "$cache/src/$file" "$work/src/"

# An unpacked folder changed after unpacking.
dir=7zip-$(awk '$1 == "7zip" { print $2; exit }' "$root/scripts/source-pins.txt")
rm "$work/src/$dir"
cp -a "$cache/src/$dir" "$work/src/$dir"
printf '\n' >> "$work/src/$dir/C/LzmaDec.c"
expect_refusal "an unpacked source changed after unpacking" "DIFFERENT: $work/src/$dir was changed after it was unpacked"
exit $status
