#!/usr/bin/env bash
# Installs the benchmarks' peer libraries, builds the benchmarks beside them in build-bench/
# and runs one: scripts/bench.sh NAME [benchmark options...] runs bench_NAME (for example
# scripts/bench.sh curve --benchmark_repetitions=3). Without a name it builds them all.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --bench
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSERIVO_BENCH_PEERS=ON \
  -DSERIVO_BUILD_TESTS=OFF >/dev/null
if [ $# -eq 0 ]; then
  cmake --build build-bench -j "$jobs"
  exit 0
fi
name=$1
shift
cmake --build build-bench -j "$jobs" --target "bench_$name"
exec build-bench/bench/"bench_$name" "$@"
