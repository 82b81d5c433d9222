# Shared by the benchmark scripts (sourced, not run).

# best_of N command...: the smallest wall time in seconds of N runs; the
# command's standard output is dropped.
best_of() {
  local n=$1 best=
  shift
  for _ in $(seq "$n"); do
    local t0 t1 t
    t0=$(date +%s.%N)
    "$@" >/dev/null
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

# mib BYTES: the size in MiB with one decimal.
mib() { echo "scale=1; $1 / 1048576" | bc -l; }
