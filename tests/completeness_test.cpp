// SPDX-License-Identifier: GPL-3.0-or-later
// Completeness by calendar year on small records whose counts can be read off.

#include "completeness.h"

#include "calendar.h"
#include "number_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

namespace zark {
namespace {

using namespace std::chrono;

struct Day {
  year_month_day date;
  float q;
  float c;
  float l;
};

/// A missing value, as the tables below write it.
constexpr float X = MissingValue;

/// A year's row as {year, days in the period, days with Q, with C, with L}.
struct YearRow {
  long year;
  long periodDays;
  long daysQ;
  long daysC;
  long daysL;
  bool operator==(const YearRow&) const = default;
};

std::vector<YearRow> Completeness(const std::vector<Day>& days) {
  std::vector<zark::DatedLine> lines;
  for (const Day& day : days) {
    const auto values = static_cast<std::uint8_t>(
        (day.q != X ? kValidQ : 0) | (day.c != X ? kValidC : 0) | (day.l != X ? kValidL : 0));
    lines.push_back({static_cast<std::int32_t>(
                         DayNumber(static_cast<int>(day.date.year()),
                                   static_cast<int>(static_cast<unsigned>(day.date.month())),
                                   static_cast<int>(static_cast<unsigned>(day.date.day())))),
                     values});
  }
  std::vector<YearRow> rows;
  for (const YearCompleteness& year : MeasureCompleteness(lines).years) {
    rows.push_back(
        {year.year, year.days.daysInPeriod, year.days.daysQ, year.days.daysC, year.days.daysL});
  }
  return rows;
}

/// Every day from `first` to `last` with the same values.
std::vector<Day> EveryDay(sys_days first, sys_days last, float q, float c, float l) {
  std::vector<Day> run;
  for (sys_days day = first; day <= last; day += std::chrono::days{1}) {
    run.push_back({day, q, c, l});
  }
  return run;
}

void PrintTo(const YearRow& y, std::ostream* out) {
  *out << "{" << y.year << ", " << y.periodDays << ", " << y.daysQ << ", " << y.daysC << ", "
       << y.daysL << "}";
}

TEST(MeasureCompleteness, CountsValidDaysAgainstEachYearsPartOfThePeriod) {
  const auto leapYear = EveryDay(sys_days(2000y / 1 / 1), sys_days(2000y / 12 / 31), 1, 2, 3);
  auto acrossNewYear = EveryDay(sys_days(1999y / 12 / 30), sys_days(2000y / 1 / 2), 1, 2, 3);
  acrossNewYear[1].c = X;  // 1999-12-31 without concentration
  acrossNewYear[2].q = X;  // 2000-01-01 without discharge and load
  acrossNewYear[2].l = X;
  // A day that no line names is missing; so is a day whose line holds only missing markers.
  std::vector<Day> gap = {
      {2001y / 3 / 1, 1, 1, 1}, {2001y / 3 / 2, X, X, X}, {2001y / 3 / 5, 1, 1, 1}};
  // Out of order and a date written twice: once, valid where any of its lines is.
  std::vector<Day> twice = {
      {2003y / 1 / 2, 1, X, 1}, {2003y / 1 / 1, 1, 1, 1}, {2003y / 1 / 2, X, 1, X}};
  // A year inside the period with no line at all.
  std::vector<Day> emptyYear = {{2004y / 12 / 31, 1, 1, 1}, {2006y / 1 / 1, 1, 1, 1}};

  struct Case {
    const char* name;
    std::vector<Day> days;
    std::vector<YearRow> expected;
  };
  const Case cases[] = {
      {"no data line", {}, {}},
      {"a whole leap year", leapYear, {{2000, 366, 366, 366, 366}}},
      {"across new year", acrossNewYear, {{1999, 2, 2, 1, 2}, {2000, 2, 1, 2, 1}}},
      {"a gap of absent lines", gap, {{2001, 5, 2, 2, 2}}},
      {"out of order, a date twice", twice, {{2003, 2, 2, 2, 2}}},
      {"a year without lines",
       emptyYear,
       {{2004, 1, 1, 1, 1}, {2005, 365, 0, 0, 0}, {2006, 1, 1, 1, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Completeness(c.days), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zark
