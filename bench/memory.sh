#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory of zark-summary on the two files that hold the most lines for their size: nine
# header lines and 50 million empty lines, and 3.8 million lines of missing values. The budget
# of a run is the file plus 12 bytes a line plus 16 MiB.
#
#   bench/memory.sh
#
# BUILD names the build directory (default: build); BASELINE may name another zark-summary.
set -euo pipefail
cd "$(dirname "$0")/.."
summary="${BUILD:-build}/cli/zark-summary"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

header=$(printf '%s\r\n' "$(printf 'n%.0s' {1..25})EMPTY" "$(printf 'i%.0s' {1..28})1" \
  "$(printf 'a%.0s' {1..22})100" "$(printf 't%.0s' {1..29})450000" \
  "$(printf 'o%.0s' {1..28})1000000" header header header header)
{ printf '%s\n' "$header"; awk 'BEGIN { for (i = 0; i < 50000000; i++) printf "\r\n" }'; } \
  >"$work/empty.txt"
{
  printf '%s\n' "$header"
  awk 'BEGIN { for (i = 0; i < 3800000; i++) printf "1 2000 1 1 -99 -99 0 -99 \r\n" }'
} >"$work/missing.txt"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
printf '%-28s %12s %12s %14s %14s\n' file bytes lines "peak kB" "budget kB"
for name in empty missing; do
  file="$work/$name.txt"
  bytes=$(stat -c %s "$file")
  lines=$(wc -l <"$file")
  budget=$(((bytes + 12 * lines) / 1024 + 16 * 1024))
  printf '%-28s %12d %12d %14s %14d\n' "$name lines" "$bytes" "$lines" \
    "$(peak "$summary" --jobs 1 -o "$work/out.sed" "$file")" "$budget"
  if [ -n "${BASELINE:-}" ]; then
    printf '%-28s %12s %12s %14s\n' "  baseline" "" "" \
      "$(peak "$BASELINE" --jobs 1 -o "$work/out.sed" "$file")"
  fi
done
