#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One long station file whose values come in the worst order for a partition sort with the
# middle slot as pivot: the time of zark-summary --jobs 1 for 1, 2 and 5 million days, and its
# peak memory against the file's size plus 12 bytes a line.
#
#   bench/worst_order.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
result="$(mktemp -d)"
trap 'rm -rf "$result"' EXIT

printf '%10s %10s %10s %12s %12s %14s\n' lines "file MB" "time ms" "ns a line" "peak MB" "size+12n MB"
for lines in 1000000 2000000 5000000; do
  data="bench/data/worst$lines"
  [ -d "$data" ] || "$build/tools/zark-make-stations" -o "$data" -n 1 --worst-order "$lines"
  file="$data/station_00001.txt"
  cat "$file" >/dev/null
  bytes=$(stat -c %s "$file")
  best=""
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$build/cli/zark-summary" --jobs 1 -o "$result/out.sed" "$file"
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  peak=$(/usr/bin/time -f %M "$build/cli/zark-summary" --jobs 1 -o "$result/out.sed" "$file" 2>&1 | tail -1)
  awk -v n="$lines" -v b="$bytes" -v ms="$best" -v kb="$peak" 'BEGIN {
    printf "%10d %10.1f %10d %12.1f %12.1f %14.1f\n", n, b / 1e6, ms, ms * 1e6 / n, kb / 1024, (b + 12 * (n + 9)) / 1048576 }'
done
