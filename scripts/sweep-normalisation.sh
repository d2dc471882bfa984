#!/usr/bin/env bash
# Builds the normalisation sweep in build/ and runs it in parallel processes, each a shard
# of the rows run one after another, then counts the classes over all shards:
#   scripts/sweep-normalisation.sh [-j JOBS] [-o DIR] [sweep options...]
# JOBS defaults to half the processors; the shards' rows go to DIR/shard-K.txt (default
# build/sweep). The sweep options (--part, --random, --seed, --resampling, --lines) pass
# through; a single row reruns with: scripts/sweep-normalisation.sh --row NAME.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(( $(nproc 2>/dev/null || echo 2) / 2 ))
out=build/sweep
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    -o) out=$2; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
case "$jobs" in
  ''|*[!0-9]*|0) echo "sweep-normalisation.sh: -j takes a positive count" >&2; exit 2 ;;
esac
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSERIVO_BENCH_PEERS=OFF >/dev/null
fi
cmake --build build -j "${SWEEP_BUILD_JOBS:-3}" --target normalisation_sweep
sweep=build/tests/gui/normalisation/normalisation_sweep
export QT_QPA_PLATFORM=offscreen
for a in "${args[@]}"; do
  if [ "$a" = --row ] || [ "$a" = --list ] || [ "$a" = --table ]; then
    exec "$sweep" "${args[@]}"
  fi
done
mkdir -p "$out"
rm -f "$out"/shard-*.txt
start=$(date +%s)
pids=()
for k in $(seq 1 "$jobs"); do
  "$sweep" "${args[@]}" --shard "$k/$jobs" >"$out/shard-$k.txt" &
  pids+=("$!")
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
echo "$jobs processes, $(( $(date +%s) - start )) s"
"$sweep" --table "$out"/shard-*.txt
exit "$status"
