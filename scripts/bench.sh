#!/usr/bin/env bash
# Builds every benchmark under bench/ with the optimisation the server ships
# with (the top level's RelWithDebInfo, -O2) and runs each, printing its table.
# Usage: scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFEA_BUILD_BENCH=ON >/dev/null
# One benchmark that fails to build does not keep the others from running.
failed=0
cmake --build "$build" --target bench/all -- -k 0 || failed=1

# Executables are found through the build's own target graph, so a benchmark
# added under bench/ joins without a change here.
benchmarks() {
  ninja -C "$build" -t query "$1" |
    awk '/^  input:/ { inputs = 1; next } /^  outputs:/ { inputs = 0 } inputs { print $1 }' |
    while read -r input; do
      if [[ $input == */all ]]; then
        benchmarks "$input"
      elif [[ -f $build/$input && -x $build/$input ]]; then
        echo "$build/$input"
      fi
    done
}

for benchmark in $(benchmarks bench/all | sort -u); do
  echo "== $(basename "$benchmark")"
  "$benchmark" || { echo "!! $(basename "$benchmark") failed"; failed=1; }
  echo
done
exit "$failed"
