// SPDX-License-Identifier: GPL-3.0-or-later
#include "series_statistics.h"

#include "engine_failure.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

namespace zark {
namespace {

using testing::DataLine;
using testing::StationHeader;

/// A station whose data lines hold the given discharges and loads (concentration 1).
StationFile StationOf(const std::vector<std::string>& q, const std::vector<std::string>& l = {},
                      const std::string& area = "100") {
  // StationHeader takes the station name, the identifier and the area text; every data line keeps
  // the same first field, so only the discharge and load columns differ between tests.
  std::string text = StationHeader("N", "I", area);
  // The line count is the longer of the two lists, and a list that runs out is padded with "1", so
  // a test that gives only discharges still has valid loads and the other way round.
  for (std::size_t i = 0; i < std::max(q.size(), l.size()); ++i) {
    text += DataLine("2000", i < q.size() ? q[i] : "1", "1", i < l.size() ? l[i] : "1");
  }
  // Parsed with '.' as the decimal separator under the path "s.txt", which the overflow test
  // expects to find in EngineFailure::path().
  return ParseStationFile(text, "s.txt", '.');
}

// Uses the same path and separator as StationOf, so a failure raised by the summary names "s.txt"
// as well.
SeriesSummary Summarise(StationFile& station) {
  return ComputeSeriesSummary(station, "s.txt", '.');
}

// Writes each whole number as decimal text, the form StationOf expects.
std::vector<std::string> Numbers(std::vector<int> values) {
  std::vector<std::string> texts;
  for (int v : values) texts.push_back(std::to_string(v));
  return texts;
}

TEST(ComputeSeriesSummary, OneToTenInAnyOrder) {
  std::vector<int> values(10);
  std::iota(values.begin(), values.end(), 1);
  std::mt19937 random(7);
  // Five shuffles from a fixed seed: every statistic must come out the same whatever the order of
  // the data lines.
  for (int round = 0; round < 5; ++round) {
    std::shuffle(values.begin(), values.end(), random);
    StationFile station = StationOf(Numbers(values));
    // Positions count slots from 0 over lineCount, which includes the nine header lines: here 19
    // slots, with the ten sorted values in the last ten (9 to 18), so slot 13 gives floor(13 / 18
    // x 100) = 72.
    const SeriesSummary s = Summarise(station);
    EXPECT_EQ(s.countQ, 10);
    EXPECT_EQ(s.meanQ, 5.5);
    EXPECT_TRUE(s.meanQIsSingle);
    // The spread divides by n, not n - 1: the squared deviations of 1 to 10 from 5.5 sum to 82.5,
    // and sqrt(82.5 / 10) = 2.872281.
    EXPECT_NEAR(s.spreadQ, 2.872281, 1e-6);
    // With 10 values, slot b from 1 to 9 takes sorted index floor(10 / 10 x b) = b, the value b +
    // 1; slot 0 is the minimum and slot 10 the maximum, which here equals slot 9.
    const std::array<float, 11> ranks = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10};
    EXPECT_EQ(s.ranksQ.slots, ranks);
    // p95 takes index floor(10 / 100 x 95) = 9 and p99 takes floor(9.9) = 9, both the value 10.
    EXPECT_EQ(s.ranksQ.p95, 10);
    EXPECT_EQ(s.ranksQ.p99, 10);
    // 5 in slot 13 and 6 in slot 14 are equally near 5.5; the lower slot wins.
    EXPECT_EQ(s.meanPosQ, 72);
  }
}

TEST(ComputeSeriesSummary, MissingDaysTakeNoPart) {
  // Two -99 days drop out, leaving 8 values that sum to 36, a mean of 4.5, and squared deviations
  // that sum to 42, so the spread is sqrt(42 / 8).
  StationFile station = StationOf({"-99", "3", "1", "-99", "2", "4", "8", "5", "7", "6"});
  const SeriesSummary s = Summarise(station);
  EXPECT_EQ(s.countQ, 8);
  EXPECT_EQ(s.meanQ, 4.5);
  EXPECT_NEAR(s.spreadQ, std::sqrt(5.25), 1e-12);
  EXPECT_EQ(s.ranksQ.slots[0], 1);
  EXPECT_EQ(s.ranksQ.slots[5], 5);  // o + floor(0.8 x 5) = o + 4
  EXPECT_EQ(s.ranksQ.slots[10], 8);

  // Valid values around -99: the missing day itself lies at distance 0 from the mean but is
  // no candidate; the first of the two values at distance 1 wins.
  StationFile aroundMissing = StationOf({"-98", "-99", "-100"});
  const SeriesSummary t = Summarise(aroundMissing);
  // Of three data lines only -98 and -100 count; n is 12 and the two valid values fill slots 10
  // and 11, with -100 first.
  EXPECT_EQ(t.countQ, 2);
  EXPECT_EQ(t.meanQ, -99);
  EXPECT_EQ(t.spreadQ, 1);
  EXPECT_EQ(t.meanPosQ, 90);  // slot 10 of 0 to 11
}

TEST(ComputeSeriesSummary, ASeriesWithoutValuesHasNoStatistics) {
  // An empty file and a file of two missing days; the same list is passed as loads, so loads are
  // missing too, while each line keeps its concentration of 1.
  for (const auto& values : std::vector<std::vector<std::string>>{{}, {"-99", "-99"}}) {
    StationFile station = StationOf(values, values);
    const SeriesSummary s = Summarise(station);
    EXPECT_EQ(s.countQ, 0);
    EXPECT_EQ(s.countL, 0);
    for (double statistic :
         {s.meanQ, s.spreadQ, s.meanL, s.spreadL, double{s.yield}, double{s.yieldSpread}}) {
      EXPECT_EQ(statistic, MissingValue);
    }
    for (const RankTable* ranks : {&s.ranksQ, &s.ranksL}) {
      for (float slot : ranks->slots) EXPECT_EQ(slot, MissingValue);
      EXPECT_EQ(ranks->p95, MissingValue);
      EXPECT_EQ(ranks->p99, MissingValue);
    }
    // Positions hold -99 rather than MissingValue when no value can be placed.
    EXPECT_EQ(s.meanPosQ, -99);
    EXPECT_EQ(s.meanPosL, -99);
    // Concentrations are still counted: 0 for the empty file and 2 for the two lines.
    EXPECT_EQ(s.countC, static_cast<long>(values.size()));
  }
}

TEST(ComputeSeriesSummary, RealNegativeMeansAreNotMissing) {
  // Means of -99 show that a computed -99 is kept as a value and not turned into MissingValue; the
  // loads differ by 1, so their spread is 0.5.
  StationFile station = StationOf({"-98", "-100"}, {"-99.5", "-98.5"});
  const SeriesSummary s = Summarise(station);
  EXPECT_EQ(s.meanQ, -99);
  EXPECT_EQ(s.spreadQ, 1);
  EXPECT_EQ(s.meanL, -99);
  EXPECT_EQ(s.spreadL, 0.5);
  // For the area text "100" the yield divides 365 x mean load by 258.98 and is kept in single
  // precision.
  EXPECT_FLOAT_EQ(s.yield, static_cast<float>(365 * -99.0 / 258.98));
}

TEST(ComputeSeriesSummary, Yield) {
  // The area text 38.6123 is stored as "100.00", the area the yield divides by: 365 x 2.5 / 100 =
  // 9.125, and the load spread 0.5 gives 365 x 0.5 / 100 = 1.825.
  StationFile station = StationOf({"1", "1"}, {"2", "3"}, "38.6123");
  ASSERT_EQ(station.areaText, "100.00");
  const SeriesSummary s = Summarise(station);
  EXPECT_EQ(s.meanL, 2.5);
  EXPECT_EQ(s.yield, 9.125f);
  EXPECT_EQ(s.spreadL, 0.5);
  EXPECT_EQ(s.yieldSpread, 1.825f);

  // An area of 0 leaves the yield and its spread missing rather than dividing by zero.
  StationFile noArea = StationOf({"1"}, {"2"}, "0");
  const SeriesSummary t = Summarise(noArea);
  EXPECT_EQ(t.meanL, 2);
  EXPECT_EQ(t.yield, MissingValue);
  EXPECT_EQ(t.yieldSpread, MissingValue);
}

TEST(ComputeSeriesSummary, RankIndexesFormTheQuotientFirst) {
  std::vector<int> values(460);
  std::iota(values.begin(), values.end(), 1);
  StationFile station = StationOf(Numbers(values));
  const SeriesSummary s = Summarise(station);
  // n / 10 = 46 is formed first and then multiplied by the slot number: index 46 holds the value
  // 47.
  EXPECT_EQ(s.ranksQ.slots[1], 47);
  EXPECT_EQ(s.ranksQ.p95, 437);  // 4.6 x 95 is 436.99999999999994 in double precision
  // 4.6 x 99 = 455.4, index 455, which holds the value 456.
  EXPECT_EQ(s.ranksQ.p99, 456);
}

TEST(ComputeSeriesSummary, PositionFormsTheQuotientFirst) {
  // n = 101; slots 9 to 28 are missing days, the nearest value lies in slot 29.
  std::vector<std::string> values(20, "-99");
  // 20 missing days, then 72 values of 5: 92 data lines, plus nine header lines.
  values.resize(92, "5");
  StationFile station = StationOf(values);
  ASSERT_EQ(station.lineCount, 101);
  EXPECT_EQ(Summarise(station).meanPosQ, 28);  // 0.29 x 100 falls just below 29
}

TEST(ComputeSeriesSummary, ValuesBelowTheMissingMarkerAreOrdinaryValues) {
  // Only the exact value -99 is missing; -150 and -1e6 are ordinary values and sort first.
  StationFile station = StationOf({"5", "-150", "-99", "-1e6"});
  const SeriesSummary s = Summarise(station);
  EXPECT_EQ(s.countQ, 3);
  EXPECT_EQ(s.ranksQ.slots[0], -1e6f);
  EXPECT_EQ(s.ranksQ.slots[4], -150);  // o + floor(0.3 x 4)
  EXPECT_EQ(s.ranksQ.slots[10], 5);
}

TEST(ComputeSeriesSummary, TheMeanOfQStaysADoubleOverMoreThan32767Values) {
  for (long count : {32767L, 32768L}) {
    std::vector<std::string> values(static_cast<std::size_t>(count), "0");
    values[0] = "1";
    // Q holds one 1 and count - 1 zeros, so its mean is 1 / count; the loads hold a single value.
    StationFile station = StationOf(values, {"1"});
    const SeriesSummary s = Summarise(station);
    const double quotient = 1.0 / static_cast<double>(count);
    // Up to 32767 values the mean is rounded to float and flagged as single; from 32768 on it
    // stays the full double quotient.
    EXPECT_EQ(s.meanQIsSingle, count == 32767);
    EXPECT_EQ(s.meanQ,
              count == 32767 ? static_cast<double>(static_cast<float>(quotient)) : quotient);
  }
}

TEST(ComputeSeriesSummary, StatisticsThatOverflowFail) {
  struct Case {
    std::vector<std::string> q, l;
    std::string area;
    const char* reason;
  };
  // Two 3e38 exceed the float maximum of about 3.4e38 when added. The loads 3e38 and -3e38 sum to
  // 0, but their squares overflow. 365 x 1e37 already exceeds the float maximum. The discharges
  // -3e38, 3e38 and 3e38 sum to 3e38 without overflow, but the deviation of -3e38 from the mean
  // 1e38 does not fit.
  const Case cases[] = {
      {{"3e38", "3e38"}, {}, "100", "sum of discharges overflows single precision"},
      {{"1"}, {"3e38", "3e38"}, "100", "sum of loads overflows single precision"},
      {{"1"}, {"3e38", "-3e38"}, "100", "sum of squared loads overflows single precision"},
      {{"1"}, {"1e37"}, "0.004", "sediment yield overflows single precision"},
      {{"-3e38", "3e38", "3e38"}, {}, "100", "spread of discharges overflows"},
  };
  for (const auto& c : cases) {
    StationFile station = StationOf(c.q, c.l, c.area);
    try {
      Summarise(station);
      // Reached only when the summary returns normally; each case must throw EngineFailure with
      // its reason and the path.
      ADD_FAILURE() << "no failure: " << c.reason;
    } catch (const EngineFailure& failure) {
      EXPECT_EQ(failure.reason(), c.reason);
      EXPECT_EQ(failure.path(), "s.txt");
    }
  }
}

TEST(SortValues, SortsAnyOrder) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> pick(-120, 120);
  // 200000 quarter steps between -30 and 30 give many duplicates; the planted values are both
  // zeros, both float extremes and the smallest subnormal.
  std::vector<float> values(200000);
  for (auto& v : values) v = static_cast<float>(pick(random)) / 4;
  values[5] = -0.0f;
  values[7] = 0.0f;
  values[9] = -3.4e38f;
  values[11] = 3.4e38f;
  values[13] = 1e-45f;
  std::vector<float> expected = values;
  // stable_sort treats -0 and 0 as equal and keeps their order, so the comparison below accepts
  // any zero against any zero.
  std::stable_sort(expected.begin(), expected.end());
  SortValues(values.data(), values.size());
  // The same values in the same order, and -0 before 0.
  EXPECT_TRUE(std::equal(
      values.begin(), values.end(), expected.begin(), expected.end(), [](float a, float b) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
               (a == 0 && b == 0);
      }));
  // find matches the first zero of either sign; it must be the single -0, and the zero after it
  // +0, so SortValues places -0 before every +0.
  const auto zero = std::find(values.begin(), values.end(), 0.0f);
  EXPECT_TRUE(std::signbit(*zero));
  EXPECT_FALSE(std::signbit(*(zero + 1)));

  // An organ-pipe order, a classic worst case for a middle-pivot partition sort.
  std::vector<float> pipe(2'000'000);
  const long half = static_cast<long>(pipe.size() / 2);
  // Each i is written at both ends: 0, 1, ..., half - 1, half - 1, ..., 1, 0.
  for (long i = 0; i < half; ++i) pipe[i] = pipe[pipe.size() - 1 - i] = static_cast<float>(i);
  SortValues(pipe.data(), pipe.size());
  EXPECT_TRUE(std::is_sorted(pipe.begin(), pipe.end()));
}

}  // namespace
}  // namespace zark

