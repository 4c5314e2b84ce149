// SPDX-License-Identifier: GPL-3.0-or-later
// The charts keep of a long series what a chart can show: a few points a column.

#include "line_reduction.h"
#include "station_charts.h"
#include "station_pictures.h"
#include "station_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// Points as text, a break as "|", so that cases read as they are drawn.
std::string Text(const std::vector<QPointF>& points) {
  std::string text;
  for (const QPointF& point : points) {
    if (!text.empty()) text += ' ';
    text += std::isnan(point.y()) ? std::string("|")
                                  : std::to_string(static_cast<int>(point.x())) + ":" +
                                        std::to_string(static_cast<int>(point.y()));
  }
  return text;
}

TEST(LineReduction, KeepsFirstLeastGreatestAndLastOfEachColumnInOrder) {
  struct Case {
    const char* what;
    std::vector<QPointF> points;
    const char* kept;
  };
  const Case cases[] = {
      {"one point a column stays as it is", {{0, 5}, {10, 6}, {20, 7}}, "0:5 10:6 20:7"},
      {"a column's extremes in the order they came",
       {{0, 5}, {1, 9}, {2, 3}, {3, 4}, {4, 6}, {10, 1}},
       "0:5 1:9 2:3 4:6 10:1"},
      {"the least before the greatest", {{0, 5}, {1, 2}, {2, 8}, {3, 4}}, "0:5 1:2 2:8 3:4"},
      {"a break inside a column is bridged", {{0, 5}, {1, kNaN}, {2, 6}, {10, 7}}, "0:5 2:6 10:7"},
      {"a break that ends a column breaks the line",
       {{0, 5}, {1, kNaN}, {10, 7}, {11, 8}},
       "0:5 | 10:7 11:8"},
      {"an empty column between breaks", {{0, 5}, {10, kNaN}, {20, 6}}, "0:5 | 20:6"},
      {"a break at the start is no point", {{0, kNaN}, {10, 4}}, "10:4"},
  };
  for (const Case& c : cases) {
    std::vector<QPointF> kept;
    {
      LineReduction reduction(kept, 0, 10);
      for (const QPointF& point : c.points) reduction.Add(point);
    }
    EXPECT_EQ(Text(kept), c.kept) << c.what;
  }
}

TEST(LineReduction, AStationOfAnyLengthGivesChartsOfBoundedSize) {
  // 300,000 days, more than 800 years, every 97th day missing.
  std::string text = zark::testing::StationHeader("LONG");
  const int days = 300000;
  std::vector<std::chrono::year_month_day> dates;
  std::chrono::sys_days day = std::chrono::year{1100} / 1 / 1;
  for (int i = 0; i < days; ++i, day += std::chrono::days{1}) {
    const std::chrono::year_month_day date(day);
    const std::string q = i % 97 == 0 ? "-99" : std::to_string(1 + (i * 7919LL) % 1000);
    text += "1 " + std::to_string(static_cast<int>(date.year())) + " " +
            std::to_string(static_cast<unsigned>(date.month())) + " " +
            std::to_string(static_cast<unsigned>(date.day())) + " " + q + " " +
            std::to_string(2 + (i * 104729LL) % 5000) + " 0 1 \r\n";
  }
  const zark::StationPictures pictures = zark::ParseStationPictures(text, "long.txt", '.');
  ASSERT_EQ(pictures.daily.days.size(), static_cast<std::size_t>(days));
  const auto charts = StationCharts(pictures);
  for (const Chart& chart : {charts[0], charts[1]}) {
    for (const ChartSeries& series : chart.series) {
      EXPECT_LE(series.points.size(), 5u * 8192u) << series.name.toStdString();
      EXPECT_GT(series.points.size(), 8192u) << series.name.toStdString();
    }
  }
  // The scatter keeps a day a spot of its grid.
  EXPECT_LT(charts[2].series[0].points.size(), static_cast<std::size_t>(days));
  // Every peak is still drawn.
  double greatest = 0;
  for (const QPointF& point : charts[0].series[0].points) {
    if (!std::isnan(point.y())) greatest = std::max(greatest, point.y());
  }
  EXPECT_EQ(greatest, 1000);
}

/// The charts of a station of the given data lines.
std::array<Chart, kStationCharts> ChartsOf(const std::string& lines) {
  const std::string text = zark::testing::StationHeader("ODD") + lines;
  return StationCharts(zark::ParseStationPictures(text, "odd.txt", '.'));
}

TEST(StationCharts, OddDataSetsSayWhatTheyShow) {
  using zark::testing::DatedLine;
  // One day: a point in the hydrograph and the duration curve, a bar of its year.
  const auto one = ChartsOf(DatedLine(2001, 5, 5, "3.5", "10", "3.024"));
  EXPECT_EQ(one[0].series[0].points.size(), 1u);
  EXPECT_EQ(one[1].series[0].points.size(), 1u);
  EXPECT_EQ(one[1].note, "n = 1 day");
  EXPECT_EQ(one[2].note, "No fit: one discharge only");
  EXPECT_EQ(one[4].note, "No complete year");
  // No concentration at all.
  const auto noC = ChartsOf(DatedLine(2001, 5, 5, "3.5", "-99", "-99") +
                            DatedLine(2001, 5, 6, "4", "-99", "-99"));
  EXPECT_TRUE(noC[2].series[0].points.empty());
  EXPECT_EQ(noC[2].emptyText, "No day with both Q and C");
  EXPECT_TRUE(noC[4].series[0].points.empty() && noC[4].series[2].points.empty());
  // Discharges below zero are told apart from zero.
  const auto negative =
      ChartsOf(DatedLine(2001, 5, 5, "-2", "5", "1") + DatedLine(2001, 5, 6, "0", "5", "1") +
               DatedLine(2001, 5, 7, "4", "5", "1"));
  EXPECT_EQ(negative[1].note,
            "n = 3 days; 2 at or below zero not shown on the log axis, 1 below zero");
  // Two lines two thousand years apart: no statistics, whose day-by-day work would not fit.
  const auto ages =
      ChartsOf(DatedLine(1, 1, 1, "1", "5", "1") + DatedLine(2001, 1, 1, "2", "5", "1"));
  EXPECT_TRUE(ages[4].series[0].points.empty());
  EXPECT_EQ(ages[4].emptyText,
            "Not drawn for records over 1000 years or 366,000 lines: see zark-stats");
}

}  // namespace
