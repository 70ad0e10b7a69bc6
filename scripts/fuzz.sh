#!/usr/bin/env bash
# Builds every fuzz target of the tree with clang and runs each in turn for
# the given time, from its seed folders in the repository and a working corpus
# in the build folder that grows from run to run. Targets are found through
# the build (cmake/fuzz_target.cmake records each), so a new one needs no
# change here.
# Usage: scripts/fuzz.sh [seconds per target]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
# Absolute, because a target may change its working directory (the caller SQL
# target works inside a scratch folder) and still writes to its corpus.
build="$PWD/build-fuzz"
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFEA_BUILD_FUZZ=ON -DFEA_BUILD_BENCH=OFF >/dev/null
# One target that fails to build does not keep the others from running.
failed=0
cmake --build "$build" --target fuzz_targets -- -k 0 || failed=1

for record in "$build"/fuzz/targets/*; do
  [[ -e $record ]] || continue
  mapfile -t lines <"$record"
  executable=${lines[0]}
  seeds=("${lines[@]:1}")
  name=$(basename "$executable")
  [[ -x $executable ]] || continue  # reported by the build above
  corpus="$build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name"
  "$executable" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/fuzz/" || { echo "!! $name failed"; failed=1; }
done
exit "$failed"
