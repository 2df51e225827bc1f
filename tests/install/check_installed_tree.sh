#!/usr/bin/env bash
# Checks an installed tree (a package unpacked into ROOT, or cmake --install with DESTDIR=ROOT):
#   check_installed_tree.sh ROOT PREFIX      e.g. check_installed_tree.sh /tmp/tree /usr
# - a C program builds against the installed pkg-config files and CMake packages and calls both
#   libraries;
# - kestrave-cli starts from the tree;
# - the program, started from the tree made read-only by a user who cannot write it, finds its
#   libraries (it gets past its library calls and writes PARAM.DAT) and keeps its files in the
#   user's XDG folders, with the default "TAVRIN.INI" copied there;
# - the Python tests pass against the installed Python package.
set -euo pipefail
source_folder=$(cd "$(dirname "$0")/../.." && pwd)
root=$(cd "$1" && pwd)
prefix=$2
tree="$root$prefix"
if [ "$root" = / ] || [ ! -x "$tree/bin/Kestrave" ]; then
  echo "usage: check_installed_tree.sh ROOT PREFIX, with ROOT a temporary root holding PREFIX/bin/Kestrave" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'chmod -R u+w "$tree" 2>/dev/null || true; rm -rf "$work"' EXIT

libdir=$(dirname "$(find "$tree/lib" -name tessik.pc -path '*pkgconfig*' | head -1)")
libdir=${libdir%/pkgconfig}
echo "== C caller through pkg-config ($libdir/pkgconfig)"
# The files name the prefix (/usr); the tree lies under ROOT, as a staged system root would.
flags=$(PKG_CONFIG_SYSROOT_DIR="$root" PKG_CONFIG_LIBDIR="$libdir/pkgconfig" PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 \
  PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 pkg-config --cflags --libs tessik lumra)
echo "pkg-config: $flags"
# shellcheck disable=SC2086
cc -std=c11 -Wall -Werror "$source_folder/tests/install/library_consumer.c" $flags -Wl,-rpath,"$libdir" \
  -o "$work/consumer_pkgconfig"
"$work/consumer_pkgconfig"

echo "== C caller through find_package(lumra) and find_package(tessik)"
cmake -S "$source_folder/tests/install" -B "$work/consumer_cmake" -DCMAKE_PREFIX_PATH="$tree" \
  -DCMAKE_BUILD_RPATH="$libdir" >/dev/null
cmake --build "$work/consumer_cmake" >/dev/null
"$work/consumer_cmake/library_consumer"

echo "== kestrave-cli --help"
"$tree/bin/kestrave-cli" --help | head -3

echo "== a compressed slice read through the installed decoding worker"
/usr/bin/python3 "$source_folder/tests/fixtures/make_dicom_fixtures.py" "$work/dicom" >/dev/null
gdcmconv --jpeg "$work/dicom/explicit_le.dcm" "$work/compressed.dcm"
"$tree/bin/kestrave-cli" header "$work/compressed.dcm" | grep -q '"reader":"gdcm","frames":1,' || {
  "$tree/bin/kestrave-cli" header "$work/compressed.dcm" >&2
  echo "the installed kestrave-cli did not read a JPEG Lossless slice through its worker" >&2
  exit 1
}
echo "read by the worker beside the installed program"

echo "== the program from a read-only tree, started by a user who cannot write it"
chmod -R a-w "$tree"
find "$tree" | sort >"$work/tree.before"
chmod 755 "$work"
mkdir -p "$work/config" "$work/cache"
# Root may write anywhere: the program then runs as a user who may not.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$work/config" "$work/cache"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
status=0
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" HOME=/nonexistent \
  timeout 10 "${as_user[@]}" "$tree/bin/Kestrave" >"$work/program.log" 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
  cat "$work/program.log"
  echo "the installed program ended by itself (status $status) instead of running" >&2
  exit 1
fi
for file in TAVRIN.INI PARAM.DAT; do
  if [ ! -s "$work/config/kestrave/$file" ]; then
    ls -laR "$work/config" >&2
    echo "the installed program did not keep $file in \$XDG_CONFIG_HOME/kestrave" >&2
    exit 1
  fi
done
cmp "$work/config/kestrave/TAVRIN.INI" "$tree/share/kestrave/TAVRIN.INI"
[ -d "$work/cache/kestrave" ] || { echo "no \$XDG_CACHE_HOME/kestrave" >&2; exit 1; }
if ! find "$tree" | sort | diff "$work/tree.before" - >&2; then
  echo "the installed program changed its tree" >&2
  exit 1
fi
echo "started, found its libraries, files in \$XDG_CONFIG_HOME/kestrave: $(ls "$work/config/kestrave" | tr '\n' ' ')"

if [ -d "$tree/lib/python3/dist-packages/kestrave" ]; then
  echo "== Python tests against the installed package"
  PYTHONPATH="$tree/lib/python3/dist-packages" KESTRAVE_EXPECT_PACKAGE_IN="$tree" \
    /usr/bin/python3 -m pytest -q -p no:cacheprovider "$source_folder/python/tests"
fi
echo "installed tree checked"
