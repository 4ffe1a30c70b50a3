#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
# Starts Xvfb (software OpenGL) when there is no display.
#   scripts/test.sh [extra ctest arguments]
# TOLVAN_BUILD_DIR, TOLVAN_CMAKE_ARGS and TOLVAN_JOBS tune the run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLVAN_BUILD_DIR:-$here/build/test}
jobs=${TOLVAN_JOBS:-$(nproc)}

"$here/scripts/deps.sh" --tests
# shellcheck disable=SC2086
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVAN_WERROR=ON \
  ${TOLVAN_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$jobs"

export LIBGL_ALWAYS_SOFTWARE=1
if [ -z "${DISPLAY:-}" ]; then
  n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; exit 1; }
fi
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
