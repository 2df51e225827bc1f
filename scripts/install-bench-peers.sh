#!/usr/bin/env bash
# Optional: the peer libraries the benchmarks compare against (FFTW, OpenCV, VTK). The libraries, the
# program and the tests never need them; the benchmarks that use them are built only when found.
set -euo pipefail
packages=(libfftw3-dev libopencv-dev libopencv-contrib-dev libvtk9-dev)
source "$(dirname "$0")/apt_packages.sh"
install_missing "${packages[@]}"
