#!/usr/bin/env bash
# What the fuzz corpora reach of each parser: builds the fuzz targets for
# source-based coverage in build/fuzz-coverage, runs each once over its seed
# corpus and the inputs that make fuzz has found (build/fuzz/corpus), and
# prints llvm-cov's report of the parser's own sources (regions, functions,
# lines, branches). The report per target is kept in build/fuzz-coverage/<target>.txt;
# `make fuzz-coverage` runs this.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=build/fuzz-coverage
[ -f "$build/build.ninja" ] || cmake -S fuzz -B "$build" -G Ninja -DFUZZ_COVERAGE=ON \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 >/dev/null
cmake --build "$build"

while read -r target sources; do
  [ -n "$target" ] || continue
  rm -f "$build/$target".*.profraw
  corpora=("fuzz/corpus/$target")
  [ -d "build/fuzz/corpus/$target" ] && corpora=("build/fuzz/corpus/$target" "${corpora[@]}")
  LLVM_PROFILE_FILE="$build/$target.%p.profraw" "$build/$target" -runs=0 "${corpora[@]}" >/dev/null 2>&1
  llvm-profdata-14 merge -sparse "$build/$target".*.profraw -o "$build/$target.profdata"
  files=()
  for s in $sources; do files+=("$root/$s"); done
  llvm-cov-14 report "$build/$target" -instr-profile="$build/$target.profdata" "${files[@]}" >"$build/$target.txt"
  echo "== $target"
  cat "$build/$target.txt"
done < "$build/fuzz-covers.txt"
