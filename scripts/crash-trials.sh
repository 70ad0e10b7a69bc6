#!/usr/bin/env bash
# Kills fea-server with SIGKILL at random instants, N times (default 100)
# during bulk writes and N times during the creation of new projects,
# restarts it and checks what every kill left (tests/crash). CI runs a short
# round of 10 of each as the CTest test crash_trials.
#
#   scripts/crash-trials.sh [N [SEED]]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target crash_trials
build/bin/crash_trials "${1:-100}" ${2:+"$2"}
