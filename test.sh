#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
# With --sanitize: the same suite built with AddressSanitizer and UBSan in build-sanitize/.
set -euo pipefail
cd "$(dirname "$0")"
mode=
case "${1:-}" in
  "") ;;
  --sanitize) mode=--sanitize ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac
scripts/install-deps.sh
scripts/build.sh $mode
jobs=$(nproc 2>/dev/null || echo 2)
if [ -n "$mode" ]; then
  cd build-sanitize
  export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
else
  cd build
fi
# The graphical tests need a display: one virtual screen for the whole suite.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$jobs"
