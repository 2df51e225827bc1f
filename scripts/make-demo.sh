#!/usr/bin/env bash
# Writes the demo data once into BUILD/demo of a configured build folder: make-demo.sh [BUILD=build]
#   study/      two DICOM series of 512 x 512 phantom slices (explicit and implicit VR little endian)
#   bigendian/  one slice in explicit VR big endian (drop it on the window)
#   raw/        the first series as headerless raw slices (RawRead)
#   compressed/ the first series compressed (JPEG Lossless, one JPEG 2000 and one RLE slice) (Read)
#   multiframe/ the second series as one Enhanced CT file, JPEG Lossless (1-File)
#   study.dat   the first series assembled into a volume by kestrave-cli volmake (VR)
#   phantom.dat the 512^3 phantom volume (VR)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target demo
echo "demo data in $build/demo: study/ and compressed/ (Read), multiframe/ (1-File), raw/ (RawRead), bigendian/ (drop on the window), study.dat and phantom.dat (VR)"
