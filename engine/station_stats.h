// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daily_series.h"
#include "rating_loads.h"

#include <optional>
#include <vector>

namespace zark {

struct StatsOptions {
  int yearStart = 1;           ///< the month a year begins with; it is named by its last day
  std::optional<long> from;    ///< first day kept (a day number), when given
  std::optional<long> to;      ///< last day kept
  double minCompletePct = 90;  ///< share of a year's days with Q and a load to be complete
  double bfiAlpha = 0.925;     ///< the Lyne–Hollick filter's parameter
  bool yearFlows = true;       ///< each year's mean flow and q95, for tables per year
};

/// One year of a station's record.
struct YearStats {
  long year = 0;
  long firstDay = 0;  ///< the first and last day of the year inside the record
  long lastDay = 0;
  long days = 0;  ///< days of the year inside the record
  long daysQ = 0;
  long daysC = 0;
  long daysL = 0;
  bool complete = false;
  std::optional<double> qMean;
  std::optional<double> qMax;
  std::optional<double> q95;  ///< exceeded 95 % of the year's days with a discharge
  std::optional<double> min7;
  std::optional<double> loadObserved;  ///< tonnes, the sum of the valid loads
  std::optional<double> loadFilled;    ///< tonnes, observed where valid, else estimated
  std::optional<double> loadEstimatedPct;
  std::optional<double> yield;  ///< tonnes per km²
};

/// A station's flow indices and loads over its record.
struct StationStats {
  SeriesHeader header;
  std::optional<long> firstDay;  ///< of the record, when it has a dated line
  std::optional<long> lastDay;
  long daysQ = 0;
  long yearsComplete = 0;
  std::optional<double> qMean;
  std::optional<double> q5, q10, q50, q90, q95;  ///< exceeded p % of the days
  std::optional<double> mam1, mam7, mam30;
  std::optional<double> qMaxAnnualMean;
  std::optional<double> bfiIh;
  std::optional<double> bfiLh;
  long ratingDays = 0;  ///< calibration days: Q and C both valid and above zero
  std::optional<RatingModel> rating;
  std::optional<double> loadMvue, loadMvueError;
  std::optional<double> loadAmle, loadAmleError;
  std::optional<double> loadDuan;
  std::optional<double> loadObserved;
  std::optional<double> loadFilled;
  std::optional<double> loadEstimatedPct;
  std::optional<double> annualLoad;  ///< tonnes a year, the mean over complete years
  std::optional<double> yield;       ///< tonnes per km² and year, over complete years
  std::optional<double> loadTop1Pct, loadTop10Pct, daysHalfLoadPct;
  std::optional<double> effectiveQ;
  std::vector<YearStats> years;
};

/// The year (as its last day names it) that a day belongs to when years begin with month
/// `yearStart`.
long YearOfDay(long day, int yearStart);

/// The indices and loads of a station's record, cut to the options' period first.
StationStats ComputeStationStats(const StationRecord& record, const StatsOptions& options);

}  // namespace zark
