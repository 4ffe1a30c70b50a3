#!/usr/bin/env bash
# Installs everything tolvan needs to build, run and test on Debian 12, then the
# pinned tree-sitter C sources. Quick when all is already there.
#   scripts/deps.sh          packages to build and run
#   scripts/deps.sh --tests  also the packages the tests use
#   scripts/deps.sh --fuzz   also clang and its fuzzing runtime (scripts/fuzz.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(build-essential cmake ninja-build pkg-config git libsdl2-dev libepoxy-dev
  libgl1-mesa-dri libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-jetbrains-mono
  liblua5.4-dev libcurl4-openssl-dev ca-certificates nlohmann-json3-dev libstb-dev zenity)
if [ "${1:-}" = "--tests" ]; then
  # mingw-w64 compiles the Windows code, syntax only (scripts/check_windows.sh);
  # the Unicode data checks the generated tables (scripts/check_unicode_tables.sh).
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth openbox xdotool xclip wmctrl
    imagemagick x11-utils procps util-linux g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    python3 unicode-data)
fi
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang-19 libclang-rt-19-dev)
fi
# Node and npm only fetch the tree-sitter sources; a machine that already has them
# (from any source) keeps its own.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# tree-sitter runtime and Lua grammar, pinned by the committed lock file.
cd "$here/deps"
stamp=node_modules/.tolvan-lock
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
  cp package-lock.json "$stamp"
fi
