// SPDX-License-Identifier: GPL-3.0-or-later
// A station's flow indices and sediment loads, over its record and year by year.
//
// The record is the station's daily series cut to the period asked for (daily_series.h): from
// its first to its last kept date, one entry a day. A day's filled load is its observed load
// where valid, else the rating curve's minimum-variance unbiased estimate where the discharge is
// valid and above zero (a day without flow and without a load has none). Estimation days are
// the days with a valid discharge above zero; the per-station loads are means over them.

#include "station_stats.h"

#include "calendar.h"
#include "exact_sums.h"
#include "flow_indices.h"

#include <algorithm>
#include <cmath>

namespace zark {

namespace {

constexpr int kClasses = 25;

std::optional<double> Finite(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<double> Share(double part, double whole) {
  if (!(whole > 0)) return std::nullopt;
  return Finite(100 * part / whole);
}

long FirstDayOfYear(long year, int yearStart) {
  return yearStart == 1 ? DayNumber(year, 1, 1) : DayNumber(year - 1, yearStart, 1);
}

std::vector<double> ValidValues(std::span<const double> values) {
  std::vector<double> valid;
  for (double value : values) {
    if (!std::isnan(value)) valid.push_back(value);
  }
  return valid;
}

/// The mean of the annual extremes of `values` (NaN where undefined) over the years that have
/// any, each value counted in the year of its day; `least` picks minima, else maxima.
std::optional<double> MeanOfAnnualExtremes(const std::vector<double>& values,
                                           const std::vector<long>& yearOfDay, bool least) {
  std::vector<double> extremes;
  long year = 0;
  bool open = false;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (yearOfDay[k] != year) {
      year = yearOfDay[k];
      open = false;
    }
    const double value = values[k];
    if (std::isnan(value)) continue;
    if (!open) {
      extremes.push_back(value);
      open = true;
    } else {
      extremes.back() = least ? std::min(extremes.back(), value) : std::max(extremes.back(), value);
    }
  }
  return Finite(CompensatedMean(extremes));
}

}  // namespace

long YearOfDay(long day, int yearStart) {
  const CivilDate date = DateOfDay(day);
  return yearStart > 1 && date.month >= yearStart ? date.year + 1 : date.year;
}

StationStats ComputeStationStats(const StationRecord& record, const StatsOptions& options) {
  const DailySeries series = MakeDailySeries(record, options.from, options.to);
  StationStats stats;
  stats.header = series.header;
  if (series.days() == 0) return stats;
  const std::size_t days = series.q.size();
  stats.firstDay = series.firstDay;
  stats.lastDay = series.firstDay + series.days() - 1;

  std::vector<long> yearOfDay(days);
  long year = YearOfDay(series.firstDay, options.yearStart);
  long nextYearStarts = FirstDayOfYear(year + 1, options.yearStart);
  for (std::size_t k = 0; k < days; ++k) {
    if (series.firstDay + static_cast<long>(k) == nextYearStarts) {
      ++year;
      nextYearStarts = FirstDayOfYear(year + 1, options.yearStart);
    }
    yearOfDay[k] = year;
  }

  // Flow indices.
  std::vector<double> flows = ValidValues(series.q);
  stats.daysQ = static_cast<long>(flows.size());
  stats.qMean = Finite(CompensatedMean(flows));
  // Flows exceeded p % of the days: the (100 − p) % quantiles.
  const double kExceeded[] = {0.95, 0.90, 0.50, 0.10, 0.05};
  const auto quantiles = SelectQuantilesType7(flows, kExceeded);
  stats.q5 = quantiles[0];
  stats.q10 = quantiles[1];
  stats.q50 = quantiles[2];
  stats.q90 = quantiles[3];
  stats.q95 = quantiles[4];
  const std::vector<double> means7 = MovingMeans(series.q, 7);
  stats.mam1 = MeanOfAnnualExtremes(series.q, yearOfDay, true);
  stats.mam7 = MeanOfAnnualExtremes(means7, yearOfDay, true);
  stats.mam30 = MeanOfAnnualExtremes(MovingMeans(series.q, 30), yearOfDay, true);
  stats.qMaxAnnualMean = MeanOfAnnualExtremes(series.q, yearOfDay, false);
  stats.bfiIh = Finite(BaseflowIndexIh(series.q));
  stats.bfiLh = Finite(BaseflowIndexLh(series.q, options.bfiAlpha));

  // Loads.
  stats.rating = FitRatingModel(series.q, series.c);
  for (std::size_t k = 0; k < days; ++k) stats.ratingDays += series.q[k] > 0 && series.c[k] > 0;
  // The estimation days, and their estimates when there is a curve.
  std::vector<double> estimationQ;
  std::vector<double> lnQ;
  for (std::size_t k = 0; k < days; ++k) {
    if (!(series.q[k] > 0)) continue;
    estimationQ.push_back(series.q[k]);
    lnQ.push_back(std::log(series.q[k]));
  }
  std::vector<double> mvue(days, kNoValue);
  if (stats.rating && !lnQ.empty()) {
    const std::vector<DayLoads> estimates = EstimateLoads(*stats.rating, lnQ);
    CompensatedSum sumMvue, sumAmle, sumDuan;
    for (std::size_t k = 0, i = 0; k < days; ++k) {
      if (!(series.q[k] > 0)) continue;
      const DayLoads& day = estimates[i++];
      mvue[k] = day.mvue;
      sumMvue.Add(day.mvue);
      sumAmle.Add(day.amle);
      sumDuan.Add(day.duan);
    }
    const double n = static_cast<double>(lnQ.size());
    stats.loadMvue = Finite(sumMvue.DividedBy(n));
    stats.loadAmle = Finite(sumAmle.DividedBy(n));
    stats.loadDuan = Finite(sumDuan.DividedBy(n));
    const double alphas[] = {MvueAlpha(*stats.rating), AmleAlpha(*stats.rating)};
    const auto errors = MeanLoadErrors(*stats.rating, alphas, lnQ);
    stats.loadMvueError = Finite(errors[0]);
    stats.loadAmleError = Finite(errors[1]);
  }
  std::vector<double> filled(days, kNoValue);
  std::vector<bool> estimated(days, false);
  CompensatedSum sumObserved, sumFilled, sumEstimated;
  long observedDays = 0;
  long filledDays = 0;
  for (std::size_t k = 0; k < days; ++k) {
    const double l = series.l[k];
    if (!std::isnan(l)) {
      filled[k] = l;
    } else if (!std::isnan(mvue[k])) {
      filled[k] = mvue[k];
      estimated[k] = true;
    }
    if (!(series.q[k] > 0)) continue;
    if (!std::isnan(l)) {
      sumObserved.Add(l);
      ++observedDays;
    }
    if (!std::isnan(filled[k])) {
      sumFilled.Add(filled[k]);
      if (estimated[k]) sumEstimated.Add(filled[k]);
      ++filledDays;
    }
  }
  if (observedDays > 0) stats.loadObserved = Finite(sumObserved.DividedBy(observedDays));
  if (filledDays > 0) {
    stats.loadFilled = Finite(sumFilled.DividedBy(filledDays));
    stats.loadEstimatedPct = Share(sumEstimated.value(), sumFilled.value());
  }

  // How few days carry the load: the filled loads of the estimation days, largest first.
  std::vector<double> loads;
  for (std::size_t k = 0; k < days; ++k) {
    if (series.q[k] > 0 && !std::isnan(filled[k])) loads.push_back(filled[k]);
  }
  if (!loads.empty() && sumFilled.value() > 0) {
    const double total = sumFilled.value();
    const double n = static_cast<double>(loads.size());
    // The largest loads in descending order, sorted only as far as they are needed: the top
    // tenth first, then the rest when half the load is not reached within it.
    const auto tenth = static_cast<std::size_t>(std::ceil(0.10 * n));
    std::nth_element(loads.begin(), loads.begin() + static_cast<std::ptrdiff_t>(tenth - 1),
                     loads.end(), std::greater<>());
    std::sort(loads.begin(), loads.begin() + static_cast<std::ptrdiff_t>(tenth), std::greater<>());
    const auto top = [&](double share) {
      const auto k = static_cast<std::size_t>(std::ceil(share * n));
      CompensatedSum sum;
      for (std::size_t i = 0; i < k && i < loads.size(); ++i) sum.Add(loads[i]);
      return Share(sum.value(), total);
    };
    stats.loadTop1Pct = top(0.01);
    stats.loadTop10Pct = top(0.10);
    CompensatedSum sum;
    for (std::size_t k = 0; k < loads.size(); ++k) {
      if (k == tenth)
        std::sort(loads.begin() + static_cast<std::ptrdiff_t>(k), loads.end(), std::greater<>());
      sum.Add(loads[k]);
      if (sum.value() >= total / 2) {
        stats.daysHalfLoadPct = Finite(100 * static_cast<double>(k + 1) / n);
        break;
      }
    }
  }

  // Effective discharge: the class of discharge that carries the most estimated load.
  if (stats.rating && !estimationQ.empty()) {
    const auto [lo, hi] = std::minmax_element(estimationQ.begin(), estimationQ.end());
    const double low = *lo;
    const double width = *hi - *lo;
    if (width > 0) {
      std::vector<CompensatedSum> classes(kClasses);
      for (std::size_t k = 0; k < days; ++k) {
        if (!(series.q[k] > 0)) continue;
        const auto index = std::min<long>(
            kClasses - 1, static_cast<long>(std::floor(kClasses * (series.q[k] - low) / width)));
        classes[static_cast<std::size_t>(index)].Add(mvue[k]);
      }
      std::size_t best = 0;
      for (std::size_t k = 1; k < classes.size(); ++k) {
        if (classes[k].value() > classes[best].value()) best = k;
      }
      stats.effectiveQ =
          Finite(low + (static_cast<double>(best) + 0.5) * width / static_cast<double>(kClasses));
    }
  }

  // Years.
  // The area divides the loads when it is above zero; 0 stands for none.
  const double area = series.header.areaKm2.value_or(0) > 0 ? *series.header.areaKm2 : 0;
  CompensatedSum completeLoads;
  for (std::size_t start = 0; start < days;) {
    std::size_t end = start;
    while (end < days && yearOfDay[end] == yearOfDay[start]) ++end;
    YearStats year;
    year.year = yearOfDay[start];
    year.firstDay = series.firstDay + static_cast<long>(start);
    year.lastDay = series.firstDay + static_cast<long>(end) - 1;
    year.days = static_cast<long>(end - start);
    const long length = FirstDayOfYear(year.year + 1, options.yearStart) -
                        FirstDayOfYear(year.year, options.yearStart);
    CompensatedSum observed, filledSum, estimatedSum;
    long filledWithQ = 0;
    bool anyObserved = false;
    bool anyFilled = false;
    std::vector<double> yearFlows;
    double least7 = kNoValue;
    for (std::size_t k = start; k < end; ++k) {
      const bool hasQ = !std::isnan(series.q[k]);
      year.daysQ += hasQ;
      year.daysC += !std::isnan(series.c[k]);
      year.daysL += !std::isnan(series.l[k]);
      if (hasQ) yearFlows.push_back(series.q[k]);
      if (!std::isnan(series.l[k])) {
        observed.Add(series.l[k]);
        anyObserved = true;
      }
      if (!std::isnan(filled[k])) {
        filledSum.Add(filled[k]);
        if (estimated[k]) estimatedSum.Add(filled[k]);
        anyFilled = true;
        filledWithQ += hasQ;
      }
      if (!std::isnan(means7[k]))
        least7 = std::isnan(least7) ? means7[k] : std::min(least7, means7[k]);
    }
    year.complete = year.days == length && 100 * static_cast<double>(filledWithQ) >=
                                               options.minCompletePct * static_cast<double>(length);
    year.qMean = Finite(CompensatedMean(yearFlows));
    if (!yearFlows.empty()) year.qMax = *std::max_element(yearFlows.begin(), yearFlows.end());
    const double kLowFlow[] = {0.05};
    year.q95 = SelectQuantilesType7(yearFlows, kLowFlow)[0];
    if (!std::isnan(least7)) year.min7 = least7;
    if (anyObserved) year.loadObserved = Finite(observed.value());
    if (anyFilled) {
      year.loadFilled = Finite(filledSum.value());
      year.loadEstimatedPct = Share(estimatedSum.value(), filledSum.value());
      if (area > 0 && year.loadFilled) year.yield = Finite(*year.loadFilled / area);
    }
    if (year.complete && year.loadFilled) {
      completeLoads.Add(*year.loadFilled);
      ++stats.yearsComplete;
    }
    stats.years.push_back(year);
    start = end;
  }
  if (stats.yearsComplete > 0) {
    stats.annualLoad = Finite(completeLoads.DividedBy(static_cast<double>(stats.yearsComplete)));
    if (area > 0 && stats.annualLoad) stats.yield = Finite(*stats.annualLoad / area);
  }
  return stats;
}

}  // namespace zark
