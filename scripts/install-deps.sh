#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
#   --bench  also the peer libraries the benchmarks compare against
#   --fuzz   also clang and its fuzzer runtime, for scripts/fuzz.sh
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev
  libtiff-dev libtiff-tools
  qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri xvfb xauth
  ffmpeg
)
bench_packages=(
  libeigen3-dev
  libopencv-imgproc-dev
  libboost-dev
  libnanoflann-dev
  libcgal-dev
  libinsighttoolkit5-dev
  libvtk9-dev
  libpng-dev
)
fuzz_packages=(
  clang libclang-rt-14-dev
)

for option in "$@"; do
  case "$option" in
    --bench) packages+=("${bench_packages[@]}") ;;
    --fuzz) packages+=("${fuzz_packages[@]}") ;;
    *) echo "usage: $0 [--bench] [--fuzz]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
