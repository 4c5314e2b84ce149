#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What every tool writes for examples/stations, compared byte for byte with the files committed
# in examples/expected/. With --update, writes those files instead.
#
#   tests/expected_outputs.sh BUILD_DIR [--update]
#
# The tools run from the repository's root on the relative path examples/stations, so that the
# paths they print are the same wherever the repository lies.
set -euo pipefail
build="$(cd "$1" && pwd)"
update="${2:-}"
cd "$(dirname "$0")/.."
expected=examples/expected
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export LC_ALL=C

summary="$build/cli/zark-summary"
check="$build/cli/zark-check"
plot="$build/plot/zark-plot"

"$summary" -o "$out/zark.sed" examples/stations
"$summary" --decimal-separator , -o "$out/zark-comma.sed" examples/stations
"$summary" --format csv -o "$out/zark.csv" examples/stations
"$summary" --format geojson -o "$out/zark.geojson" examples/stations
# The checks give warnings on stderr and their table on stdout; both are kept.
"$check" examples/stations >"$out/check.txt" 2>"$out/check-warnings.txt" || true
"$check" --format csv -o "$out/check.csv" examples/stations 2>/dev/null || true
"$check" --format csv --per-year -o "$out/check-per-year.csv" examples/stations 2>/dev/null || true
# The statistics, also the expected results of the Python and R packages.
"$build/cli/zark-stats" --format csv -o "$out/stats.csv" examples/stations
"$build/cli/zark-stats" --format csv --per-year -o "$out/stats-per-year.csv" examples/stations
# The plain code reads as the vector code does.
ZARK_VECTOR_LEVEL=plain "$summary" -o "$out/plain.sed" examples/stations
ZARK_VECTOR_LEVEL=plain "$check" --format csv -o "$out/plain-check.csv" examples/stations \
  2>/dev/null || true
if [ -x "$plot" ]; then
  "$plot" --format svg -o "$out" examples/stations/station_00001.txt
fi

cmp "$out/plain.sed" "$out/zark.sed" || { echo "the plain code's summary differs"; exit 1; }
cmp "$out/plain-check.csv" "$out/check.csv" || { echo "the plain code's checks differ"; exit 1; }
rm "$out/plain.sed" "$out/plain-check.csv"

if [ "$update" = --update ]; then
  mkdir -p "$expected"
  cp "$out"/* "$expected"/
  echo "examples/expected/ written"
  exit 0
fi

status=0
for file in "$out"/*; do
  name="$(basename "$file")"
  if ! cmp -s "$file" "$expected/$name"; then
    echo "differs from $expected/$name:"
    diff "$expected/$name" "$file" | head -20 || true
    status=1
  fi
done
for file in "$expected"/*; do
  [ -e "$out/$(basename "$file")" ] || { echo "not written: $file"; status=1; }
done
[ "$status" = 0 ] && echo "every output is as committed in $expected"
exit "$status"
