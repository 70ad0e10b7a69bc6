#!/usr/bin/env bash
# Installs the npm packages of the browser page (three.js) and of its browser
# test (playwright-core, which drives the system's Chromium and downloads no
# browser), exactly as their lock files pin them. Install scripts of packages
# are not run. Quick when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v npm >/dev/null || { echo "install-web.sh: npm (Node.js 20) is needed" >&2; exit 1; }

install_locked() {
  local folder="$1"
  if [ -f "$folder/node_modules/.package-lock.json" ] &&
     cmp -s "$folder/package-lock.json" "$folder/.installed-lock.json"; then
    return 0
  fi
  (cd "$folder" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$folder/package-lock.json" "$folder/.installed-lock.json"
}

install_locked platform/app/web
install_locked tests/viewer
