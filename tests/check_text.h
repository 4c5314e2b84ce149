// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Station files with dates for the checks, written in code so that each test shows its data.

#include "calendar.h"
#include "station_text.h"

#include <string>
#include <vector>

namespace zark::testing {

/// A data line of the station GAUGE7 with its date, each field followed by one space.
inline std::string Day(long dayNumber, const std::string& q = "10", const std::string& c = "100",
                       const std::string& l = "86.4") {
  const CivilDate date = DateOfDay(dayNumber);
  return "GAUGE7 " + std::to_string(date.year) + " " + std::to_string(date.month) + " " +
         std::to_string(date.day) + " " + q + " " + c + " 0 " + l + " ";
}

/// `count` days from `first` on, Q 10, C 100 and L 86.4 each.
inline std::vector<std::string> Days(long first, long count) {
  std::vector<std::string> lines;
  for (long day = first; day < first + count; ++day) lines.push_back(Day(day));
  return lines;
}

/// A station file of the header and `lines`, each ended by CR LF.
inline std::string File(const std::vector<std::string>& lines,
                        const std::string& header = StationHeader()) {
  std::string text = header;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

inline const long kJan1 = DayNumber(2001, 1, 1);

/// The year 2001 with a fault planted at each of the lines 20 ("12abc" for Q), 30 (month 13),
/// 41 (the date of line 40 again), 50 (C -5), 60 (a load ten times Q x C x 0.0864), 110 (the
/// first day after 30 missing ones) and 310 (an empty line with 35 lines after it).
inline std::string PlantedFaults() {
  std::vector<std::string> lines = Days(kJan1, 365);
  lines[10] = Day(kJan1 + 10, "12abc");
  lines[20] = "GAUGE7 2001 13 21 10 100 0 86.4 ";
  lines[31] = Day(kJan1 + 30);
  lines[40] = Day(kJan1 + 40, "10", "-5", "-99");
  lines[50] = Day(kJan1 + 50, "10", "100", "864");
  lines.erase(lines.begin() + 100, lines.begin() + 130);
  lines.insert(lines.begin() + 300, "");
  return File(lines);
}

/// The warnings of PlantedFaults, for a file named `path`.
inline std::string PlantedFaultWarnings(const std::string& path) {
  const char* const warnings[] = {
      "20: warning: Q text \"12abc\" is read as 12 [number-text]",
      "30: warning: month 13 is not 1 to 12 [invalid-date]",
      "41: warning: 2001-01-31 repeats the previous date [date-order]",
      "42: warning: 1 day missing between 2001-01-31 and 2001-02-02 [date-gap]",
      "50: warning: C is -5, below zero (only -99 marks a missing value) [negative]",
      "60: warning: load 864 differs from Q x C x 0.0864 = 86.4 by more than 5 % beyond "
      "rounding [load]",
      "110: warning: 30 days missing between 2001-04-10 and 2001-05-11 [date-gap]",
      "310: warning: empty line ends the data: the 35 lines after it are not read [empty-line]",
  };
  std::string text;
  for (const char* warning : warnings) text += path + ":" + warning + "\n";
  return text;
}

}  // namespace zark::testing
