#!/usr/bin/env bash
# Configures and builds one build folder: build.sh FOLDER [extra cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-build}
shift || true
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S "$root" -B "$root/$folder" "${generator[@]}" "$@"
cmake --build "$root/$folder" --parallel "$(nproc)"
