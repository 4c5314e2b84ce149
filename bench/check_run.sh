#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times zark-check against zark-summary --jobs 1 over a set of station files, in one run: the
# page cache is warmed first, the commands take turns for several repetitions, and the medians,
# the fastest runs and their ratios to the summary are printed, with the peak memory of each.
#
#   bench/check_run.sh [DATA_DIR] [REPETITIONS]
#
# DATA_DIR defaults to bench/data/s200 (200 stations of 30 years, about 87 MB), which is
# generated on first use. BUILD names the build directory (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
data="${1:-bench/data/s200}"
repetitions="${2:-11}"

if [ ! -d "$data" ]; then
  echo "Generating $data (200 stations, 30 years each)"
  "$build/tools/zark-make-stations" -o "$data" -n 200 --min-years 30 --max-years 30 --seed 4
fi
summary="$build/cli/zark-summary"
check="$build/cli/zark-check"
result="$(mktemp -d)"
trap 'rm -rf "$result"' EXIT

files=("$data"/*)
cat "${files[@]}" >/dev/null # warm the page cache

microseconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
minimum() { sort -n | head -1; }

declare -A times
declare -A commands=(
  [summary]="$summary --jobs 1 -o $result/s.sed $data"
  [check]="$check --jobs 1 -o $result/c.txt $data"
  [check_csv]="$check --jobs 1 --format csv -o $result/c.csv $data"
  [per_year]="$check --jobs 1 --per-year -o $result/y.txt $data"
  [check_j2]="$check --jobs 2 -o $result/c2.txt $data"
)
keys=(summary check check_csv per_year check_j2)
for ((i = 0; i < repetitions; i++)); do
  for key in "${keys[@]}"; do
    # shellcheck disable=SC2086
    times[$key]+="$(microseconds ${commands[$key]}) "
  done
done
cmp "$result/c.txt" "$result/c2.txt"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
printf 'data: %s, %d files, %d bytes\n' "$data" "${#files[@]}" "$(cat "${files[@]}" | wc -c)"
printf '%d runs each, median and fastest, and their ratio to zark-summary --jobs 1:\n' "$repetitions"
base_median=$(tr ' ' '\n' <<<"${times[summary]}" | grep . | median)
base_minimum=$(tr ' ' '\n' <<<"${times[summary]}" | grep . | minimum)
for key in "${keys[@]}"; do
  med=$(tr ' ' '\n' <<<"${times[$key]}" | grep . | median)
  min=$(tr ' ' '\n' <<<"${times[$key]}" | grep . | minimum)
  # shellcheck disable=SC2086
  awk -v k="$key" -v med="$med" -v min="$min" -v bmed="$base_median" -v bmin="$base_minimum" \
    -v kb="$(peak ${commands[$key]})" \
    'BEGIN {printf "  %-9s median %8.1f ms %5.2f x   fastest %8.1f ms %5.2f x   peak %6d kB\n", k, med / 1000, med / bmed, min / 1000, min / bmin, kb}'
done
