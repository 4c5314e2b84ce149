// SPDX-License-Identifier: GPL-3.0-or-later
// The picture data on series with known answers: the flow-duration curve of 1 to n, rating
// curves made exactly as a · Q^b, and a scatter whose residuals are known.

#include "station_pictures.h"
#include "station_file.h"

#include "engine_failure.h"
#include "number_text.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zark {
namespace {

using testing::DatedLine;
using testing::StationHeader;

// A short name for the missing marker, so the cases below stay readable.
constexpr float M = MissingValue;

TEST(FlowDurationCurve, TheValuesOneToNAtWeibullPositions) {
  struct Case {
    std::vector<float> values;
    long n;
  };
  // Missing values are dropped before ranking. In {3, 1, M, 4, 2}, n is 4, so 4 sits at 1/5 = 0.2
  // and 1 at 4/5 = 0.8.
  const Case cases[] = {
      {{}, 0}, {{M, M}, 0}, {{1}, 1}, {{3, 1, M, 4, 2}, 4}, {{9, 2, 7, 4, 5, M, 6, 3, 8, 1, M}, 9},
  };
  for (const Case& c : cases) {
    const auto curve = FlowDurationCurve(c.values);
    ASSERT_EQ(static_cast<long>(curve.size()), c.n);
    for (long i = 0; i < c.n; ++i) {
      // Rank i + 1 in descending order holds the value n - i.
      EXPECT_EQ(curve[i].value, static_cast<float>(c.n - i));
      EXPECT_DOUBLE_EQ(curve[i].exceedance, static_cast<double>(i + 1) / (c.n + 1));
    }
  }
}

TEST(FlowDurationCurve, ZeroAndNegativeValuesAreValuesAndTiesKeepTheirRanks) {
  // The two values of 2 take ranks 1 and 2 (exceedance 0.2 and 0.4) rather than sharing one. 0 and
  // -1 are ranked like any other value.
  const auto curve = FlowDurationCurve(std::vector<float>{0, 2, -1, 2});
  ASSERT_EQ(curve.size(), 4u);
  const float values[] = {2, 2, 0, -1};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(curve[i].value, values[i]);
    EXPECT_DOUBLE_EQ(curve[i].exceedance, (i + 1) / 5.0);
  }
}

/// Daily Q and C with C = a · Q^b exactly (to single precision) at the given discharges.
void PowerLaw(double a, double b, const std::vector<float>& discharges, std::vector<float>& q,
              std::vector<float>& c) {
  for (float value : discharges) {
    q.push_back(value);
    // The power is taken in double and then rounded to float. So the fit sees data exact only to
    // single precision, which is why the checks below allow a tolerance.
    c.push_back(static_cast<float>(a * std::pow(static_cast<double>(value), b)));
  }
}

