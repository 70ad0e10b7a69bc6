#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer
# (the fuzz build, which instruments everything; scripts/fuzz.sh shares its
# folder) and runs every test in it, so that a memory fault or undefined
# behaviour anywhere, the server's children included, fails the suite instead
# of passing unseen.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFEA_BUILD_FUZZ=ON -DFEA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$build" --output-on-failure -j2 --timeout 1200
