#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application with the given stack files.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
if [ -x build/serivo ]; then
  exec build/serivo "$@"
else
  echo "Build complete. There is no application yet: the libraries and their tests are built."
fi
