#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once optimised, once under ASan + UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

"$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=Release
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs")

# Sanitizer build: tests only, no benchmarks; debug-level checks with some optimisation for speed.
"$root/scripts/build.sh" build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAVE_SANITIZE=ON -DKESTRAVE_BUILD_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build-sanitize" && ctest --output-on-failure --parallel "$jobs")

# Every loader of outside data under libFuzzer with ASan + UBSan, two minutes shared between them.
"$root/scripts/fuzz.sh" 120
echo "all tests passed"
