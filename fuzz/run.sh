#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in build-fuzz/ and runs each for
# a bounded time, starting from the seed corpus. New inputs go to build-fuzz/corpus-*, never
# into the repository. The last lines of each run give its number of executions.
#
#   fuzz/run.sh [SECONDS_PER_TARGET]      (default 60)
#   fuzz/run.sh --smoke                   (a few thousand runs each, for CI)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARK_FUZZ=ON -DZARK_BUILD_WINDOWS=OFF -DZARK_BUILD_TESTS=OFF -DZARK_BUILD_BENCHMARKS=OFF \
  >/dev/null
cmake --build build-fuzz --target fuzz_number_text fuzz_station_file fuzz_station_checks \
  fuzz_whole_run fuzz_records

if [ "${1:-}" = "--smoke" ]; then
  limit=(-runs=20000)
else
  limit=(-max_total_time="${1:-60}")
fi

for target in number_text station_file station_checks whole_run records; do
  seeds="fuzz/corpus/$target"
  [ "$target" = whole_run ] || [ "$target" = station_checks ] && seeds="fuzz/corpus/station_file"
  corpus="build-fuzz/corpus-$target"
  mkdir -p "$corpus"
  echo "== fuzz_$target"
  log="build-fuzz/fuzz_$target.log"
  status=0
  build-fuzz/fuzz/fuzz_$target "${limit[@]}" -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/crash-$target-" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
  grep -E "stat::number_of_executed_units|Done|ERROR|SUMMARY|check failed|==[0-9]+==" "$log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$target failed (exit status $status); its output is in $log" >&2
    exit 1
  fi
done
