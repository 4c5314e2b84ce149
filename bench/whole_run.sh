#!/usr/bin/env bash
# Times zark-summary over a set of station files against cat of the same files, in one run:
# the page cache is warmed first, the commands take turns for several repetitions, and the
# medians and their ratios are printed, with the peak memory of each zark-summary run.
#
#   bench/whole_run.sh [DATA_DIR] [REPETITIONS]
#
# DATA_DIR defaults to bench/data/s200 (200 stations of 30 years, about 80 MB), which is
# generated on first use. BUILD names the build directory (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
data="${1:-bench/data/s200}"
repetitions="${2:-7}"

if [ ! -d "$data" ]; then
  echo "Generating $data (200 stations, 30 years each)"
  "$build/tools/zark-make-stations" -o "$data" -n 200 --min-years 30 --max-years 30 --seed 4
fi
summary="$build/cli/zark-summary"
result="$(mktemp -d)"
trap 'rm -rf "$result"' EXIT

files=("$data"/*)
bytes=$(cat "${files[@]}" | wc -c)
cat "${files[@]}" >/dev/null # warm the page cache

microseconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

declare -A times
for ((i = 0; i < repetitions; i++)); do
  times[cat]+="$(microseconds cat "${files[@]}") "
  times[jobs1]+="$(microseconds "$summary" --jobs 1 -o "$result/1.sed" "$data") "
  times[jobs2]+="$(microseconds "$summary" --jobs 2 -o "$result/2.sed" "$data") "
done
cmp "$result/1.sed" "$result/2.sed"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
largest=$(ls -lS "${files[@]}" | awk 'NR == 1 {print $5}')
lines=$(cat "${files[0]}" | wc -l)

printf 'data: %s, %d files, %d bytes; largest file %d bytes (%d lines in the first)\n' \
  "$data" "${#files[@]}" "$bytes" "$largest" "$lines"
printf 'medians of %d runs:\n' "$repetitions"
cat_us=$(tr ' ' '\n' <<<"${times[cat]}" | grep . | median)
for key in cat jobs1 jobs2; do
  us=$(tr ' ' '\n' <<<"${times[$key]}" | grep . | median)
  awk -v k="$key" -v us="$us" -v base="$cat_us" \
    'BEGIN {printf "  %-6s %9.1f ms  %6.2f x cat\n", k, us / 1000, us / base}'
done
printf 'peak memory (max RSS): --jobs 1 %s kB, --jobs 2 %s kB\n' \
  "$(peak "$summary" --jobs 1 -o "$result/1.sed" "$data")" \
  "$(peak "$summary" --jobs 2 -o "$result/2.sed" "$data")"
