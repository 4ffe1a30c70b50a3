#!/usr/bin/env bash
# Compiles every file of tolvan that holds Windows code with Debian's mingw-w64
# g++, syntax only: nothing else builds those branches on Linux, so without this
# they would rot unseen. Windows code lives in src/platform alone (the rest of
# the program reaches the system through it); a _WIN32 anywhere else in src/
# fails the check. Run by CTest (test windows_syntax), so by scripts/test.sh.
#   scripts/check_windows.sh
# TOLVAN_MINGW_CXX names another compiler.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
cxx=${TOLVAN_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "$cxx not found: install g++-mingw-w64-x86-64-posix (scripts/deps.sh --tests)" >&2
  exit 1
fi
# The language standard the build uses, from its one place.
standard=$(sed -n 's/^set(CMAKE_CXX_STANDARD \([0-9][0-9]*\))$/\1/p' CMakeLists.txt)
if [ -z "$standard" ]; then
  echo "CMakeLists.txt sets no CMAKE_CXX_STANDARD" >&2
  exit 1
fi

outside=$(grep -rl --include='*.cpp' --include='*.h' '_WIN32' src | grep -v '^src/platform/' || true)
if [ -n "$outside" ]; then
  echo "Windows code outside src/platform (move it behind a platform function):" >&2
  echo "$outside" >&2
  exit 1
fi

mapfile -t files < <(grep -rl --include='*.cpp' --include='*.h' '_WIN32' src/platform | sort)
flags=(-std="c++$standard" -fsyntax-only -Wall -Wextra -Werror -Isrc)
failed=0
pids=()
for f in "${files[@]}"; do
  if [[ $f == *.h ]]; then
    # A header alone, as its first includer sees it.
    printf '#include "%s"\n' "${f#src/}" | "$cxx" "${flags[@]}" -x c++ - &
  else
    "$cxx" "${flags[@]}" "$f" &
  fi
  pids+=($!)
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "windows syntax check failed: ${files[$i]}" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "windows syntax check: ${#files[@]} files, C++$standard"
exit "$failed"
