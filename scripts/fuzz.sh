#!/usr/bin/env bash
# Builds the fuzz harnesses (clang, sanitized, in build-fuzz/) and runs one or all.
#
#   scripts/fuzz.sh [--merge] [harness|all] [seconds]
#
# Each harness runs for the given time (default 60 s) on its committed corpus
# fuzz/corpus/<harness>/ (read only) and its scratch corpus
# build-fuzz/corpus/<harness>/, which keeps the new entries. Crashers, leaks,
# timeouts and out-of-memory inputs land in build-fuzz/artifacts/<harness>/.
# --merge afterwards adds the scratch entries that reach new edges to the
# committed corpus. FUZZ_FLAGS passes more libFuzzer flags.
set -euo pipefail
cd "$(dirname "$0")/.."

merge=0
if [ "${1:-}" = "--merge" ]; then merge=1; shift; fi
harness=${1:-all}
seconds=${2:-60}

# Memory and time bounds: a process above 2 GiB, one allocation above 512 MiB
# or one input taking more than 10 s is a finding.
limits=(-rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10)

# Input lengths per harness; without them libFuzzer keeps to 4096 bytes or the
# longest seed, and grows its limit only slowly. Compressed images need room from
# the start: a few kilobytes of strips can claim an image of hundreds of megabytes.
# Stack files cost in proportion to their statements, and what grows with them
# (mosaic grids, tile statements) shows only in long inputs; so do shape bodies of
# many thousand levels.
length_flags_of() {
  case "$1" in
    tiff) echo "-max_len=65536 -len_control=0" ;;
    stackfile) echo "-max_len=131072 -len_control=0" ;;
    shapefile) echo "-max_len=262144 -len_control=0" ;;
    *) echo "" ;;
  esac
}

# The input file is rewritten for every run: on a disk file system that costs a
# flush each time, so it goes to memory where it can.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 6 ] && jobs=6
scripts/install-deps.sh --fuzz
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSERIVO_FUZZ=ON -DSERIVO_BUILD_TESTS=OFF -DSERIVO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"

if [ "$harness" = all ]; then
  harnesses=()
  for f in build-fuzz/fuzz/fuzz_*; do
    name=${f##*/fuzz_}
    [ "$name" = seeds ] || harnesses+=("$name")
  done
else
  harnesses=("$harness")
fi

status=0
for h in "${harnesses[@]}"; do
  exe=build-fuzz/fuzz/fuzz_$h
  if [ ! -x "$exe" ]; then echo "No harness named $h" >&2; exit 2; fi
  mkdir -p "build-fuzz/corpus/$h" "build-fuzz/artifacts/$h" "fuzz/corpus/$h"
  echo "== fuzz_$h for ${seconds} s"
  lengths=$(length_flags_of "$h")
  # shellcheck disable=SC2086
  if ! "$exe" "${limits[@]}" $lengths -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="build-fuzz/artifacts/$h/" ${FUZZ_FLAGS:-} \
      "build-fuzz/corpus/$h" "fuzz/corpus/$h"; then
    echo "fuzz_$h: finding, see build-fuzz/artifacts/$h/" >&2
    status=1
  fi
  if [ "$merge" = 1 ]; then
    # Edges only, without hit counts: the few entries that reach code the corpus does not.
    "$exe" "${limits[@]}" -merge=1 -use_counters=0 "fuzz/corpus/$h" "build-fuzz/corpus/$h"
  fi
done
exit $status
