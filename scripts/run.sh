#!/usr/bin/env bash
# Installs what tolvan needs, builds it and runs it: scripts/run.sh [folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTOLVAN_TESTS=OFF -DTOLVAN_BENCH=OFF >/dev/null
cmake --build "$here/build/release" --target tolvan
exec "$here/build/release/src/main/tolvan" "$@"
