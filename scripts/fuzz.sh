#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (address and undefined-behaviour
# sanitizers on) and runs each for a while from its seed corpus. Not part of CI.
#   scripts/fuzz.sh [seconds per target] [target ...]
# Defaults: 60 seconds, every target. Targets are named as in fuzz/CMakeLists.txt
# (git_status, session_json, ...). TOLVAN_FUZZ_DIR (build/fuzz), TOLVAN_JOBS and
# TOLVAN_FUZZ_ARGS (more libFuzzer flags) tune the run.
#
# Inputs found to be new are kept in the build folder's corpus, never in the
# committed seeds; an input that breaks a target is written there as
# crash-<hash> (or timeout-, leak-, oom-) and the script ends with status 1.
# Reproduce one with: build/fuzz/fuzz/fuzz_<target> <file>
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLVAN_FUZZ_DIR:-$here/build/fuzz}
jobs=${TOLVAN_JOBS:-$(nproc)}
seconds=${1:-60}
shift || true

"$here/scripts/deps.sh" --fuzz

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 "${launcher[@]}" \
  -DTOLVAN_FUZZ=ON -DTOLVAN_WERROR=ON -DTOLVAN_TESTS=OFF -DTOLVAN_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_targets

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for seeds in "$here"/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

failed=()
for t in "${targets[@]}"; do
  exe="$build/fuzz/fuzz_$t"
  [ -x "$exe" ] || { echo "no fuzz target $t" >&2; exit 2; }
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  # The program's own files seed the targets that read them, as they stand today.
  case "$t" in
    theme_source) cp "$here"/themes/*.lua "$corpus/" ;;
    init_lua) cp "$here/assets/default_init.lua" "$corpus/" ;;
  esac
  echo "== $t: $seconds s"
  # The new inputs go into the first folder; the committed seeds are only read.
  # Standard input is empty, so nothing a target runs can wait on a terminal.
  # shellcheck disable=SC2086
  if ! "$exe" "$corpus" "$here/fuzz/corpus/$t" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=4096 -artifact_prefix="$artifacts/" -print_final_stats=1 \
    ${TOLVAN_FUZZ_ARGS:-} </dev/null; then
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
echo "no faults found"
