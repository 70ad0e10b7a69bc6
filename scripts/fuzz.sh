#!/usr/bin/env bash
# Builds the Bond reader fuzzer with clang and runs it.
# Usage: scripts/fuzz.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFEA_BUILD_FUZZ=ON -DFEA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target bond_reader_fuzzer
corpus="$build/bond_reader_corpus"
mkdir -p "$corpus"
"$build/bin/bond_reader_fuzzer" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=4096
