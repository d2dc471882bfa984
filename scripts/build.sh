#!/usr/bin/env bash
# Configures and builds the project in build/ (Release with the project's flags).
# With --sanitize: everything with AddressSanitizer and UBSan, in build-sanitize/.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
if [ "${1:-}" = "--sanitize" ]; then
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSERIVO_SANITIZE=ON \
    -DSERIVO_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build build-sanitize -j "$jobs"
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$jobs"
fi
