// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "number_text.h"
#include "station_file.h"

#include <array>

namespace zark {

/// Ranked values of one series: slot 0 the smallest counted value, 1 to 9 the tenths, 10 the
/// largest; `p95` and `p99` the 95th and 99th rank values. All MissingValue for an empty series.
struct RankTable {
  std::array<float, 11> slots{};
  float p95 = 0;
  float p99 = 0;
};

/// The statistics of one station. A statistic that cannot be formed is MissingValue.
struct SeriesSummary {
  long countQ = 0;
  long countC = 0;
  long countL = 0;
  /// Mean discharge. Held to single precision, except over more than 32767 values, where the
  /// quotient stays a double; `meanQIsSingle` tells which, since it decides how it is written.
  double meanQ = MissingValue;
  bool meanQIsSingle = true;
  double meanL = MissingValue;
  double spreadQ = MissingValue;  ///< population standard deviation
  double spreadL = MissingValue;
  float yield = MissingValue;  ///< tonnes per square kilometre and year
  float yieldSpread = MissingValue;
  RankTable ranksQ;
  RankTable ranksC;
  RankTable ranksL;
  int meanPosQ = -99;  ///< where, in percent of the file, the value nearest the mean lies
  int meanPosL = -99;
};

/// The places in the ascending order of `count` values that a rank table reads: the first, the
/// tenths, the last, then the 95th and 99th rank.
std::array<std::size_t, 13> RankPlaces(std::size_t count);

/// Sorts values ascending (-0 before +0).
void SortValues(float* values, std::size_t count);

/// Computes the statistics of `station`, sorting its discharges and loads in place (their sums
/// run in sorted order); its concentrations stay as they are, their rank values selected.
/// `decimalSeparator` is the one its area text was written with. Throws EngineFailure when a
/// statistic overflows.
SeriesSummary ComputeSeriesSummary(StationValues& station, const std::string& path,
                                   char decimalSeparator);

/// The same statistics of a station file read by slots, which stays as it is.
SeriesSummary ComputeSeriesSummary(const StationFile& station, const std::string& path,
                                   char decimalSeparator);

}  // namespace zark
