// SPDX-License-Identifier: GPL-3.0-or-later
#include "station_checks.h"

#include "calendar.h"
#include "check_table.h"
#include "check_text.h"
#include "engine_failure.h"
#include "series_statistics.h"
#include "station_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <utility>

namespace zark {
namespace {

using testing::Day;
using testing::Days;
using testing::File;
using testing::kJan1;
using testing::StationHeader;

// Formats each kept warning as it is printed for the path "s.txt".
std::vector<std::string> Warnings(const StationCheck& check) {
  std::vector<std::string> texts;
  for (const auto& warning : check.warnings) texts.push_back(FormatWarning("s.txt", warning));
  return texts;
}

// Checks raw file bytes with '.' as the decimal separator and returns the printed warnings.
std::vector<std::string> WarningsOf(const std::string& bytes) {
  return Warnings(CheckStationFile(bytes, "s.txt", '.'));
}

TEST(Calendar, DayNumbersAndDates) {
  // Day 0 is 1970-01-01; 2000 is a leap year, so 28 February and 1 March are two days apart, while
  // in 2001 they are one day apart.
  EXPECT_EQ(DayNumber(1970, 1, 1), 0);
  EXPECT_EQ(DayNumber(2000, 3, 1) - DayNumber(2000, 2, 28), 2);
  EXPECT_EQ(DayNumber(2001, 3, 1) - DayNumber(2001, 2, 28), 1);
  EXPECT_EQ(IsoDate(DayNumber(1, 1, 1)), "0001-01-01");
  EXPECT_EQ(IsoDate(DayNumber(9999, 12, 31)), "9999-12-31");
  // Every 997th day from year 1 to 9999 must round-trip through DateOfDay and land on a real day
  // of its month.
  for (long day = DayNumber(1, 1, 1); day <= DayNumber(9999, 12, 31); day += 997) {
    const CivilDate date = DateOfDay(day);
    ASSERT_EQ(DayNumber(date.year, date.month, date.day), day);
    ASSERT_GE(date.day, 1);
    ASSERT_LE(date.day, DaysInMonth(date.year, date.month));
  }
  // 1900 is divisible by 100 but not by 400, so it is not a leap year; 2000 is divisible by 400.
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
}

TEST(StationChecks, EachPlantedFaultAtItsLine) {
  std::string expected;
  // Each warning ends with a newline to match the expected block of text.
  for (const auto& warning : WarningsOf(testing::PlantedFaults())) expected += warning + "\n";
  EXPECT_EQ(expected, testing::PlantedFaultWarnings("s.txt"));
}

TEST(StationChecks, ACleanYearHasNoWarningAndIsComplete) {
  // kJan1 is 2001-01-01, and File adds the header whose identifier is GAUGE7, as the expectations
  // below show.
  const StationCheck check = CheckStationFile(File(Days(kJan1, 365)), "s.txt", '.');
  EXPECT_EQ(check.warningCount, 0);
  EXPECT_TRUE(check.warnings.empty());
  EXPECT_EQ(check.stationId, "GAUGE7");
  EXPECT_EQ(IsoDate(check.period.firstDay), "2001-01-01");
  EXPECT_EQ(IsoDate(check.period.lastDay), "2001-12-31");
  EXPECT_EQ(check.period.daysInPeriod, 365);
  EXPECT_EQ(check.period.daysQ, 365);
  EXPECT_EQ(check.period.daysC, 365);
  EXPECT_EQ(check.period.daysL, 365);
  // A full year with no missing day has no gap.
  EXPECT_EQ(check.period.longestGapDays, 0);
  EXPECT_EQ(check.period.gaps, 0);
  ASSERT_EQ(check.years.size(), 1u);
  EXPECT_EQ(check.years[0].year, 2001);
  EXPECT_EQ(check.years[0].days.daysQ, 365);
}

TEST(StationChecks, EachKindOfWarning) {
  // Five days from 2001-01-01 on lines 10 to 14, of which a case replaces some.
  struct Case {
    std::vector<std::pair<int, std::string>> lines;  // data line (from 0) and its new text
    std::vector<std::string> expected;
  };
  const auto warning = [](int line, const std::string& text) {
    return "s.txt:" + std::to_string(line) + ": warning: " + text;
  };
  // Lines hold the identifier, year, month, day, Q, C, one more field and L. Each case without a
  // warning keeps L equal to Q x C x 0.0864: 1500 x 5 x 0.0864 = 648, 5 x 0.5 x 0.0864 = 0.216 and
  // 10 x 100 x 0.0864 = 86.4 written as 8.64D1. A gap is measured from the previous date:
  // 2001-01-04 after 2001-01-01 leaves 2 days missing. With Q 0.000 the expected load is 0, so
  // 0.00 passes and 0.01 warns.
  const Case cases[] = {
      // Texts that are numbers in full, and texts the reader reads in part or not at all.
      {{{1, Day(kJan1 + 1, "1.5E3", "+5", "648")}, {2, Day(kJan1 + 2, "5.", ".5", "0.216")}}, {}},
      {{{1, Day(kJan1 + 1, "10", "1e2", "8.64D1")}, {2, Day(kJan1 + 2, "-99", "-99.0", "-99")}},
       {}},
      {{{1, Day(kJan1 + 1, "abc", "", "1E")}},
       {warning(11, "Q text \"abc\" has no digit, read as 0 [number-text]"),
        warning(11, "C field is empty, read as 0 [number-text]"),
        warning(11, "L text \"1E\" is read as 1 [number-text]")}},
      {{{1, Day(kJan1 + 1, "1\t0", "100", "86.4")}},
       {warning(11, "Q text \"1\\t0\" is read as 10 [number-text]")}},
      {{{1, Day(kJan1 + 1, "4.2O1", "0.1mg", "1.5t")}},
       {warning(11, "Q text \"4.2O1\" is read as 4.2 [number-text]"),
        warning(11, "C text \"0.1mg\" is read as 0.1 [number-text]"),
        warning(11, "L text \"1.5t\" is read as 1.5 [number-text]")}},
      {{{1, "GAUGE7 2001x 1 2 10 100 0 86.4 "}},
       {warning(11, "year text \"2001x\" is read as 2001 [number-text]")}},
      // Values below zero.
      {{{1, Day(kJan1 + 1, "-10", "-0", "-86.4")}},
       {warning(11, "Q is -10, below zero (only -99 marks a missing value) [negative]"),
        warning(11, "L is -86.4, below zero (only -99 marks a missing value) [negative]")}},
      // Dates.
      {{{1, "GAUGE7 2001 0 2 10 100 0 86.4 "}},
       {warning(11, "month 0 is not 1 to 12 [invalid-date]")}},
      {{{1, "GAUGE7 2001 x 2 10 100 0 86.4 "}},
       {warning(11, "month x is not 1 to 12 [invalid-date]")}},
      {{{1, "GAUGE7 2001 2 29 10 100 0 86.4 "}},
       {warning(11, "day 29 is not a day of February 2001 [invalid-date]")}},
      {{{1, "GAUGE7 2001 4 31 10 100 0 86.4 "}},
       {warning(11, "day 31 is not a day of April 2001 [invalid-date]")}},
      {{{1, "GAUGE7 2001.5 1 2 10 100 0 86.4 "}},
       {warning(11, "year 2001.5 is not a whole number from 1 to 9999 [invalid-date]")}},
      {{{1, "GAUGE7 2001 1 2 10 100 0 86.4 9th "}}, {}},
      // Whole numbers written in full are dates, as the pictures and statistics read them.
      {{{1, "GAUGE7 2001 1.0 2 10 100 0 86.4 "}, {2, "GAUGE7 2001 01 3E0 10 100 0 86.4 "}}, {}},
      {{{1, "GAUGE7 2001 1 2.5 10 100 0 86.4 "}},
       {warning(11, "day 2.5 is not a day of January 2001 [invalid-date]")}},
      {{{1, "GAUGE7 2001 1a 2 10 100 0 86.4 "}},
       {warning(11, "month 1a is not 1 to 12 [invalid-date]")}},
      {{{2, Day(kJan1)}},
       {warning(12, "2001-01-01 comes before the previous date, 2001-01-02 [date-order]"),
        warning(13, "2 days missing between 2001-01-01 and 2001-01-04 [date-gap]")}},
      {{{2, Day(kJan1 + 1)}},
       {warning(12, "2001-01-02 repeats the previous date [date-order]"),
        warning(13, "1 day missing between 2001-01-02 and 2001-01-04 [date-gap]")}},
      {{{1, Day(kJan1 + 40)}},
       {warning(11, "39 days missing between 2001-01-01 and 2001-02-10 [date-gap]"),
        warning(12, "2001-01-03 comes before the previous date, 2001-02-10 [date-order]")}},
      // Station numbers: the same number with other leading zeros is the same station.
      {{{1, "GAUGE8 2001 1 2 10 100 0 86.4 "}, {2, " 2001 1 3 10 100 0 86.4 "}},
       {warning(11,
                "station number GAUGE8 differs from the header's identifier GAUGE7 "
                "[station-number]"),
        warning(12,
                "station number \"\" differs from the header's identifier GAUGE7 "
                "[station-number]")}},
      // Loads: within 5 % beyond rounding, or not; 12 may stand for 11.5 to 12.5.
      {{{1, Day(kJan1 + 1, "12", "100", "113.7")}, {2, Day(kJan1 + 2, "10.000", "100.0", "90.7")}},
       {}},
      {{{1, Day(kJan1 + 1, "12", "100", "113.8")}, {2, Day(kJan1 + 2, "10.000", "100.0", "91.3")}},
       {warning(11,
                "load 113.8 differs from Q x C x 0.0864 = 103.68 by more than 5 % beyond "
                "rounding [load]"),
        warning(12,
                "load 91.3 differs from Q x C x 0.0864 = 86.4 by more than 5 % beyond "
                "rounding [load]")}},
      {{{1, Day(kJan1 + 1, "0.000", "100", "0.01")}, {2, Day(kJan1 + 2, "0.000", "100", "0.00")}},
       {warning(11,
                "load 0.01 differs from Q x C x 0.0864 = 0 by more than 5 % beyond rounding "
                "[load]")}},
      // No load check without all three values.
      {{{1, Day(kJan1 + 1, "-99", "100", "500")}, {2, Day(kJan1 + 2, "10", "-99", "500")}}, {}},
      // An empty line with lines after it; a last empty line; only empty lines after it.
      {{{3, ""}},
       {warning(13, "empty line ends the data: the line after it is not read [empty-line]")}},
      {{{4, ""}}, {}},
  };
  // Each case starts from five clean days, replaces the given lines and compares all warnings in
  // order.
  for (const auto& c : cases) {
    std::vector<std::string> lines = Days(kJan1, 5);
    std::string label;
    for (const auto& [index, text] : c.lines) {
      lines[static_cast<std::size_t>(index)] = text;
      label += text + " | ";
    }
    EXPECT_EQ(WarningsOf(File(lines)), c.expected) << label;
  }
  // Empty CR LF lines after the last data line give no warning.
  EXPECT_EQ(WarningsOf(File(Days(kJan1, 5)) + "\r\n\r\n\r\n"), std::vector<std::string>{});
}

TEST(StationChecks, HeaderPositionsAndArea) {
  struct Case {
    std::string area;
    std::string latitude;
    std::string longitude;
    char separator;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"275.2 sq mi", "403512", "1052000", '.', {}},
      {"0.002", "-403512", "-1795959", ',', {}},
      {"100",
       "406512",
       "1053575",
       '.',
       {"s.txt:4: warning: latitude 406512: minutes 65 are 60 or more [header]",
        "s.txt:5: warning: longitude 1053575: seconds 75 are 60 or more [header]"}},
      {"100",
       "900001",
       "1800000",
       '.',
       {"s.txt:4: warning: latitude 900001 lies beyond 90 degrees [header]"}},
      {"100",
       "-450000",
       "-1810000",
       '.',
       {"s.txt:5: warning: longitude -1810000 lies beyond 180 degrees [header]"}},
      {"100",
       " 403512.5 ",
       "1052000",
       '.',
       {"s.txt:4: warning: latitude 403512.5 has a fraction, read as 403512 [header]"}},
      {"100",
       "403512",
       "1052000,4",
       ',',
       {"s.txt:5: warning: longitude 1052000,4 has a fraction, read as 1052000 [header]"}},
      {"",
       "",
       "1052000",
       '.',
       {"s.txt:3: warning: drainage area is missing [header]",
        "s.txt:4: warning: latitude is missing [header]"}},
      {"sq mi",
       "403512",
       "",
       '.',
       {"s.txt:3: warning: drainage area is missing [header]",
        "s.txt:5: warning: longitude is missing [header]"}},
      {"-99",
       "403512",
       "1052000",
       '.',
       {"s.txt:3: warning: drainage area is missing (-99) [header]"}},
      {"0 sq mi",
       "403512",
       "1052000",
       '.',
       {"s.txt:3: warning: drainage area 0 square miles is zero or negative [header]"}},
      {"-5.5",
       "403512",
       "1052000",
       '.',
       {"s.txt:3: warning: drainage area -5.5 square miles is zero or negative [header]"}},
      {"0.001",
       "403512",
       "1052000",
       '.',
       {"s.txt:3: warning: drainage area 0.001 square miles is below 0.005 square kilometres, "
        "taken as missing [header]"}},
  };
  for (const auto& c : cases) {
    const std::string bytes = File(
        Days(kJan1, 2), StationHeader("TEST RIVER", "GAUGE7", c.area, c.latitude, c.longitude));
    // The separator differs from case to case, so the check is called directly rather than through
    // WarningsOf.
    EXPECT_EQ(Warnings(CheckStationFile(bytes, "s.txt", c.separator)), c.expected)
        << c.area << " | " << c.latitude << " | " << c.longitude;
  }
}

TEST(StationChecks, AfterAFewOfOneKindTheRestAreCounted) {
  std::vector<std::string> lines = Days(kJan1, 20);
  for (int i = 2; i < 11; ++i) lines[i] = Day(kJan1 + i, "x");  // lines 12 to 20
  lines[15] = "GAUGE7 2001 13 16 10 100 0 86.4 ";               // line 25
  const StationCheck check = CheckStationFile(File(lines), "s.txt", '.');
  // warningCount counts every warning, 9 + 1, though only five of the nine are listed.
  EXPECT_EQ(check.warningCount, 10);
  std::vector<std::string> expected;
  for (int line = 12; line < 17; ++line) {
    expected.push_back("s.txt:" + std::to_string(line) +
                       ": warning: Q text \"x\" has no digit, read as 0 [number-text]");
  }
  expected.push_back(
      "s.txt:17: warning: 4 more warnings of this kind, up to line 20 [number-text]");
  expected.push_back("s.txt:25: warning: month 13 is not 1 to 12 [invalid-date]");
  EXPECT_EQ(Warnings(check), expected);

  // One more than the few is shown as it is.
  lines = Days(kJan1, 20);
  // Six faults: five shown plus a summary of one more would save nothing, so all six are listed.
  for (int i = 2; i < 8; ++i) lines[i] = Day(kJan1 + i, "x");
  EXPECT_EQ(WarningsOf(File(lines)).size(), 6u);
}

TEST(StationChecks, CompletenessCountsCalendarDays) {
  // 2000-12-30 to 2002-01-02: Q missing on 2001-01-01, lines absent from 2001-12-30 to
  // 2002-01-01, 2001-06-01 twice, concentration missing on two days, and a line without a
  // valid date in between, which marks no day.
  const long first = DayNumber(2000, 12, 30);
  std::vector<std::string> lines;
  for (long day = first; day <= DayNumber(2002, 1, 2); ++day) {
    // Skips the three days from 2001-12-30 to 2002-01-01, one absence across the new year.
    if (day >= DayNumber(2001, 12, 30) && day <= DayNumber(2002, 1, 1)) continue;
    const bool noQ = day == DayNumber(2001, 1, 1);
    const bool noC = day == DayNumber(2001, 3, 1) || day == DayNumber(2001, 3, 2);
    lines.push_back(Day(day, noQ ? "-99" : "10", noC ? "-99" : "100", noC ? "-99" : "86.4"));
    // A second line with the same date adds no day.
    if (day == DayNumber(2001, 6, 1)) lines.push_back(Day(day));
    // Day 32 is no valid date, so this line marks no day.
    if (day == DayNumber(2001, 7, 1)) lines.push_back("GAUGE7 2001 7 32 10 100 0 86.4 ");
  }
  const StationCheck check = CheckStationFile(File(lines), "s.txt", '.');
  EXPECT_EQ(IsoDate(check.period.firstDay), "2000-12-30");
  EXPECT_EQ(IsoDate(check.period.lastDay), "2002-01-02");
  // Two days of 2000, 365 of 2001 and two of 2002.
  EXPECT_EQ(check.period.daysInPeriod, 2 + 365 + 2);
  EXPECT_EQ(check.period.daysQ, 369 - 1 - 3);
  EXPECT_EQ(check.period.daysC, 369 - 3 - 2);
  EXPECT_EQ(check.period.daysL, 369 - 3 - 2);
  // Two gaps fit the runs of days without a valid Q, the single day 2001-01-01 and the three
  // absent days; the two days without C add no gap.
  EXPECT_EQ(check.period.longestGapDays, 3);
  EXPECT_EQ(check.period.gaps, 2);

  ASSERT_EQ(check.years.size(), 3u);
  const auto& y2000 = check.years[0].days;
  EXPECT_EQ(check.years[0].year, 2000);
  EXPECT_EQ(IsoDate(y2000.firstDay), "2000-12-30");
  EXPECT_EQ(y2000.daysInPeriod, 2);
  EXPECT_EQ(y2000.daysQ, 2);
  const auto& y2001 = check.years[1].days;
  EXPECT_EQ(y2001.daysInPeriod, 365);
  EXPECT_EQ(y2001.daysQ, 365 - 1 - 2);
  EXPECT_EQ(y2001.daysC, 365 - 2 - 2);
  EXPECT_EQ(y2001.longestGapDays, 2);  // the gap is cut at the end of the year
  EXPECT_EQ(y2001.gaps, 2);
  const auto& y2002 = check.years[2].days;
  EXPECT_EQ(IsoDate(y2002.lastDay), "2002-01-02");
  EXPECT_EQ(y2002.daysInPeriod, 2);
  // Only 2002-01-02 has a line; 2002-01-01 is among the absent days.
  EXPECT_EQ(y2002.daysQ, 1);
  EXPECT_EQ(y2002.longestGapDays, 1);

  // Without any valid date there is no period.
  const StationCheck undated = CheckStationFile(
      File({"GAUGE7 2001 13 1 10 100 0 86.4 ", "GAUGE7 2001 2 30 10 100 0 86.4 "}), "s.txt", '.');
  // Month 13 and 30 February give no valid date, so there is no period and no year, yet both lines
  // warn.
  EXPECT_EQ(undated.period.daysInPeriod, 0);
  EXPECT_TRUE(undated.years.empty());
  EXPECT_EQ(undated.warningCount, 2);
}

/// The failure that the summary gives for a file, as "PATH:LINE: reason".
std::string SummaryFailure(const std::string& bytes) {
  // Parses and summarises as the statistics do; what() is compared whole: the path, the line where
  // there is one, and the reason.
  try {
    StationFile station = ParseStationFile(bytes, "s.txt", '.');
    ComputeSeriesSummary(station, "s.txt", '.');
  } catch (const EngineFailure& failure) {
    return failure.what();
  }
  return "accepted";
}

TEST(StationChecks, AFileTheSummaryRefusesFailsAlike) {
  const std::string header = StationHeader();
  const std::string huge = "GAUGE7 2001 1 1 3E38 100 0 1 ";
  struct Case {
    std::string bytes;
    std::string failure;
  };
  const Case cases[] = {
      {header.substr(0, 40), "s.txt:3: file ends before its nine header lines"},
      {StationHeader("R", "G", "1", "4035x"), "s.txt:4: latitude is not a whole number"},
      {header + "1 2001 1 1 10 100 0 86.4\r\n", "s.txt:10: data line does not end with a space"},
      {header + "1 2001 1 1 10 100 0 86.4 1 2 \r\n",
       "s.txt:10: data line has more than nine fields"},
      {header + "1 2001 1 1 10 100 0 \r\n", "s.txt:10: data line has fewer than eight fields"},
      {header + "1 2001 1 1 1E39 100 0 1 \r\n", "s.txt:10: discharge is out of range"},
      {header + "1 40000 1 1 10 100 0 1 \r\n", "s.txt:10: year is above 32767"},
      {File({huge, huge, huge}), "s.txt: sum of discharges overflows single precision"},
      // After an empty line nothing is read, so nothing fails there.
      {File({Day(kJan1), "", "broken"}), "accepted"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SummaryFailure(c.bytes), c.failure);
    // The checks must throw the same failure text as the summary, or accept the same files.
    std::string failure = "accepted";
    try {
      CheckStationFile(c.bytes, "s.txt", '.');
    } catch (const EngineFailure& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, c.failure);
  }
}

TEST(StationChecks, TheReaderReadsAlikeWithTheChecksWatching) {
  std::vector<std::string> lines = Days(kJan1, 30);
  lines[3] = Day(kJan1 + 3, "12abc", "-5", "7");
  lines[20] = "";
  const std::string bytes = File(lines);
  // Records what the reader reports to its observer; the parse with the observer must give the
  // same series as the parse without it.
  struct Recorder final : StationLineObserver {
    void Header(const std::string_view (&)[9], const StationDescription&) override { ++headers; }
    void DataLine(const DataLineView& line) override { indexes.push_back(line.index); }
    void EmptyLine(long index, long linesAfter, std::string_view) override {
      empty = {index, linesAfter};
    }
    int headers = 0;
    std::vector<long> indexes;
    std::pair<long, long> empty{-1, -1};
  } recorder;
  const StationFile watched = ParseStationFile(bytes, "s.txt", '.', recorder);
  const StationFile plain = ParseStationFile(bytes, "s.txt", '.');
  EXPECT_EQ(watched.q, plain.q);
  EXPECT_EQ(watched.c, plain.c);
  EXPECT_EQ(watched.l, plain.l);
  // Only the 20 lines before the empty one are data lines.
  EXPECT_EQ(watched.dataLineCount, 20);
  EXPECT_EQ(recorder.headers, 1);
  EXPECT_EQ(recorder.indexes.size(), 20u);
  EXPECT_EQ(recorder.indexes.back(), 28);
  // The empty line is index 29, and the nine lines after it are 21 to 29 of the data list.
  EXPECT_EQ(recorder.empty, (std::pair<long, long>{29, 9}));
}

TEST(StationChecks, TheChecksSeeEveryLineBeforeAFailure) {
  // Lines are shown a batch at a time; a failure within a batch still shows those before it.
  struct Case {
    std::size_t line;
    std::string text;
    const char* reason;
  };
  // Failing lines at several depths of the file; each reason is the parse failure for that line.
  const std::vector<Case> cases{
      {12, Day(kJan1 + 12, "3e39", "1", "1"), "discharge is out of range"},
      {140, Day(kJan1 + 140, "1", "1", "-3e39"), "load is out of range"},
      {200, "GAUGE7 2001 1 ", "data line has fewer than eight fields"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = Days(kJan1, 300);
    lines[c.line] = c.text;
    struct Recorder final : StationLineObserver {
      void Header(const std::string_view (&)[9], const StationDescription&) override {}
      void DataLine(const DataLineView& line) override { indexes.push_back(line.index); }
      void EmptyLine(long, long, std::string_view) override {}
      std::vector<long> indexes;
    } recorder;
    std::string failure;
    try {
      ParseStationFile(File(lines), "s.txt", '.', recorder);
    } catch (const EngineFailure& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, "s.txt:" + std::to_string(c.line + 10) + ": " + c.reason);
    // Exactly the lines before the failing one reached the observer, with indexes k + 9 counted
    // from 0.
    ASSERT_EQ(recorder.indexes.size(), c.line) << c.reason;
    for (std::size_t k = 0; k < c.line; ++k)
      EXPECT_EQ(recorder.indexes[k], static_cast<long>(k + 9));
  }
}

// Provides Write for files in a temporary directory.
class StationChecksOnDisk : public testing::TempDirTest {};

TEST_F(StationChecksOnDisk, AFileCheckedInPiecesIsTheFileCheckedWhole) {
  // Warnings of every line kind, an empty line followed by lines of text, by blank lines only
  // or by CR-only lines, a last line without its end; and files the summary refuses.
  std::vector<std::string> lines = Days(kJan1, 40);
  lines[3] = Day(kJan1 + 3, "12abc", "-5", "7");
  lines[7] = Day(kJan1 + 9);
  lines[8] = Day(kJan1 + 5, "1", "2", "99");
  std::vector<std::string> files = {File(lines)};
  for (const char* after : {"text after", "", "\r", "\r\r"}) {
    std::vector<std::string> ended = lines;
    ended[30] = "";
    ended.insert(ended.begin() + 31, {"", after, ""});
    files.push_back(File(ended));
  }
  // Drops the last two bytes, the end of the last line.
  files.push_back(File(lines).substr(0, File(lines).size() - 2));
  const std::string huge = "GAUGE7 2001 1 1 3E38 100 0 1 ";
  // Files the summary refuses: an overflowing sum, a data line without its closing space, and a
  // cut header.
  files.push_back(File({huge, huge, huge}));
  files.push_back(StationHeader() + "1 2001 1 1 10 100 0 86.4\r\n");
  files.push_back(StationHeader().substr(0, 40));
  // Reduces a result to comparable text: the identifier, the counts, the period figures and all
  // warnings.
  const auto described = [](const StationCheck& check) {
    std::string text =
        check.stationId + " " + std::to_string(check.warningCount) + " " +
        std::to_string(check.period.daysInPeriod) + " " + std::to_string(check.period.daysQ) + " " +
        std::to_string(check.period.gaps) + " " + std::to_string(check.years.size()) + "\n";
    for (const std::string& warning : Warnings(check)) text += warning + "\n";
    return text;
  };
  for (const std::string& bytes : files) {
    const auto path = Write("s.txt", bytes);
    std::string whole;
    try {
      whole = described(CheckStationFile(bytes, path.string(), '.'));
    } catch (const EngineFailure& failure) {
      whole = failure.what();
    }
    // Piece sizes from one byte to 1 << 20 bytes must all give the result of the whole check,
    // failures included.
    for (const std::size_t piece : {1, 3, 64, 1 << 20}) {
      std::string pieces;
      try {
        pieces = described(CheckStationFileInPieces(path, '.', piece));
      } catch (const EngineFailure& failure) {
        pieces = failure.what();
      }
      EXPECT_EQ(pieces, whole) << "pieces of " << piece;
    }
  }
}

TEST(CheckTable, CsvQuotesWhatWouldBreakAFieldAndWritesUtf8) {
  StationCheck check = CheckStationFile(File(Days(kJan1, 10)), "s.txt", '.');
  // A comma and quotes force quoting, with each quote doubled.
  check.stationId = "A,\"B\"";
  CheckTable table(TableFormat::Csv, false);
  // The byte 0xE9 in the file name is no UTF-8 and is written as C3 A9.
  std::string csv = table.Add("dir/caf\xE9.txt", check);
  EXPECT_EQ(csv.substr(0, 5), "file,");  // the header comes with the first row
  // A newline in a field is quoted; an empty check leaves the dates and percentages blank.
  csv += table.Add("two\nlines.txt", StationCheck{});
  csv += table.Finish();
  EXPECT_EQ(csv,
            "file,station_id,first_date,last_date,days_in_period,days_q,days_c,days_l,"
            "complete_q_pct,complete_c_pct,complete_l_pct,longest_gap_days,gaps,warnings\r\n"
            "dir/caf\xC3\xA9.txt,\"A,\"\"B\"\"\",2001-01-01,2001-01-10,10,10,10,10,100.0,100.0,"
            "100.0,0,0,0\r\n"
            "\"two\nlines.txt\",,,,0,0,0,0,,,,0,0,0\r\n");
  EXPECT_TRUE(IsCheckTableText(csv));
  // With rows by year the header gains a year column, and Finish alone still writes the header.
  EXPECT_EQ(CheckTable(TableFormat::Csv, true).Finish().substr(0, 21), "file,station_id,year,");
}

TEST(CheckTable, TextAlignsColumnsByCharacters) {
  StationCheck check = CheckStationFile(File(Days(kJan1, 10)), "s.txt", '.');
  // Text format with rows by year: Add returns nothing, since the column widths are known only at
  // Finish.
  CheckTable table(TableFormat::Text, true);
  EXPECT_EQ(table.Add("\xC3\xA9.txt", check), "");
  check.stationId = "LONGER-ID";
  // A check with no valid date adds no row.
  table.Add("b.txt", StationCheck{});  // no row by year without a date
  table.Add("b.txt", check);
  const std::string text = table.Finish();
  // é.txt is six bytes but five characters and is padded like the five-character b.txt; numbers
  // are right-aligned.
  EXPECT_EQ(text,
            "file   station_id  year  first_date  last_date   days_in_period  days_q  days_c  "
            "days_l  complete_q_pct  complete_c_pct  complete_l_pct  longest_gap_days  gaps\n"
            "\xC3\xA9.txt  GAUGE7      2001  2001-01-01  2001-01-10              10      10      "
            "10      10           100.0           100.0           100.0                 0     0\n"
            "b.txt  LONGER-ID   2001  2001-01-01  2001-01-10              10      10      10      "
            "10           100.0           100.0           100.0                 0     0\n");
  EXPECT_TRUE(IsCheckTableText(text));
  // A CSV header is not taken for the text table.
  EXPECT_FALSE(IsCheckTableText("file,station_id\r\n"));
}

TEST(CheckTable, TextsAreUtf8AsInTheSummary) {
  // The same conversion as the summary's CSV: UTF-8 stays, any other text is Windows-1252.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
      {"\xF0\x9F\x8C\x8A", "\xF0\x9F\x8C\x8A"},
      {"\xC3", "\xC3\x83"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate is no UTF-8
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                  // nor an overlong form
  };
  // Text that fails as UTF-8 is converted byte by byte, so a lone lead byte becomes two bytes and
  // a surrogate or overlong form grows likewise.
  for (const auto& [bytes, text] : cases) {
    CheckTable table(TableFormat::Csv, false);
    StationCheck check;
    check.stationId = bytes;
    const std::string written = table.Add(bytes, check);  // the header line, then the row
    // Skips the header line; the field before the first comma is the file name.
    const std::string row = written.substr(written.find('\n') + 1);
    EXPECT_EQ(row.substr(0, row.find(',')), text) << bytes;
  }
}

}  // namespace
}  // namespace zark
