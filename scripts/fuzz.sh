#!/usr/bin/env bash
# Fuzzes every loader of outside data with libFuzzer (clang) under ASan + UBSan, sharing a
# bounded total time between the targets in tests/fuzz/*_fuzz.cpp, and fails on any report:
#   fuzz.sh [SECONDS_TOTAL=120] [TARGET...]
# Each target starts from seeds made from the test files and keeps what it finds in
# build-fuzz/corpus/TARGET for the next run. A failing input is left in build-fuzz/ as
# crash-*, leak-* or timeout-*; replay it with build-fuzz/bin/TARGET FILE.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
shift || true
work="$root/build-fuzz"
mkdir -p "$work/objects" "$work/bin" "$work/corpus" "$work/logs"
rm -rf "$work/seeds"

targets=()
if [ $# -gt 0 ]; then
  targets=("$@")
else
  for source in "$root"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

compiler=(clang++)
command -v ccache >/dev/null 2>&1 && compiler=(ccache clang++)
flags=(-std=c++17 -O1 -g -fno-omit-frame-pointer -ffp-contract=off -fno-sanitize-recover=undefined
  -I "$root/app" -I "$root/lumra/include" -I "$root/tessik/include" -I "$root/support/include" -I "$root/tests/fuzz"
  -isystem /usr/include/gdcm-3.0)
# GDCM reads the files the program's own reader rejects; it is linked as Debian ships it.
gdcm_libraries=(-lgdcmMSFF -lgdcmDSED -lgdcmDICT -lgdcmIOD -lgdcmCommon)

# The program's Qt-free logic, compiled once with coverage and sanitizers for every target.
core_sources=()
for subsystem in frame import series display measure volume; do
  for source in "$root/app/$subsystem"/*.cpp; do [ -e "$source" ] && core_sources+=("$source"); done
done
object_of() { echo "$work/objects/$(echo "${1#"$root"/app/}" | tr / _).o"; }
objects=()
pids=()
for source in "${core_sources[@]}"; do
  objects+=("$(object_of "$source")")
  "${compiler[@]}" "${flags[@]}" -fsanitize=fuzzer-no-link,address,undefined -c "$source" -o "$(object_of "$source")" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$(nproc)" ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
done
for pid in "${pids[@]}"; do wait "$pid"; done
rm -f "$work/libcore.a"
ar rcs "$work/libcore.a" "${objects[@]}"

# The numeric library the program loads by name, beside the targets (the volume loader copies
# through it).
tessik_objects=()
pids=()
for source in "$root"/tessik/src/*.cpp; do
  object="$work/objects/tessik_$(basename "$source" .cpp).o"
  tessik_objects+=("$object")
  "${compiler[@]}" "${flags[@]}" -I "$root/tessik/src" -I "$root/support/include" -DTESSIK_BUILDING -fPIC \
    -fvisibility=hidden -fsanitize=address,undefined -c "$source" -o "$object" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$(nproc)" ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
done
for pid in "${pids[@]}"; do wait "$pid"; done
clang++ -shared -fsanitize=address,undefined -pthread "${tessik_objects[@]}" -o "$work/bin/libtessik.so"
# The decoding worker the GDCM path starts beside the targets, sanitized as they are.
"${compiler[@]}" "${flags[@]}" -fsanitize=fuzzer-no-link,address,undefined "$root/app/dicom_worker_main.cpp" \
  "$work/libcore.a" "${gdcm_libraries[@]}" -ldl -pthread -o "$work/bin/kestrave-dicom-worker"
for target in "${targets[@]}"; do
  "${compiler[@]}" "${flags[@]}" -fsanitize=fuzzer,address,undefined "$root/tests/fuzz/$target.cpp" \
    "$work/libcore.a" "${gdcm_libraries[@]}" -ldl -pthread -o "$work/bin/$target"
done

# Seeds: the element part of each DICOM test file (the pixel data behind it adds nothing),
# the program's own "TAVRIN.INI", and the heads of the DICOM files for the targets whose
# input is a recipe of values rather than a file.
/usr/bin/python3 "$root/tests/fixtures/make_dicom_fixtures.py" "$work/fixtures"
mkdir -p "$work/seeds/dicom" "$work/seeds/ini" "$work/seeds/recipe"
for file in "$work"/fixtures/*.dcm "$work"/fixtures/study/*; do
  head -c 65536 "$file" > "$work/seeds/dicom/$(basename "$file")"
  head -c 2048 "$file" > "$work/seeds/recipe/$(basename "$file")"
done
cp "$root/app/frame/TAVRIN.INI" "$work/seeds/ini/TAVRIN.INI"
sed 's/$/\r/' "$root/app/frame/TAVRIN.INI" > "$work/seeds/ini/crlf.INI"
head -c 63 "$root/app/frame/TAVRIN.INI" > "$work/seeds/ini/short.INI"
# The compressed, deflated and multi-frame test files (and the rejected ones) for the GDCM path.
/usr/bin/python3 "$root/tests/fixtures/make_encoded_fixtures.py" "$work/encoded-fixtures"
mkdir -p "$work/seeds/encoded"
for file in "$work"/encoded-fixtures/*.dcm "$work"/encoded-fixtures/rejected/*; do
  head -c 65536 "$file" > "$work/seeds/encoded/$(basename "$file")"
done

# Seeds made here from the test files, then the corpus kept in the repository for the target
# (tests/fuzz/seeds/TARGET: inputs that reached coverage in earlier runs, so a fresh clone
# starts from there).
seeds_of() {
  case "$1" in
    dicom_reader_fuzz | header_json_fuzz) echo "$work/seeds/dicom" ;;
    encoded_dicom_fuzz) echo "$work/seeds/encoded" ;;
    window_presets_fuzz) echo "$work/seeds/ini" ;;
    *) echo "$work/seeds/recipe" ;;
  esac
  if [ -d "$root/tests/fuzz/seeds/${1%_fuzz}" ]; then echo "$root/tests/fuzz/seeds/${1%_fuzz}"; fi
}
max_len_of() {
  case "$1" in
    dicom_reader_fuzz | header_json_fuzz | encoded_dicom_fuzz) echo 65536 ;;
    *) echo 8192 ;;
  esac
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
share=$((seconds / ${#targets[@]}))
[ "$share" -lt 5 ] && share=5
summary=()
for target in "${targets[@]}"; do
  mkdir -p "$work/corpus/$target"
  log="$work/logs/$target.log"
  echo "fuzzing $target for ${share} s"
  if ! "$work/bin/$target" -max_total_time="$share" -max_len="$(max_len_of "$target")" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/" \
    "$work/corpus/$target" $(seeds_of "$target") >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzzing $target found a fault; its input is in $work/ (see above)" >&2
    exit 1
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  coverage=$(grep -E '^#[0-9]+' "$log" | tail -1 | sed -n 's/.*cov: \([0-9]*\) ft: \([0-9]*\) corp: \([0-9]*\).*/\1 edges, \2 features, \3 corpus inputs/p')
  summary+=("$(printf '%-22s %10s executions  %s' "$target" "$executions" "$coverage")")
done
printf '%s\n' "${summary[@]}"
echo "fuzzing ${#targets[@]} targets for ${seconds} s in total found nothing"
