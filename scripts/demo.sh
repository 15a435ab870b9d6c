#!/usr/bin/env bash
# Builds and starts the demo "TOrbel Example". On a machine without a display it says so and
# renders the window to a PNG instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release -G Ninja >/dev/null
cmake --build --preset release -j "$(nproc)" --target orbel-demo orbel-snapshot

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec build-release/app/orbel-demo
fi
out="$PWD/orbel-demo.png"
build-release/tools/orbel-snapshot --out "$out"
echo "No display is available (DISPLAY is not set or not reachable)."
echo "The demo's window was rendered to $out instead."
