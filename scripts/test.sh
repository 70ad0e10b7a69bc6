#!/usr/bin/env bash
# Installs dependencies, configures, builds and runs every test, after a few
# seconds of every fuzz target (scripts/fuzz.sh runs them for longer).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/install-web.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
scripts/fuzz.sh 5
ctest --test-dir build --output-on-failure -j2 --timeout 600