TEST(FitRatingCurve, GivesAAndBOfAnExactPowerLawWithRSquaredOne) {
  struct Case {
    double a;
    double b;
    std::vector<float> discharges;
  };
  // The values of a span 3e-4 to 250, so a is checked as a ratio to its true value, while b is
  // checked as a difference. The last case has the fewest days a fit accepts: two distinct
  // discharges.
  const Case cases[] = {
      {0.5, 2, {1, 2, 4, 8, 16}},
      {12.3, 0.75, {0.01f, 0.1f, 1, 10, 100, 1000}},
      {3e-4, 1.85, {35.5f, 36, 120, 900, 15000}},
      {250, -0.4, {0.2f, 0.3f, 0.5f, 7}},
      {7, 1, {2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<float> q;
    std::vector<float> conc;
    PowerLaw(c.a, c.b, c.discharges, q, conc);
    // Days that cannot enter a log-log fit are left out.
    const float leftOutQ[] = {M, 5, 0, -3, 5, 0};
    const float leftOutC[] = {5, M, 5, 5, 0, -2};
    // Six days go in after the first day, each with Q or C missing, zero or negative. A correct
    // fit must still count only the exact days in n.
    q.insert(q.begin() + 1, std::begin(leftOutQ), std::end(leftOutQ));
    conc.insert(conc.begin() + 1, std::begin(leftOutC), std::end(leftOutC));

    const auto fit = FitRatingCurve(q, conc);
    ASSERT_TRUE(fit.has_value());
    EXPECT_NEAR(fit->a / c.a, 1.0, 1e-6) << c.a;
    EXPECT_NEAR(fit->b, c.b, 1e-6) << c.b;
    EXPECT_NEAR(fit->rSquared.value(), 1.0, 1e-9);
    // With every residual zero, the smearing factor reduces to the mean of 10^0, which is 1.
    EXPECT_NEAR(fit->smearing, 1.0, 1e-6);
    EXPECT_EQ(fit->n, static_cast<long>(c.discharges.size()));
  }
}

TEST(FitRatingCurve, ResidualsOfKnownSizeGiveTheSmearingFactorAndRSquared) {
  // At each discharge two days, 10^d above and below the line: the fit is the line itself,
  // every residual is ±d, Duan's factor is (10^d + 10^-d) / 2, and
  // R² = b²·Sxx / (b²·Sxx + n·d²) with Sxx the spread of log10 Q about its mean.
  const double a = 2;
  const double b = 1.5;
  struct Case {
    double d;
    std::vector<double> logQ;
  };
  // A worked example: for d = 0.1 and log Q {0, 1, 2}, the mean is 1 and Sxx = 2·(1 + 0 + 1) = 4,
  // with n = 6 days. R² is 2.25·4 / (2.25·4 + 6·0.01) = 9 / 9.06 ≈ 0.9934. The smearing factor is
  // (1.2589 + 0.7943) / 2 ≈ 1.0266.
  const Case cases[] = {
      {0.1, {0, 1, 2}},
      {0.3, {-1, 0, 0.5, 1, 3}},
      {1.0, {1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<float> q;
    std::vector<float> conc;
    double meanX = 0;
    for (double x : c.logQ) meanX += x / static_cast<double>(c.logQ.size());
    double sxx = 0;
    for (double x : c.logQ) {
      // The factor 2 is there because each log Q gives two days, one above the line and one below.
      sxx += 2 * (x - meanX) * (x - meanX);
      for (double sign : {1.0, -1.0}) {
        q.push_back(static_cast<float>(std::pow(10.0, x)));
        conc.push_back(static_cast<float>(a * std::pow(10.0, b * x + sign * c.d)));
      }
    }
    const double n = static_cast<double>(q.size());
    const auto fit = FitRatingCurve(q, conc);
    ASSERT_TRUE(fit.has_value());
    EXPECT_NEAR(fit->a, a, 1e-5);
    EXPECT_NEAR(fit->b, b, 1e-6);
    EXPECT_NEAR(fit->smearing, (std::pow(10.0, c.d) + std::pow(10.0, -c.d)) / 2, 1e-6);
    EXPECT_NEAR(fit->rSquared.value(), b * b * sxx / (b * b * sxx + n * c.d * c.d), 1e-6);
    EXPECT_EQ(fit->n, static_cast<long>(n));
  }
}

TEST(FitRatingCurve, NoFitWithoutTwoDistinctDischarges) {
  struct Case {
    std::vector<float> q;
    std::vector<float> c;
  };
  // In {5, 6, M} with {1, M, 4}, only the day (5, 1) has both values, which is one discharge. In
  // {5, 6, 7} with {0, -1, M}, no concentration can be logged. Both cases are left with fewer than
  // two distinct discharges.
  const Case cases[] = {
      {{}, {}}, {{5}, {3}}, {{5, 5, 5}, {1, 2, 3}}, {{5, 6, M}, {1, M, 4}}, {{5, 6, 7}, {0, -1, M}},
  };
  for (const Case& c : cases) EXPECT_FALSE(FitRatingCurve(c.q, c.c).has_value());

  // A constant discharge whose logarithm's mean is not exactly itself: still no fit.
  EXPECT_FALSE(
      FitRatingCurve(std::vector<float>(7, 1.005f), std::vector<float>{1, 2, 3, 4, 5, 6, 7})
          .has_value());

  // A constant concentration is fitted exactly: b = 0, a = C, and R² is undefined.
  const auto flat =
      FitRatingCurve(std::vector<float>{1, 10, 100}, std::vector<float>{4.1f, 4.1f, 4.1f});
  ASSERT_TRUE(flat.has_value());
  EXPECT_NEAR(flat->a, 4.1, 1e-6);
  EXPECT_EQ(flat->b, 0);
  // Log C has no spread when C is constant. The share of spread explained is then 0/0, so R² has
  // no value.
  EXPECT_FALSE(flat->rSquared.has_value());
}

TEST(ParseStationPictures, DailyValuesInDateOrderWithEveryPicture) {
  std::string text = StationHeader();
  // The days are written out of date order, and 2001-01-01 has Q and L missing.
  text += DatedLine(2001, 1, 2, "10", "20", "0.5");
  text += DatedLine(2000, 12, 30, "1", "2", "0.01");
  text += DatedLine(2001, 1, 1, "-99", "5", "-99");
  text += DatedLine(2000, 12, 31, "100", "200", "5");
  const StationPictures pictures = ParseStationPictures(text, "s.txt", '.');

  using namespace std::chrono;
  const DailyValues& daily = pictures.daily;
  const std::vector<sys_days> days = {sys_days(2000y / 12 / 30), sys_days(2000y / 12 / 31),
                                      sys_days(2001y / 1 / 1), sys_days(2001y / 1 / 2)};
  EXPECT_EQ(daily.days, days);
  EXPECT_EQ(daily.discharge, (std::vector<float>{1, 100, M, 10}));
  EXPECT_EQ(daily.concentration, (std::vector<float>{2, 200, 5, 20}));
  EXPECT_EQ(daily.load, (std::vector<float>{0.01f, 5, M, 0.5f}));

  // Q is missing on one day, leaving {1, 10, 100}. The third of the three sits at 3/(3+1) = 0.75.
  ASSERT_EQ(pictures.flowDuration.size(), 3u);
  EXPECT_EQ(pictures.flowDuration[0].value, 100);
  EXPECT_DOUBLE_EQ(pictures.flowDuration[2].exceedance, 0.75);

  ASSERT_TRUE(pictures.rating.has_value());  // C = 2 · Q exactly
  EXPECT_NEAR(pictures.rating->a, 2, 1e-9);
  EXPECT_NEAR(pictures.rating->b, 1, 1e-9);
  EXPECT_EQ(pictures.rating->n, 3);

  // Completeness is grouped by calendar year. In 2001, Q is present on one of the two days, while
  // C is present on both.
  ASSERT_EQ(pictures.completeness.size(), 2u);
  EXPECT_EQ(pictures.completeness[0].year, 2000);
  EXPECT_EQ(pictures.completeness[0].days.daysInPeriod, 2);
  EXPECT_EQ(pictures.completeness[1].days.daysQ, 1);
  EXPECT_EQ(pictures.completeness[1].days.daysC, 2);
  EXPECT_EQ(pictures.station.idText, "GAUGE7");
}

TEST(ParseStationPictures, LinesWithoutACalendarDateAreLeftOutAndARepeatedDateIsOneDay) {
  // Month 13 and 30 February name no calendar day, so two lines drop out. 2000-01-02 appears
  // twice, and the discharge {1, 2, 3} shows the first line for it is kept (Q 2, not 7).
  const std::string bytes =
      StationHeader() + DatedLine(2000, 1, 2, "2", "20", "1") +
      DatedLine(2000, 13, 1, "9", "90", "9") + DatedLine(2000, 1, 1, "1", "10", "1") +
      DatedLine(2000, 2, 30, "9", "90", "9") + DatedLine(2000, 1, 2, "7", "70", "7") +
      DatedLine(2000, 1, 3, "3", "30", "1");
  const StationPictures pictures = ParseStationPictures(bytes, "s.txt", '.');
  EXPECT_EQ(pictures.linesWithoutDate, 2);
  EXPECT_EQ(pictures.daily.discharge, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(pictures.flowDuration.size(), 3u);
  ASSERT_TRUE(pictures.rating.has_value());
  EXPECT_EQ(pictures.rating->n, 3);
  EXPECT_NEAR(pictures.rating->b, 1, 1e-12);  // C = 10 · Q on the days kept
  ASSERT_EQ(pictures.completeness.size(), 1u);
  EXPECT_EQ(pictures.completeness[0].days.daysQ, 3);
}

class ReadStationPicturesOnDisk : public testing::TempDirTest {};

TEST_F(ReadStationPicturesOnDisk, FailsWithTheFileTheLineAndTheReason) {
  struct Case {
    std::string bytes;
    long line;
    std::string reason;
  };
  const Case cases[] = {
      {StationHeader() + DatedLine(2000, 1, 1, "1", "2", "3") + "7 2000 1 2 1 2 0 3\r\n", 11,
       "data line does not end with a space"},
      {"short\r\n", 2, "file ends before its nine header lines"},
  };
  for (const Case& c : cases) {
    const auto path = Write("s.txt", c.bytes);
    try {
      ReadStationPictures(path, '.');
      ADD_FAILURE() << "no failure for " << c.reason;
    } catch (const EngineFailure& failure) {
      EXPECT_EQ(failure.path(), path.string());
      EXPECT_EQ(failure.line(), c.line);
      EXPECT_EQ(failure.reason(), c.reason);
    }
  }
}

TEST_F(ReadStationPicturesOnDisk, AFileReadInPiecesIsTheFileReadWhole) {
  // Lines cut anywhere by the pieces: CRLF ends, a last line without its end, an empty line
  // with lines after it, a year that changes, a line longer than a piece, a value written
  // in general form, dates that are no calendar day; and the failures of broken files.
  const std::string longName(300, 'N');
  const std::string good[] = {
      StationHeader() + DatedLine(1999, 12, 31, "1.5", "2", "0.26") +
          DatedLine(2000, 1, 1, "-99", "2", "-99") + DatedLine(2000, 2, 30, "1E2", "3", "4"),
      StationHeader(longName) + DatedLine(2000, 1, 1, "1", "2", "3") + "\r\n" + "after\n\n",
      StationHeader() + DatedLine(2000, 13, 1, "1", "2", "3") + "7 2000 1 2 5 6 0 7.25 ",
      StationHeader(),
  };
  const std::string broken[] = {
      StationHeader() + DatedLine(2000, 1, 1, "1", "2", "3") + "7 2000 1 2 1 2 0 3\r\n",
      "only\nfour\nheader\nlines\n",
      StationHeader() + DatedLine(2000, 1, 1, "1", "2", "3") + "7 2000 1 2 1e999 2 0 3 \n",
  };
  for (const std::string& bytes : good) {
    const auto path = Write("s.txt", bytes);
    const StationFile whole = ParseStationFile(bytes, path.string(), '.');
    const auto dates = ParseStationDates(bytes, path.string());
    // The piece sizes run from one byte, which cuts every line, through sizes that split CR LF
    // pairs, up to 1 << 22, which is larger than these files and so reads each one in one piece.
    for (const std::size_t piece : {1, 2, 7, 64, 1 << 22}) {
      const StationFileWithDates read = ReadStationFileInPieces(path, '.', piece);
      const StationFile& station = read.station;
      EXPECT_EQ(station.nameText, whole.nameText);
      EXPECT_EQ(station.areaText, whole.areaText);
      EXPECT_EQ(station.lineCount, whole.lineCount) << piece;
      EXPECT_EQ(station.dataLineCount, whole.dataLineCount) << piece;
      EXPECT_EQ(station.firstYear, whole.firstYear);
      EXPECT_EQ(station.lastYear, whole.lastYear);
      EXPECT_EQ(station.q, whole.q) << piece;
      EXPECT_EQ(station.c, whole.c) << piece;
      EXPECT_EQ(station.l, whole.l) << piece;
      EXPECT_EQ(read.dates, dates) << piece;
    }
  }
  for (const std::string& bytes : broken) {
    const auto path = Write("s.txt", bytes);
    // The reference parse uses the path "s", so only the reason is compared with it. The path is
    // checked against the file actually read.
    const std::string reason = testing::ReasonOf([&] { ParseStationFile(bytes, "s", '.'); });
    ASSERT_FALSE(reason.empty());
    for (const std::size_t piece : {1, 5, 1 << 22}) {
      try {
        ReadStationFileInPieces(path, '.', piece);
        ADD_FAILURE() << "no failure for " << reason;
      } catch (const EngineFailure& failure) {
        EXPECT_EQ(failure.reason(), reason) << piece;
        EXPECT_EQ(failure.path(), path.string());
      }
    }
  }
}

}  // namespace
}  // namespace zark
