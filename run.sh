#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application with the given stack
# files; without any, on the sample stack that the build writes (--no-sample: none).
set -euo pipefail
files=()
if [ "${1:-}" = "--no-sample" ]; then
  if [ $# -ne 1 ]; then
    echo "usage: $0 [--no-sample | stack files...]" >&2
    exit 2
  fi
else
  # Relative names are taken from the caller's directory.
  for file in "$@"; do
    case "$file" in
      /*) files+=("$file") ;;
      *) files+=("$PWD/$file") ;;
    esac
  done
fi
cd "$(dirname "$0")"
if [ $# -eq 0 ]; then
  files=("$PWD/build/examples/sample/sample.sdf")
fi
scripts/install-deps.sh
scripts/build.sh --app
exec build/serivo "${files[@]}"
