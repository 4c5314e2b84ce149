// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station_file.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zark {

/// A station file's description and the values of its three series as written, in double
/// precision: the values that are not missing (not -99), in file order.
struct StationValuesAsWritten : StationDescription {
  std::vector<double> q;
  std::vector<double> c;
  std::vector<double> l;
};

/// Reads a station file's bytes as ParseStationFile does, and fails as it does, keeping each
/// value as a double instead of rounding it to single precision.
StationValuesAsWritten ParseStationValuesAsWritten(std::string_view bytes, const std::string& path,
                                                   char decimalSeparator);

/// Ranked values of one series in double precision, at the places the summary's rank table
/// reads: slot 0 the smallest value, 1 to 9 the tenths, 10 the largest; then the 95th and 99th.
struct ExactRankTable {
  std::array<double, 11> slots{};
  double p95 = 0;
  double p99 = 0;
};

/// The statistics of a station's values as written, for analysis (CSV and GeoJSON). Each is
/// formed in double precision from sums that are compensated, so that a constant series has
/// its value as mean and a spread of zero; none where it cannot be formed.
struct ExactSummary {
  long countQ = 0;
  long countC = 0;
  long countL = 0;
  std::optional<double> meanQ;
  std::optional<double> meanL;
  std::optional<double> spreadQ;  ///< population standard deviation
  std::optional<double> spreadL;
  std::optional<double> yield;  ///< 365 × mean load / area, tonnes per km² and year
  std::optional<double> yieldSpread;
  ExactRankTable ranksQ;  ///< meaningful when the count is above zero
  ExactRankTable ranksC;
  ExactRankTable ranksL;
  /// Where, in percent of the file's lines, the value nearest the mean lies when the series'
  /// values are put in ascending order in its last slots (as the summary file tells it).
  std::optional<int> meanPositionQ;
  std::optional<int> meanPositionL;
};

/// The statistics of `station`; the order of its series' values changes.
ExactSummary ComputeExactSummary(StationValuesAsWritten& station);

}  // namespace zark
