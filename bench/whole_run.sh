#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times zark-summary over a set of station files against cat of the same files, in one run:
# the page cache is warmed first, the commands take turns for several repetitions, and the
# medians and their ratios are printed, with the peak memory of each zark-summary run.
#
#   bench/whole_run.sh [DATA_DIR] [REPETITIONS]
#
# DATA_DIR defaults to bench/data/s200 (200 stations of 30 years, about 80 MB), which is
# generated on first use; bench/data/s200r is generated as real records are (30 % of C and L
# missing, numbers like 459, 42.2, 0.05). BUILD names the build directory (default: build). BASELINE may name
# another zark-summary binary (an older build, say) to time with --jobs 1 in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
data="${1:-bench/data/s200}"
repetitions="${2:-7}"

if [ ! -d "$data" ]; then
  case "$data" in
    *s200r)
      # As real records are: 30 % of C and L missing, numbers in short forms.
      echo "Generating $data (200 stations, 30 years each, realistic numbers)"
      "$build/tools/zark-make-stations" -o "$data" -n 200 --min-years 30 --max-years 30 --seed 4 \
        --missing 30 --short-numbers
      ;;
    *)
      echo "Generating $data (200 stations, 30 years each)"
      "$build/tools/zark-make-stations" -o "$data" -n 200 --min-years 30 --max-years 30 --seed 4
      ;;
  esac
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
minimum() { sort -n | head -1; }

declare -A times
for ((i = 0; i < repetitions; i++)); do
  times[cat]+="$(microseconds cat "${files[@]}") "
  times[jobs1]+="$(microseconds "$summary" --jobs 1 -o "$result/1.sed" "$data") "
  times[jobs2]+="$(microseconds "$summary" --jobs 2 -o "$result/2.sed" "$data") "
  if [ -n "${BASELINE:-}" ]; then
    times[baseline]+="$(microseconds "$BASELINE" --jobs 1 -o "$result/b.sed" "$data") "
  fi
done
cmp "$result/1.sed" "$result/2.sed"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
largest=$(ls -lS "${files[@]}" | awk 'NR == 1 {print $5}')
lines=$(cat "${files[0]}" | wc -l)

printf 'data: %s, %d files, %d bytes; largest file %d bytes (%d lines in the first)\n' \
  "$data" "${#files[@]}" "$bytes" "$largest" "$lines"
printf '%d runs each, median and fastest (the fastest is the least disturbed by other load):\n' "$repetitions"
cat_median=$(tr ' ' '\n' <<<"${times[cat]}" | grep . | median)
cat_minimum=$(tr ' ' '\n' <<<"${times[cat]}" | grep . | minimum)
keys=(cat jobs1 jobs2)
[ -n "${BASELINE:-}" ] && keys+=(baseline)
for key in "${keys[@]}"; do
  med=$(tr ' ' '\n' <<<"${times[$key]}" | grep . | median)
  min=$(tr ' ' '\n' <<<"${times[$key]}" | grep . | minimum)
  awk -v k="$key" -v med="$med" -v min="$min" -v bmed="$cat_median" -v bmin="$cat_minimum" \
    'BEGIN {printf "  %-8s median %8.1f ms %6.2f x cat   fastest %8.1f ms %6.2f x cat\n", k, med / 1000, med / bmed, min / 1000, min / bmin}'
done
printf 'peak memory (max RSS): --jobs 1 %s kB, --jobs 2 %s kB\n' \
  "$(peak "$summary" --jobs 1 -o "$result/1.sed" "$data")" \
  "$(peak "$summary" --jobs 2 -o "$result/2.sed" "$data")"
