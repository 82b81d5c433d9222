#!/usr/bin/env bash
# Runs every test: the host build natively (also under the sanitizers, and the
# fuzz targets briefly), then the Windows build under Wine in a prefix created
# anew for this run inside the build tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

ctest --test-dir build/host --output-on-failure -j"$(nproc)"

# The same host tests under the address and undefined-behaviour sanitizers.
# A malloc the sanitizer's allocator refuses returns null, as the C library's
# would. Its operator new, though, ends the program instead of calling the
# new-handler, so the handler's own test runs in the plain build only.
ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/host-asan --output-on-failure -j"$(nproc)" -E '^InstallNewHandler\.'

# Each fuzz target for a few seconds, from the same seed each time: a crash or
# a broken invariant fails the run. `make fuzz` runs them for longer.
FUZZ_SEED=1 scripts/run-fuzz.sh "${FUZZ_TEST_SECONDS:-5}"

export WINEPREFIX="$root/build/win32/wineprefix"
trap 'scripts/wine-prefix.sh stop' EXIT
scripts/wine-prefix.sh fresh
# Wine tests share one prefix and one display; run them one at a time, with
# one wineserver kept alive for the whole run (started on the display, so that
# the prefix's desktop process has it), so that each test pays only its own
# start.
xvfb-run -a bash -c 'scripts/wine-prefix.sh start && ctest --test-dir build/win32 --output-on-failure "$@";
                     code=$?; scripts/wine-prefix.sh stop; exit $code' run-tests "$@"
