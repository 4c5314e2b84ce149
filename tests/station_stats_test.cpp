// SPDX-License-Identifier: GPL-3.0-or-later
// Flow indices and loads on series whose answers are worked by hand.

#include "station_stats.h"
#include "check_text.h"
#include "daily_series.h"
#include "flow_indices.h"
#include "selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace zark {
namespace {

const double kNaN = std::nan("");
using testing::File;

TEST(FlowIndices, QuantilesOfTheHyndmanFanType7) {
  std::vector<double> values(10);
  std::iota(values.begin(), values.end(), 1.0);
  EXPECT_DOUBLE_EQ(*QuantileType7(values, 0.95), 9.55);
  EXPECT_DOUBLE_EQ(*QuantileType7(values, 0.05), 1.45);
  EXPECT_DOUBLE_EQ(*QuantileType7(values, 0.5), 5.5);
  EXPECT_DOUBLE_EQ(*QuantileType7(values, 1.0), 10);
  EXPECT_DOUBLE_EQ(*QuantileType7(std::vector<double>{4}, 0.3), 4);
  EXPECT_FALSE(QuantileType7(std::vector<double>{}, 0.5));
}

TEST(FlowIndices, SelectedQuantilesAreThoseOfTheSortedValues) {
  // Selection without a sort, on values that defeat a careless partition: all equal, sorted,
  // reversed, a few values repeated many times, and a long series of repeated decimals.
  std::vector<std::vector<double>> cases{{5}, {2, 1}, std::vector<double>(100, 3.5)};
  std::vector<double> ascending(257);
  std::iota(ascending.begin(), ascending.end(), -20.0);
  cases.push_back(ascending);
  cases.emplace_back(ascending.rbegin(), ascending.rend());
  std::vector<double> repeated;
  std::vector<double> decimals;
  for (int k = 0; k < 12000; ++k) {
    repeated.push_back(k % 7 == 0 ? 1 : k % 3);
    decimals.push_back(std::round(1000 * (1.5 + std::sin(0.37 * k) * std::cos(0.011 * k))) / 1000);
  }
  cases.push_back(repeated);
  cases.push_back(decimals);
  // Zeros beside a narrow cluster put the cluster into one bucket of the first split; signs,
  // both zeros and the extremes order as numbers do.
  std::vector<double> cluster(3000, 0.0);
  for (int k = 0; k < 9000; ++k) cluster.push_back(1000 + (k * 7919 % 9000) / 9000.0);
  cases.push_back(cluster);
  cases.push_back({-0.0, 3, -1e308, 0.0, -2.5, 1e308, 1e-300, -4e-320, 0.0, 7});
  const double probabilities[] = {0.95, 0.0, 0.9, 0.5, 0.1, 0.05, 0.5, 1.0, 0.999};
  for (const auto& values : cases) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const auto quantiles = SelectQuantilesType7(values, probabilities);
    for (std::size_t k = 0; k < std::size(probabilities); ++k) {
      EXPECT_EQ(*quantiles[k], *QuantileType7(sorted, probabilities[k]))
          << values.size() << " values, p = " << probabilities[k];
    }
    // The greatest first, in order, and the last one asked for at once.
    GreatestFirst greatest(values);
    for (std::size_t k = 0; k < sorted.size(); ++k) {
      ASSERT_EQ(greatest[k], sorted[sorted.size() - 1 - k]) << values.size() << " values, " << k;
    }
    EXPECT_EQ(GreatestFirst(values)[sorted.size() - 1], sorted.front());
  }
}

TEST(FlowIndices, MovingMeansNeedEveryDayOfTheirWindow) {
  const std::vector<double> q{1, 2, 3, kNaN, 5, 6, 7, 8};
  const auto odd = MovingMeans(q, 3);   // one day before, one after
  const auto even = MovingMeans(q, 2);  // the day and the one after
  const std::vector<double> wantOdd{kNaN, 2, kNaN, kNaN, kNaN, 6, 7, kNaN};
  const std::vector<double> wantEven{1.5, 2.5, kNaN, kNaN, 5.5, 6.5, 7.5, kNaN};
  for (std::size_t k = 0; k < q.size(); ++k) {
    if (std::isnan(wantOdd[k])) {
      EXPECT_TRUE(std::isnan(odd[k])) << k;
    } else {
      EXPECT_DOUBLE_EQ(odd[k], wantOdd[k]) << k;
    }
    if (std::isnan(wantEven[k])) {
      EXPECT_TRUE(std::isnan(even[k])) << k;
    } else {
      EXPECT_DOUBLE_EQ(even[k], wantEven[k]) << k;
    }
  }
}

