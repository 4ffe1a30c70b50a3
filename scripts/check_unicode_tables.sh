#!/usr/bin/env bash
# The committed src/platform/unicode_tables.cpp is what its generator writes from
# the Unicode Character Database it is pinned to (Debian's unicode-data package,
# /usr/share/unicode), so no table is edited by hand and none drifts from its
# generator. Exits 77 (skipped) when that database is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
ucd=${TOLVAN_UCD_DIR:-/usr/share/unicode}
if [ ! -f "$ucd/UnicodeData.txt" ] || ! command -v python3 >/dev/null; then
  echo "no Unicode Character Database in $ucd (apt-get install unicode-data python3)"
  exit 77
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
python3 "$here/src/platform/gen_unicode_tables.py" "$ucd" >"$out"
table=$here/src/platform/unicode_tables.cpp
if ! cmp -s "$table" "$out"; then
  diff -u "$table" "$out" | head -40 || true
  echo "src/platform/unicode_tables.cpp differs from what gen_unicode_tables.py writes"
  exit 1
fi
