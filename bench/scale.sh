#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How the cost of a run grows: with the number of files (50, 200 and 800 stations of 30
# years) and with the length of one file (100 stations of 10, 40 and 160 years). Prints the
# median time of zark-summary --jobs 1 and the time per megabyte for each set.
#
#   bench/scale.sh [REPETITIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
repetitions="${1:-5}"
make="$build/tools/zark-make-stations"
summary="$build/cli/zark-summary"
result="$(mktemp -d)"
trap 'rm -rf "$result"' EXIT

make_set() { # name stations years
  [ -d "bench/data/$1" ] || "$make" -o "bench/data/$1" -n "$2" --min-years "$3" --max-years "$3" --seed 7
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

row() { # name
  local data="bench/data/$1" bytes times=""
  bytes=$(cat "$data"/* | wc -c)
  for ((i = 0; i < repetitions; i++)); do
    local start end
    start=$(date +%s%N)
    "$summary" --jobs 1 -o "$result/out.sed" "$data"
    end=$(date +%s%N)
    times+="$(((end - start) / 1000)) "
  done
  local us
  us=$(tr ' ' '\n' <<<"$times" | grep . | median)
  awk -v name="$1" -v bytes="$bytes" -v us="$us" \
    'BEGIN {printf "  %-8s %8.1f MB %9.1f ms %7.2f ms/MB\n", name, bytes / 1e6, us / 1000, us / 1000 / (bytes / 1e6)}'
}

make_set files50 50 30
make_set files200 200 30
make_set files800 800 30
make_set years10 100 10
make_set years40 100 40
make_set years160 100 160
cat bench/data/files*/* bench/data/years*/* >/dev/null

echo "more files (30 years each):"
for set in files50 files200 files800; do row "$set"; done
echo "longer files (100 stations):"
for set in years10 years40 years160; do row "$set"; done