TEST(FlowIndices, InstituteOfHydrologyBaseflowWorkedOnPaper) {
  // Blocks of five days; minima 4 (day 1), 3 (day 5), 3.2 (day 12), 3 (day 17), 5 (day 23).
  // Turning points: days 5, 12 and 17 (0.9 M at most each neighbour's minimum); not the first
  // or last block. Baseflow from 3 to 3.2 over days 5 to 12, then down to 3 on day 17, held at
  // the flow of day 16 (3.02 below the line's 3.04).
  const std::vector<double> q{6, 4, 7, 8,    9, 3,   5, 6, 5, 4, 8, 7, 3.2,
                              4, 6, 5, 3.02, 3, 3.5, 7, 9, 8, 6, 5, 5};
  const double baseflow = (24 + 0.2 / 7 * 28) + (3.16 + 3.12 + 3.08 + 3.02 + 3.0);
  const double flow = 3 + 5 + 6 + 5 + 4 + 8 + 7 + 3.2 + 4 + 6 + 5 + 3.02 + 3;
  EXPECT_NEAR(*BaseflowIndexIh(q), baseflow / flow, 1e-14);
  // A missing day drops out of both sums; a block of missing days is no turning point.
  std::vector<double> gap = q;
  gap[7] = kNaN;
  EXPECT_NEAR(*BaseflowIndexIh(gap), (baseflow - (3 + 0.2 / 7 * 2)) / (flow - 6), 1e-14);
  EXPECT_FALSE(BaseflowIndexIh(std::vector<double>(12, kNaN)));
  EXPECT_FALSE(BaseflowIndexIh(std::vector<double>{1, 2, 3}));
}

TEST(FlowIndices, LyneHollickOverRunsOfMoreThanThirtyDays) {
  // With α = 0 a constant flow is all baseflow.
  EXPECT_DOUBLE_EQ(*BaseflowIndexLh(std::vector<double>(40, 7.0), 0.0), 1.0);
  // Runs of 30 days or fewer are left out.
  EXPECT_FALSE(BaseflowIndexLh(std::vector<double>(30, 7.0), 0.925));
  // Runs split by a missing day are weighted by their lengths.
  std::vector<double> a(31);
  std::vector<double> b(62);
  for (std::size_t k = 0; k < a.size(); ++k) a[k] = 5 + 4 * std::sin(0.3 * static_cast<double>(k));
  for (std::size_t k = 0; k < b.size(); ++k) b[k] = 9 + 8 * std::cos(0.2 * static_cast<double>(k));
  std::vector<double> both = a;
  both.push_back(kNaN);
  both.insert(both.end(), b.begin(), b.end());
  const double indexA = *BaseflowIndexLh(a, 0.925);
  const double indexB = *BaseflowIndexLh(b, 0.925);
  EXPECT_GT(indexA, 0);
  EXPECT_LT(indexA, 1);
  EXPECT_NEAR(*BaseflowIndexLh(both, 0.925), (31 * indexA + 62 * indexB) / 93, 1e-15);

  // Runs are filtered four at a time, in step: nine runs of different lengths, each alone and
  // all in one series, give the same indices. Several moving windows share one running sum.
  std::vector<double> series;
  double weighted = 0;
  double days = 0;
  for (int run = 0; run < 9; ++run) {
    std::vector<double> q(static_cast<std::size_t>(31 + 37 * ((run * 5) % 9)));
    for (std::size_t k = 0; k < q.size(); ++k)
      q[k] = 3 + run + 2 * std::sin(0.05 * (run + 1) * static_cast<double>(k));
    weighted += static_cast<double>(q.size()) * *BaseflowIndexLh(q, 0.925);
    days += static_cast<double>(q.size());
    series.insert(series.end(), q.begin(), q.end());
    series.push_back(kNaN);
  }
  EXPECT_NEAR(*BaseflowIndexLh(series, 0.925), weighted / days, 1e-15);
  const int lengths[] = {7, 30};
  const auto means = MovingMeans(series, lengths);
  EXPECT_EQ(means[0].size(), series.size());
  for (int w = 0; w < 2; ++w) {
    const auto alone = MovingMeans(series, lengths[w]);
    for (std::size_t k = 0; k < series.size(); ++k) {
      EXPECT_TRUE(std::isnan(alone[k]) ? std::isnan(means[w][k]) : means[w][k] == alone[k]) << k;
    }
  }
}

