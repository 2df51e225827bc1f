#!/usr/bin/env bash
# Optional: the peer libraries the comparison benchmarks measure against (VTK, FFTW, OpenCV).
# Nothing in the build, the tests or the program needs them; benchmarks against a peer are built only when it is found.
set -euo pipefail
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -y
$sudo_cmd apt-get install -y libvtk9-dev libfftw3-dev libopencv-dev
