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
#include "selection.h"
#include "simd/cpu_clones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>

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
  // Written by index, then cut: no check for room at each value.
  std::vector<double> valid(values.size());
  std::size_t count = 0;
  for (double value : values) {
    valid[count] = value;
    count += !std::isnan(value);
  }
  valid.resize(count);
  return valid;
}

}  // namespace

long YearOfDay(long day, int yearStart) {
  const CivilDate date = DateOfDay(day);
  return yearStart > 1 && date.month >= yearStart ? date.year + 1 : date.year;
}

ZARK_ALSO_FOR_X86_64_V3 StationStats ComputeStationStats(const StationRecord& record,
                                                         const StatsOptions& options) {
  const DailySeries series = MakeDailySeries(record, options.from, options.to);
  StationStats stats;
  stats.header = series.header;
  if (series.days() == 0) return stats;
  const std::size_t days = series.q.size();
  stats.firstDay = series.firstDay;
  stats.lastDay = series.firstDay + series.days() - 1;

  // Where each year begins in the record, and its name.
  std::vector<std::size_t> yearStarts{0};
  std::vector<long> yearNames{YearOfDay(series.firstDay, options.yearStart)};
  for (long next = FirstDayOfYear(yearNames.back() + 1, options.yearStart); next <= *stats.lastDay;
       next = FirstDayOfYear(yearNames.back() + 1, options.yearStart)) {
    yearStarts.push_back(static_cast<std::size_t>(next - series.firstDay));
    yearNames.push_back(yearNames.back() + 1);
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
  const int kWindows[] = {7, 30};
  const std::vector<std::vector<double>> means = MovingMeans(series.q, kWindows);
  const std::vector<double>& means7 = means[0];
  const std::vector<double>& means30 = means[1];
  stats.bfiIh = Finite(BaseflowIndexIh(series.q));
  stats.bfiLh = Finite(BaseflowIndexLh(series.q, options.bfiAlpha));

  // Loads. The estimation days and their logarithms, which the fit shares.
  // Day arrays written once, every entry, before they are read.
  const auto lnQOfDays = std::make_unique_for_overwrite<double[]>(days);
  const auto mvue = std::make_unique_for_overwrite<double[]>(days);
  // Written by index, then cut to the days taken: the least and greatest flow then stay in
  // registers (a vector's growth, a call, would keep them in memory).
  std::vector<double> lnQ(days);
  std::size_t flowing = 0;
  double lowQ = HUGE_VAL;
  double highQ = -HUGE_VAL;
  for (std::size_t k = 0; k < days; ++k) {
    const double q = series.q[k];
    if (!(q > 0)) continue;
    lnQ[flowing++] = q;
    lowQ = std::min(lowQ, q);
    highQ = std::max(highQ, q);
    stats.ratingDays += series.c[k] > 0;
  }
  lnQ.resize(flowing);
  // The logarithms in a loop of their own, one call after another.
  for (double& x : lnQ) x = std::log(x);
  for (std::size_t k = 0, i = 0; k < days; ++k) {
    lnQOfDays[k] = series.q[k] > 0 ? lnQ[i++] : kNoValue;
  }
  std::vector<double> curves;
  stats.rating = FitRatingModel(series.q, series.c, std::span(lnQOfDays.get(), days), &curves);
  if (!stats.rating || lnQ.empty()) std::fill_n(mvue.get(), days, kNoValue);
  if (stats.rating && !lnQ.empty()) {
    const std::vector<DayLoads> estimates = EstimateLoads(*stats.rating, lnQ, curves);
    CompensatedSums<3> sums;  // of the MVUE, AMLE and Duan estimates
    // Effective discharge: the estimated load of each of equal classes of discharge.
    const double width = highQ - lowQ;
    std::array<CompensatedSum, kClasses> classes;
    for (std::size_t k = 0, i = 0; k < days; ++k) {
      const double q = series.q[k];
      if (!(q > 0)) {
        mvue[k] = kNoValue;
        continue;
      }
      const DayLoads& day = estimates[i++];
      mvue[k] = day.mvue;
      sums.Add({day.mvue, day.amle, day.duan});
      if (width > 0) {
        const auto index = std::min<long>(
            kClasses - 1, static_cast<long>(std::floor(kClasses * (q - lowQ) / width)));
        classes[static_cast<std::size_t>(index)].Add(day.mvue);
      }
    }
    // The class that carries the most (the lowest of equals).
    if (width > 0) {
      std::size_t best = 0;
      for (std::size_t k = 1; k < classes.size(); ++k) {
        if (classes[k].value() > classes[best].value()) best = k;
      }
      stats.effectiveQ =
          Finite(lowQ + (static_cast<double>(best) + 0.5) * width / static_cast<double>(kClasses));
    }
    const double n = static_cast<double>(lnQ.size());
    stats.loadMvue = Finite(sums[0].DividedBy(n));
    stats.loadAmle = Finite(sums[1].DividedBy(n));
    stats.loadDuan = Finite(sums[2].DividedBy(n));
    const double alphas[] = {MvueAlpha(*stats.rating), AmleAlpha(*stats.rating)};
    const auto errors = MeanLoadErrors(*stats.rating, alphas, lnQ, estimates);
    stats.loadMvueError = Finite(errors[0]);
    stats.loadAmleError = Finite(errors[1]);
  }
  // The filled loads of the estimation days, and their sums (the observed, filled and
  // estimated loads; a day without one adds 0), taken in the pass over the years.
  std::vector<double> loads;
  loads.reserve(days);
  CompensatedSums<3> stationSums;
  long observedDays = 0;

  // Years.
  // The area divides the loads when it is above zero; 0 stands for none.
  const double area = series.header.areaKm2.value_or(0) > 0 ? *series.header.areaKm2 : 0;
  CompensatedSum completeLoads;
  std::vector<double> yearFlows;
  // The annual extremes of the daily flows and of the moving means, each mean in the year of
  // its centre day, over the years that have any.
  std::vector<double> leastFlows, greatestFlows, least7s, least30s;
  for (std::size_t y = 0; y < yearStarts.size(); ++y) {
    const std::size_t start = yearStarts[y];
    const std::size_t end = y + 1 < yearStarts.size() ? yearStarts[y + 1] : days;
    YearStats year;
    year.year = yearNames[y];
    year.firstDay = series.firstDay + static_cast<long>(start);
    year.lastDay = series.firstDay + static_cast<long>(end) - 1;
    year.days = static_cast<long>(end - start);
    const long length = FirstDayOfYear(year.year + 1, options.yearStart) -
                        FirstDayOfYear(year.year, options.yearStart);
    CompensatedSums<3> sums;  // of the observed, filled and estimated loads; 0 for none
    long filledWithQ = 0;
    bool anyObserved = false;
    bool anyFilled = false;
    yearFlows.clear();
    // NaN loses every comparison: it never replaces an extreme, and the counts say whether
    // any value was met.
    double leastQ = HUGE_VAL, greatestQ = -HUGE_VAL, least7 = HUGE_VAL, least30 = HUGE_VAL;
    long days7 = 0, days30 = 0;
    for (std::size_t k = start; k < end; ++k) {
      const bool hasQ = !std::isnan(series.q[k]);
      year.daysQ += hasQ;
      year.daysC += !std::isnan(series.c[k]);
      year.daysL += !std::isnan(series.l[k]);
      if (hasQ && options.yearFlows) yearFlows.push_back(series.q[k]);
      // The filled load: the observed where valid, else the estimate.
      const double l = series.l[k];
      const bool observed = !std::isnan(l);
      const double filled = observed ? l : mvue[k];
      const bool hasFilled = !std::isnan(filled);
      const bool estimated = !observed && hasFilled;
      const double observedLoad = observed ? l : 0;
      const double filledLoad = hasFilled ? filled : 0;
      const double estimatedLoad = estimated ? filled : 0;
      sums.Add({observedLoad, filledLoad, estimatedLoad});
      anyObserved = anyObserved || observed;
      anyFilled = anyFilled || hasFilled;
      filledWithQ += hasFilled && hasQ;
      const double q = series.q[k];
      // Estimation days.
      const bool flows = q > 0;
      stationSums.Add(
          {flows ? observedLoad : 0, flows ? filledLoad : 0, flows ? estimatedLoad : 0});
      observedDays += flows && observed;
      if (flows && hasFilled) loads.push_back(filled);
      leastQ = q < leastQ ? q : leastQ;
      greatestQ = q > greatestQ ? q : greatestQ;
      least7 = means7[k] < least7 ? means7[k] : least7;
      least30 = means30[k] < least30 ? means30[k] : least30;
      days7 += !std::isnan(means7[k]);
      days30 += !std::isnan(means30[k]);
    }
    if (year.daysQ > 0) {
      leastFlows.push_back(leastQ);
      greatestFlows.push_back(greatestQ);
    }
    if (days7 > 0) least7s.push_back(least7);
    if (days30 > 0) least30s.push_back(least30);
    year.complete = year.days == length && 100 * static_cast<double>(filledWithQ) >=
                                               options.minCompletePct * static_cast<double>(length);
    if (year.daysQ > 0) year.qMax = greatestQ;
    if (options.yearFlows) {
      year.qMean = Finite(CompensatedMean(yearFlows));
      const double kLowFlow[] = {0.05};
      year.q95 = SelectQuantilesType7(yearFlows, kLowFlow)[0];
    }
    if (days7 > 0) year.min7 = least7;
    if (anyObserved) year.loadObserved = Finite(sums[0].value());
    if (anyFilled) {
      year.loadFilled = Finite(sums[1].value());
      year.loadEstimatedPct = Share(sums[2].value(), sums[1].value());
      if (area > 0 && year.loadFilled) year.yield = Finite(*year.loadFilled / area);
    }
    if (year.complete && year.loadFilled) {
      completeLoads.Add(*year.loadFilled);
      ++stats.yearsComplete;
    }
    stats.years.push_back(year);
  }
  const CompensatedSum sumFilled = stationSums[1];
  if (observedDays > 0) stats.loadObserved = Finite(stationSums[0].DividedBy(observedDays));
  if (!loads.empty()) {
    stats.loadFilled = Finite(sumFilled.DividedBy(static_cast<double>(loads.size())));
    stats.loadEstimatedPct = Share(stationSums[2].value(), sumFilled.value());
  }

  // How few days carry the load: the filled loads of the estimation days, largest first.
  if (!loads.empty() && sumFilled.value() > 0) {
    const double total = sumFilled.value();
    const double n = static_cast<double>(loads.size());
    GreatestFirst largest(loads);
    const auto days = [&](double share) {
      return std::min(loads.size(), static_cast<std::size_t>(std::ceil(share * n)));
    };
    const std::size_t top1 = days(0.01);
    const std::size_t top10 = days(0.10);
    // One running sum, largest first: the shares of the top days as it passes them, and the
    // days it takes to reach half the load.
    CompensatedSum sum;
    bool half = false;
    for (std::size_t k = 0;; ++k) {
      if (k == top1) stats.loadTop1Pct = Share(sum.value(), total);
      if (k == top10) stats.loadTop10Pct = Share(sum.value(), total);
      if (k == loads.size() || (half && k >= top10)) break;
      sum.Add(largest[k]);
      if (!half && sum.value() >= total / 2) {
        stats.daysHalfLoadPct = Finite(100 * static_cast<double>(k + 1) / n);
        half = true;
      }
    }
  }

  stats.mam1 = Finite(CompensatedMean(leastFlows));
  stats.mam7 = Finite(CompensatedMean(least7s));
  stats.mam30 = Finite(CompensatedMean(least30s));
  stats.qMaxAnnualMean = Finite(CompensatedMean(greatestFlows));
  if (stats.yearsComplete > 0) {
    stats.annualLoad = Finite(completeLoads.DividedBy(static_cast<double>(stats.yearsComplete)));
    if (area > 0 && stats.annualLoad) stats.yield = Finite(*stats.annualLoad / area);
  }
  return stats;
}

}  // namespace zark