/// A record of the given days (day numbers) with Q, C and L per day.
StationRecord Record(long first, const std::vector<double>& q, const std::vector<double>& c,
                     const std::vector<double>& l, double area = 100) {
  StationRecord record;
  record.header.areaKm2 = area;
  for (std::size_t k = 0; k < q.size(); ++k) {
    SeriesLine line;
    line.line = static_cast<long>(k) + 10;
    line.day = static_cast<std::int32_t>(first + static_cast<long>(k));
    line.q = q[k];
    line.c = c[k];
    line.l = l[k];
    record.lines.push_back(line);
  }
  return record;
}

TEST(StationStats, ConstantFlowHasNoRatingAndItsOwnIndices) {
  const long days = DayNumber(2004, 1, 1) - DayNumber(2001, 1, 1);
  const StationStats s =
      ComputeStationStats(Record(DayNumber(2001, 1, 1), std::vector<double>(days, 2.0),
                                 std::vector<double>(days, 10.0), std::vector<double>(days, 1.728)),
                          {});
  EXPECT_FALSE(s.rating);
  EXPECT_EQ(s.ratingDays, days);
  for (const auto& value :
       {s.qMean, s.q5, s.q50, s.q95, s.mam1, s.mam7, s.mam30, s.qMaxAnnualMean}) {
    EXPECT_EQ(value, 2.0);
  }
  EXPECT_EQ(s.bfiIh, 1.0);
  EXPECT_FALSE(s.loadMvue);
  // Without a rating curve the filled loads are the observed ones.
  EXPECT_EQ(s.loadFilled, 1.728);
  EXPECT_EQ(s.loadEstimatedPct, 0.0);
  EXPECT_EQ(s.yearsComplete, 3);
  EXPECT_DOUBLE_EQ(*s.annualLoad, 365 * 1.728);
  EXPECT_DOUBLE_EQ(*s.yield, 365 * 1.728 / 100);
}

TEST(StationStats, WaterYearsPeriodAndCompleteness) {
  // 2000-10-01 to 2002-09-30: two US water years, 2001 and 2002. Loads are missing in June
  // 2002, and Q too on 40 days of it; C is missing throughout, so nothing is estimated.
  const long first = DayNumber(2000, 10, 1);
  const long days = DayNumber(2002, 10, 1) - first;
  std::vector<double> q(days, 3.0);
  std::vector<double> l(days, 1.0);
  const long june = DayNumber(2002, 6, 1) - first;
  for (long k = june; k < june + 40; ++k) {
    q[static_cast<std::size_t>(k)] = kNaN;
    l[static_cast<std::size_t>(k)] = kNaN;
  }
  const StationRecord record = Record(first, q, std::vector<double>(days, kNaN), l);

  StatsOptions water;
  water.yearStart = 10;
  const StationStats s = ComputeStationStats(record, water);
  ASSERT_EQ(s.years.size(), 2u);
  EXPECT_EQ(s.years[0].year, 2001);
  EXPECT_EQ(s.years[0].days, 365);
  EXPECT_TRUE(s.years[0].complete);
  EXPECT_EQ(s.years[0].loadFilled, 365.0);
  // 325 of 365 days: 89.04 %, under 90 % but over 89 %.
  EXPECT_FALSE(s.years[1].complete);
  EXPECT_EQ(s.years[1].daysQ, 325);
  water.minCompletePct = 89;
  EXPECT_TRUE(ComputeStationStats(record, water).years[1].complete);

  // Calendar years: 2000 and 2002 are partial, so never complete; 2001 is.
  const StationStats calendar = ComputeStationStats(record, {});
  ASSERT_EQ(calendar.years.size(), 3u);
  EXPECT_EQ(calendar.years[0].days, 92);
  EXPECT_FALSE(calendar.years[0].complete);
  EXPECT_TRUE(calendar.years[1].complete);
  EXPECT_EQ(calendar.yearsComplete, 1);

  // A period cut before anything is computed.
  StatsOptions cut;
  cut.from = DayNumber(2001, 3, 1);
  cut.to = DayNumber(2001, 3, 31);
  const StationStats march = ComputeStationStats(record, cut);
  EXPECT_EQ(march.firstDay, cut.from);
  EXPECT_EQ(march.lastDay, cut.to);
  EXPECT_EQ(march.daysQ, 31);
  ASSERT_EQ(march.years.size(), 1u);
  EXPECT_EQ(march.years[0].days, 31);
  EXPECT_FALSE(march.years[0].complete);
}

