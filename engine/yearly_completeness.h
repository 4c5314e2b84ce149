#pragma once

#include "station_file.h"

#include <chrono>
#include <span>
#include <vector>

namespace zark {

/// How complete one calendar year of a station's record is.
struct YearOfRecord {
  int year = 0;
  /// Days of this year within the period, the first date of the file to its last.
  long periodDays = 0;
  /// Days of this year with a valid (not missing) discharge, concentration and load. A date
  /// written on several lines counts once, as valid when any of its lines holds a value.
  long daysQ = 0;
  long daysC = 0;
  long daysL = 0;

  bool operator==(const YearOfRecord&) const = default;
};

/// One entry per calendar year from the year of the first date to that of the last, in order;
/// none when the file has no data line. `dates` holds the date of each data line, entry i for
/// slot 9 + i of the series (as ParseStationDates gives them), in any order.
std::vector<YearOfRecord> CompletenessByYear(
    const StationFile& station, std::span<const std::chrono::year_month_day> dates);

}  // namespace zark
