// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zark {

/// How complete the days of a stretch of calendar days are. Days are day numbers
/// (calendar.h).
struct Completeness {
  long firstDay = 0;  ///< the first and last day of the stretch, when it has any days
  long lastDay = 0;
  long daysInPeriod = 0;  ///< calendar days from the first to the last, both included
  long daysQ = 0;         ///< days with a valid discharge, concentration, load
  long daysC = 0;
  long daysL = 0;
  long longestGapDays = 0;  ///< the longest run of days without a valid discharge
  long gaps = 0;            ///< the number of such runs
};

/// A calendar year's part of a station's period.
struct YearCompleteness {
  long year = 0;
  Completeness days;
};

/// Which values a data line holds that count as valid, as bits.
enum DayValues : std::uint8_t { kValidQ = 1, kValidC = 2, kValidL = 4 };

/// A data line's calendar day and the DayValues it holds.
struct DatedLine {
  std::int32_t day;
  std::uint8_t values;
};

/// The completeness of a record and of each calendar year in it.
struct RecordCompleteness {
  Completeness period;                  ///< from the first to the last day named by a line
  std::vector<YearCompleteness> years;  ///< each calendar year of the period, in order
};

/// The completeness of the days that `lines` name, in any order: a day named by several lines
/// has a value when any of them holds it; a day named by none has no value. Nothing for no
/// lines. What counts as a valid value is the caller's to decide.
RecordCompleteness MeasureCompleteness(std::span<const DatedLine> lines);

/// The same from the values of each day from day number `first` on (DatedLine::values bits,
/// one byte a day): a long record needs no line of its own per day.
RecordCompleteness MeasureDailyCompleteness(long first, std::span<const std::uint8_t> values);

}  // namespace zark
