#!/usr/bin/env bash
# Installs dependencies, configures, builds and runs every test; then builds
# the tree again with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test in that build, and gives every fuzz target a few seconds
# (scripts/fuzz.sh runs them for longer).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/install-web.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure -j2 --timeout 600
scripts/sanitized-tests.sh
scripts/fuzz.sh 5
