#!/usr/bin/env bash
# Installs dependencies, builds the server and its plug-in, and runs the
# server in the foreground with its defaults: http://127.0.0.1:8640, projects
# in ./projects. Arguments are passed to fea-server (see --help); stop it with
# Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/install-web.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target fea-server fea_module feactl
exec build/bin/fea-server "$@"