TEST(StationStats, LoadConcentrationOfLoadsOneToAHundred) {
  std::vector<double> l(100);
  std::iota(l.begin(), l.end(), 1.0);
  const StationStats s =
      ComputeStationStats(Record(DayNumber(2001, 1, 1), std::vector<double>(100, 1.0),
                                 std::vector<double>(100, kNaN), l),
                          {});
  EXPECT_DOUBLE_EQ(*s.loadTop1Pct, 100 * 100.0 / 5050);
  EXPECT_DOUBLE_EQ(*s.loadTop10Pct, 100 * 955.0 / 5050);
  // The 30 largest carry 2565 ≥ 2525, the 29 largest 2494.
  EXPECT_DOUBLE_EQ(*s.daysHalfLoadPct, 30);
}

TEST(StationStats, ExactPowerLawLoadsAreTheCurveWithoutError) {
  const long days = 400;
  std::vector<double> q(days);
  std::vector<double> c(days);
  std::vector<double> l(days, kNaN);
  for (long k = 0; k < days; ++k) {
    q[static_cast<std::size_t>(k)] = 1 + 0.25 * static_cast<double>(k % 37);
    c[static_cast<std::size_t>(k)] = 20 * std::pow(q[static_cast<std::size_t>(k)], 0.5);
  }
  const StationStats s = ComputeStationStats(Record(DayNumber(2001, 1, 1), q, c, l), {});
  ASSERT_TRUE(s.rating);
  EXPECT_NEAR(s.rating->a, 20, 1e-11);
  EXPECT_NEAR(s.rating->b, 0.5, 1e-12);
  double curve = 0;
  for (double value : q) curve += 0.0864 * 20 * std::pow(value, 1.5);
  curve /= days;
  EXPECT_NEAR(*s.loadMvue / curve, 1, 1e-12);
  EXPECT_NEAR(*s.loadAmle / curve, 1, 1e-12);
  EXPECT_NEAR(*s.loadDuan / curve, 1, 1e-12);
  EXPECT_LT(*s.loadMvueError / curve, 1e-12);
  EXPECT_EQ(s.loadEstimatedPct, 100.0);
}

TEST(DailySeries, OneDayADateInDateOrderWithTheRuleOfDates) {
  const std::string text =
      File({"GAUGE7 2001 1 3 3 0 0 3 ", "GAUGE7 2001 1.0 1 1 0 0 1 ", "GAUGE7 2001 13 2 9 0 0 9 ",
            "GAUGE7 2001 1 1 5 0 0 5 ", "GAUGE7 2001 1 5 -99 12abc 0 -4 "});
  const StationRecord record = ParseStationRecord(text, "t.txt", '.');
  const DailySeries series = MakeDailySeries(record);
  EXPECT_EQ(series.firstDay, DayNumber(2001, 1, 1));
  ASSERT_EQ(series.days(), 5);
  EXPECT_EQ(series.q[0], 1);             // month "1.0" is January; the first line of a date wins
  EXPECT_TRUE(std::isnan(series.q[1]));  // no line for 2 January
  EXPECT_EQ(series.q[2], 3);
  EXPECT_TRUE(std::isnan(series.q[4]) && std::isnan(series.c[4]) && std::isnan(series.l[4]));
  EXPECT_EQ(series.linesWithoutDate, 1);
  EXPECT_EQ(series.repeatedDates, 1);
}

}  // namespace
}  // namespace zark
