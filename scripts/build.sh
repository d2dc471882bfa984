#!/usr/bin/env bash
# Configures and builds the project in build/ (Release with the project's flags).
#   --app       only what the application needs: the executable, its libraries, the sample stack
#   --sanitize  everything with AddressSanitizer and UBSan, in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
case "${1:-}" in
  --sanitize)
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSERIVO_SANITIZE=ON \
      -DSERIVO_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build build-sanitize -j "$jobs"
    ;;
  --app|"")
    # The benchmarks are built as on a machine without their peers (scripts/bench.sh has them).
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSERIVO_BENCH_PEERS=OFF >/dev/null
    if [ "${1:-}" = --app ]; then
      cmake --build build -j "$jobs" --target serivo sample_stack
    else
      cmake --build build -j "$jobs"
    fi
    ;;
  *) echo "usage: $0 [--app | --sanitize]" >&2; exit 2 ;;
esac
