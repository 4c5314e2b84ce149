#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times zark-plot's pictures and measures their peak memory: a station of 36 years (the
# picture a user draws most) and one of 3.65 million lines (years 1 to 9999, a 142 MB file),
# as PNG at the default size and as SVG. Each is drawn REPETITIONS times; the medians of the
# CPU time (user + system) and the peak resident memory are printed.
#
#   bench/picture_run.sh [REPETITIONS]
#
# BUILD names the build directory (default: build). BASELINE may name another zark-plot binary
# (an older build, say) to measure in the same run; it is left out on the long station, which an
# old build may not draw in reasonable time, unless BASELINE_LONG=1.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
repetitions="${1:-5}"
data=bench/data/pictures
mkdir -p "$data"
if [ ! -f "$data/station_00001.txt" ]; then
  echo "Generating $data/station_00001.txt (36 years)"
  "$build/tools/zark-make-stations" -o "$data" -n 1 --min-years 36 --max-years 36 --seed 4
fi
if [ ! -f "$data/long.txt" ]; then
  echo "Generating $data/long.txt (years 1 to 9999, one line a day)"
  python3 - "$data/long.txt" <<'PY'
import datetime, math, sys
out = open(sys.argv[1], "wb")
out.write(b"Station name...........: LONG RECORD (SYNTHETIC)\r\nStation identifier........: 1\r\n"
          b"Drainage area.......: 275.2 sq mi\r\nLatitude (DDMMSS)..........: 384515\r\n"
          b"Longitude (DDDMMSS).......: 1091755\r\n")
for i in range(4):
    out.write(b"header line\r\n")
day, one, i, lines = datetime.date(1, 1, 1), datetime.timedelta(days=1), 0, []
while True:
    q = 12 + 8 * math.sin(i * 0.0172) + 3 * math.sin(i * 0.31)
    c = 2.1 * q ** 1.3 * (1 + 0.3 * math.sin(i * 0.77))
    lines.append(b"1 %d %d %d %.3f %.1f 0 %.2f \r\n" % (day.year, day.month, day.day, q, c, q * c * 0.0864))
    if len(lines) > 100000:
        out.write(b"".join(lines)); lines = []
    if day == datetime.date(9999, 12, 31):
        break
    day += one; i += 1
out.write(b"".join(lines))
PY
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Prints "median-seconds median-kilobytes" of a command run REPETITIONS times.
measure() {
  local times=() sizes=()
  for _ in $(seq "$repetitions"); do
    /usr/bin/time -o "$out/time.txt" -f "%U %S %M" "$@" >/dev/null 2>&1
    read -r user system kilobytes <"$out/time.txt"
    times+=("$(echo "$user + $system" | bc)")
    sizes+=("$kilobytes")
  done
  local t m
  t=$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((repetitions + 1) / 2))p")
  m=$(printf '%s\n' "${sizes[@]}" | sort -g | sed -n "$(((repetitions + 1) / 2))p")
  echo "$t s  $((m / 1024)) MB"
}

for plot in "$build/plot/zark-plot" ${BASELINE:+"$BASELINE"}; do
  for station in station_00001.txt long.txt; do
    if [ "$plot" = "${BASELINE:-}" ] && [ "$station" = long.txt ] && [ -z "${BASELINE_LONG:-}" ]; then
      continue
    fi
    for format in png svg; do
      printf '%-40s %-18s %s  ' "$plot" "$station" "$format"
      measure "$plot" --format "$format" -o "$out" "$data/$station"
    done
  done
done
