#!/usr/bin/env bash
# Installs every build, test and demo dependency on a fresh Debian 12 machine.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  xvfb xauth x11-utils
  python3 python3-pydicom python3-numpy
  libgdcm-dev libgdcm-tools dcmtk
  clang
  python3-pytest dpkg-dev file
)
source "$(dirname "$0")/apt_packages.sh"
install_missing "${packages[@]}"