namespace zark {
namespace {

TEST(ComputeSeriesSummary, RankValuesOfManyConcentrationsAreSelectedAsSortingWouldGiveThem) {
  // Concentrations are not sorted: their rank values are selected. Against a full sort, for
  // distributions that spread, crowd into one bucket or lie at the extremes of a float.
  std::mt19937 random(31);
  std::lognormal_distribution<float> logNormal(3.0f, 1.5f);
  std::uniform_int_distribution<int> fewValues(0, 6);
  // Every generator that draws at random shares one engine, so the values depend on the order of
  // the loops.
  const std::vector<std::function<float(long)>> distributions = {
      [&](long) { return logNormal(random); },
      [&](long) { return static_cast<float>(fewValues(random)); },
      [&](long) { return 42.5f; },
      [&](long i) { return i % 2 ? -0.0f : 0.0f; },
      [&](long i) { return i % 3 == 0   ? 1e-30f
                           : i % 3 == 1 ? -3e38f
                                        : 3e38f; },
      [&](long i) { return static_cast<float>(i % 1000) - 500.5f; },
      [&](long i) { return i == 7 ? 1e30f : logNormal(random); },
  };
  for (std::size_t d = 0; d < distributions.size(); ++d) {
    for (long count : {1023L, 1024L, 5000L, 20011L}) {
      StationValues station;
      // StationValues is filled directly: lineCount is the count plus nine header lines, the area
      // is missing, and discharge and load are left at ValidValues(1), so only concentrations
      // vary.
      station.lineCount = count + 9;
      station.areaText = "-99";
      station.q = ValidValues(1);
      station.l = ValidValues(1);
      station.c = ValidValues(static_cast<std::size_t>(count));
      station.c.resize(static_cast<std::size_t>(count));
      for (long i = 0; i < count; ++i) station.c.data()[i] = distributions[d](i);
      std::vector<float> sorted(station.c.begin(), station.c.end());
      // The expected rank values come from a full sort of a copy of the same concentrations.
      SortValues(sorted.data(), sorted.size());

      const SeriesSummary s = ComputeSeriesSummary(station, "s.txt", '.');
      const double m = static_cast<double>(count);
      const auto at = [&](double index) { return sorted[static_cast<std::size_t>(index)]; };
      std::array<float, 11> expected{};
      expected[0] = sorted.front();
      // The same index rule as for discharges, floor(count / 10 x b): for 1023 values slot 1 takes
      // index 102.
      for (int b = 1; b <= 9; ++b) expected[b] = at(m / 10.0 * b);
      expected[10] = sorted.back();
      for (int b = 0; b <= 10; ++b) {
        // Bit patterns are compared, so a +0 where sorting gives -0 fails the test.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.ranksC.slots[b]),
                  std::bit_cast<std::uint32_t>(expected[b]))
            << "distribution " << d << ", " << count << " values, slot " << b;
      }
      // p95 and p99 are compared with ==, under which -0 and 0 are equal.
      EXPECT_EQ(s.ranksC.p95, at(m / 100.0 * 95)) << d << " " << count;
      EXPECT_EQ(s.ranksC.p99, at(m / 100.0 * 99)) << d << " " << count;
      EXPECT_EQ(s.countC, count);
    }
  }
}

}  // namespace
}  // namespace zark

