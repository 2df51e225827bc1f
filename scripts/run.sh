#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo data once, and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=Release -DKESTRAVE_BUILD_TESTS=OFF -DKESTRAVE_BUILD_BENCH=OFF
"$root/scripts/make-demo.sh" "$root/build"
cd "$root/build/bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting under Xvfb (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1400x1000x24" ./Kestrave
fi
exec ./Kestrave
