// SPDX-License-Identifier: GPL-3.0-or-later
// Completeness of a daily record: the days of its period, those with a value, and the gaps in
// the discharge, for the whole period and for each calendar year in it. Shared by the station
// checks and the pictures, which decide for themselves what a valid value is.

#include "completeness.h"

#include "calendar.h"

#include <algorithm>

namespace zark {

namespace {

Completeness Measure(std::span<const std::uint8_t> values, long periodStart, long first,
                     long last) {
  Completeness c;
  c.firstDay = first;
  c.lastDay = last;
  c.daysInPeriod = last - first + 1;
  long run = 0;
  for (long day = first; day <= last; ++day) {
    const std::uint8_t v = values[static_cast<std::size_t>(day - periodStart)];
    c.daysQ += (v & kValidQ) != 0;
    c.daysC += (v & kValidC) != 0;
    c.daysL += (v & kValidL) != 0;
    if ((v & kValidQ) != 0) {
      run = 0;
    } else {
      if (run++ == 0) ++c.gaps;
      c.longestGapDays = std::max(c.longestGapDays, run);
    }
  }
  return c;
}

}  // namespace

RecordCompleteness MeasureCompleteness(std::span<const DatedLine> lines) {
  RecordCompleteness record;
  if (lines.empty()) return record;
  const auto [earliest, latest] =
      std::minmax_element(lines.begin(), lines.end(),
                          [](const DatedLine& a, const DatedLine& b) { return a.day < b.day; });
  const long first = earliest->day;
  const long last = latest->day;
  std::vector<std::uint8_t> values(static_cast<std::size_t>(last - first + 1), 0);
  for (const DatedLine& line : lines)
    values[static_cast<std::size_t>(line.day - first)] |= line.values;
  return MeasureDailyCompleteness(first, values);
}

RecordCompleteness MeasureDailyCompleteness(long first, std::span<const std::uint8_t> values) {
  RecordCompleteness record;
  if (values.empty()) return record;
  const long last = first + static_cast<long>(values.size()) - 1;
  record.period = Measure(values, first, first, last);
  for (long year = DateOfDay(first).year; year <= DateOfDay(last).year; ++year) {
    const long from = std::max(first, DayNumber(year, 1, 1));
    const long to = std::min(last, DayNumber(year, 12, 31));
    record.years.push_back({year, Measure(values, first, from, to)});
  }
  return record;
}

}  // namespace zark
