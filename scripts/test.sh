#!/usr/bin/env bash
# Installs dependencies, configures, builds and runs every test, with a short
# smoke run of the Bond reader fuzzer (scripts/fuzz.sh runs it for longer).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/install-web.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
scripts/fuzz.sh 10
ctest --test-dir build --output-on-failure -j2 --timeout 600
