#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking need.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang
  libgtest-dev libgmock-dev libbenchmark-dev
  libpoco-dev libsqlite3-dev zlib1g-dev
  libboost-dev libboost-log-dev libboost-filesystem-dev libboost-program-options-dev
  libprotobuf-dev protobuf-compiler
  chromium
  calculix-ccx
  haproxy
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
