#!/usr/bin/env bash
# Optional: the peer libraries the benchmarks compare against (FFTW, OpenCV, VTK). The libraries, the
# program and the tests never need them; the benchmarks that use them are built only when found.
set -euo pipefail
packages=(libfftw3-dev libopencv-dev libopencv-contrib-dev libvtk9-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -y
  $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
