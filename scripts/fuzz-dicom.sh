#!/usr/bin/env bash
# Fuzzes the DICOM element reader with libFuzzer (clang) under ASan + UBSan for a bounded time,
# starting from the heads of the pydicom-written test files: fuzz-dicom.sh [SECONDS=60]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
work="$root/build-fuzz"
rm -rf "$work/seeds"
mkdir -p "$work/corpus" "$work/seeds"

clang++ -std=c++17 -O1 -g -fno-omit-frame-pointer -ffp-contract=off \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$root/app" \
  "$root/app/import/dicom_reader.cpp" "$root/app/frame/number_conventions.cpp" \
  "$root/tests/fuzz/dicom_reader_fuzz.cpp" \
  -o "$work/dicom_reader_fuzz"

# Seeds: the element part of each test file (the pixel data behind it adds nothing).
/usr/bin/python3 "$root/tests/fixtures/make_dicom_fixtures.py" "$work/fixtures"
for file in "$work"/fixtures/*.dcm "$work"/fixtures/study/*; do
  head -c 65536 "$file" > "$work/seeds/$(basename "$file")"
done

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$work/dicom_reader_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$work/seeds"
echo "fuzzing the DICOM reader for ${seconds} s found nothing"
