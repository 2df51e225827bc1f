#!/usr/bin/env bash
# Builds the Debian package (program, libraries with headers, pkg-config files and CMake
# packages, Python package) in its own build folder, installed under /usr:
#   package.sh [FOLDER=build-package]     ->  FOLDER/kestrave_VERSION_ARCH.deb
# Install it with: apt-get install ./FOLDER/kestrave_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-build-package}
"$root/scripts/build.sh" "$folder" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKESTRAVE_BUILD_TESTS=OFF -DKESTRAVE_BUILD_BENCH=OFF
rm -f "$root/$folder"/kestrave_*.deb
(cd "$root/$folder" && cpack -G DEB)
ls "$root/$folder"/kestrave_*.deb
