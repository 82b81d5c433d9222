#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for the given number of seconds each
# (default 600), starting from its seed corpus in fuzz/corpus/<target>. New
# inputs that reach further go to build/fuzz/corpus/<target>, so that a longer
# run goes on where the last one stopped; an input that breaks a target is
# saved in build/fuzz/artifacts and fails the run.
#   scripts/run-fuzz.sh [seconds] [target...]
# FUZZ_SEED fixes libFuzzer's seed (make test uses 1: the same inputs each time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=${1:-600}
shift || true
build=build/fuzz
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < "$build/fuzz-targets.txt"
fi
seed_option=()
[ -n "${FUZZ_SEED:-}" ] && seed_option=(-seed="$FUZZ_SEED")

mkdir -p "$build/artifacts"
failed=()
for t in "${targets[@]}"; do
  [ -n "$t" ] || continue
  mkdir -p "$build/corpus/$t"
  log="$build/artifacts/$t.log"
  echo "fuzz: $t for ${seconds}s"
  # An input that takes more than 25 s, or a run that needs more than 2 GiB,
  # is a finding too.
  if "$build/$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
       "${seed_option[@]}" -artifact_prefix="$build/artifacts/$t-" \
       "$build/corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | sed "s/^/fuzz: $t: /" || true
  else
    echo "fuzz: $t FAILED; the end of $log:"
    tail -n 40 "$log"
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failing targets: ${failed[*]} (inputs in $build/artifacts)"
  exit 1
fi