namespace zark {
namespace {

TEST(ComputeSeriesSummary, TheValueNearestTheMeanIsTheFirstOfTheLeastDistance) {
  // Many equal values and ties on both sides of the mean: the place found by search equals the
  // first place of the least rounded distance in a scan of all values.
  std::mt19937 random(41);
  for (int round = 0; round < 300; ++round) {
    // Up to 3000 values drawn from at most 20 levels, so ties around the mean are common.
    const long count = 1 + static_cast<long>(random() % 3000);
    const int spread = 1 + static_cast<int>(random() % 20);
    StationValues station;
    station.lineCount = count + 9;
    station.areaText = "-99";
    station.q = ValidValues(static_cast<std::size_t>(count));
    station.q.resize(static_cast<std::size_t>(count));
    station.l = ValidValues(static_cast<std::size_t>(count));
    station.l.resize(static_cast<std::size_t>(count));
    station.c = ValidValues(1);
    for (long i = 0; i < count; ++i) {
      // Q takes halves, which float holds exactly; L takes tenths, which float does not, so L
      // distances carry rounding.
      station.q.data()[i] = static_cast<float>(random() % spread) / 2;
      station.l.data()[i] = static_cast<float>(random() % spread) * 0.1f;
    }
    const SeriesSummary s = ComputeSeriesSummary(station, "s.txt", '.');

    const long n = station.lineCount;
    // The reference takes the first index of the least distance, rounded to float, in station.q or
    // station.l as they stand after the summary, and gives -99 when there is no value.
    const auto firstLeast = [&](const ValidValues& sorted, auto distanceOf) {
      double best = 3.402823e38;
      long found = -1;
      for (std::size_t i = 0; i < sorted.size(); ++i) {
        const float distance = static_cast<float>(distanceOf(sorted[i]));
        // Strict < keeps the first of equal distances.
        if (distance < best) {
          best = distance;
          found = static_cast<long>(i);
        }
      }
      // The valid values fill the last sorted.size() of n slots; the position truncates slot / (n
      // - 1) x 100.
      const long slot = n - static_cast<long>(sorted.size()) + found;
      return found < 0
                 ? -99
                 : static_cast<int>(static_cast<double>(slot) / static_cast<double>(n - 1) * 100.0);
    };
    // The two references differ: Q subtracts in float from the mean rounded to float, while L
    // subtracts the double mean from the widened value.
    const auto meanQ = static_cast<float>(s.meanQ);
    EXPECT_EQ(s.meanPosQ, firstLeast(station.q, [&](float v) {
                return std::fabs(static_cast<double>(meanQ - v));
              }));
    EXPECT_EQ(s.meanPosL, firstLeast(station.l, [&](float v) {
                return std::fabs(static_cast<double>(v) - s.meanL);
              }));
  }
}

}  // namespace
}  // namespace zark
