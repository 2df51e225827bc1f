#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once optimised, once under ASan + UBSan;
# then the library suites under ThreadSanitizer and every file loader under libFuzzer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

"$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=Release
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs")

# The Debian package, unpacked into a temporary root and checked there: C callers of the
# installed libraries, kestrave-cli, the program from a read-only tree, the Python tests.
"$root/scripts/package.sh" build-package
package_root=$(mktemp -d)
trap 'rm -rf "$package_root"' EXIT
dpkg -x "$root"/build-package/kestrave_*.deb "$package_root"
chmod 755 "$package_root"
"$root/tests/install/check_installed_tree.sh" "$package_root" /usr

# Sanitizer build: tests only, no benchmarks; debug-level checks with some optimisation for speed.
"$root/scripts/build.sh" build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAVE_SANITIZE=ON -DKESTRAVE_BUILD_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build-sanitize" && ctest --output-on-failure --parallel "$jobs")

# ThreadSanitizer over the library suites, which run every multi-threaded export. Left out: the
# single-threaded non-local means, and the slowest tests whose exports other tests run as well
# (a 512^3 cut, the grid-200 shadow builder, the larger lit-pair views, one bilateral reference).
"$root/scripts/build.sh" build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAVE_SANITIZE=thread \
  -DKESTRAVE_BUILD_BENCH=OFF -DKESTRAVE_BUILD_APP=OFF
tsan_filter="-NonLocalMeans*:BilateralVolumeTest.WholeSliceMatchesReferenceWithReplicatedEdges"
tsan_filter+=":ShadowedRenderer.SingleThreadedBuilderUsesGridSize200:DepthCut.FullSizeFrontCutAtDepthZero"
tsan_filter+=":*LitPairMatchesReference*/zoomPan:*LitPairMatchesReference*/turned:*LitPairMatchesReference*/allAnglesSoft"
for suite in support_tests tessik_tests lumra_tests; do
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$root/build-tsan/bin/$suite" --gtest_filter="$tsan_filter" \
    --gtest_brief=1
done

# Every loader of outside data under libFuzzer with ASan + UBSan, two minutes shared between them.
"$root/scripts/fuzz.sh" 120
echo "all tests passed"
