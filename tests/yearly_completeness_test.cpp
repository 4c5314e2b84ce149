// Completeness by calendar year on small records whose counts can be read off.

#include "yearly_completeness.h"

#include "number_text.h"

#include <gtest/gtest.h>

namespace zark {
namespace {

using namespace std::chrono;

struct Day {
  year_month_day date;
  float q;
  float c;
  float l;
};

constexpr float M = MissingValue;

std::vector<YearOfRecord> Completeness(const std::vector<Day>& days) {
  StationFile station;
  station.q.assign(9, M);
  station.c.assign(9, M);
  station.l.assign(9, M);
  std::vector<year_month_day> dates;
  for (const Day& day : days) {
    station.q.push_back(day.q);
    station.c.push_back(day.c);
    station.l.push_back(day.l);
    dates.push_back(day.date);
  }
  station.q.push_back(0);
  station.c.push_back(0);
  station.l.push_back(0);
  return CompletenessByYear(station, dates);
}

/// Every day from `first` to `last` with the same values.
std::vector<Day> EveryDay(sys_days first, sys_days last, float q, float c, float l) {
  std::vector<Day> run;
  for (sys_days day = first; day <= last; day += std::chrono::days{1}) {
    run.push_back({day, q, c, l});
  }
  return run;
}

}  // namespace

void PrintTo(const YearOfRecord& y, std::ostream* out) {
  *out << "{" << y.year << ", " << y.periodDays << ", " << y.daysQ << ", " << y.daysC << ", "
       << y.daysL << "}";
}

namespace {

TEST(CompletenessByYear, CountsValidDaysAgainstEachYearsPartOfThePeriod) {
  const auto leapYear = EveryDay(sys_days(2000y / 1 / 1), sys_days(2000y / 12 / 31), 1, 2, 3);
  auto acrossNewYear = EveryDay(sys_days(1999y / 12 / 30), sys_days(2000y / 1 / 2), 1, 2, 3);
  acrossNewYear[1].c = M;  // 1999-12-31 without concentration
  acrossNewYear[2].q = M;  // 2000-01-01 without discharge and load
  acrossNewYear[2].l = M;
  // A day that no line names is missing; so is a day whose line holds only missing markers.
  std::vector<Day> gap = {
      {2001y / 3 / 1, 1, 1, 1}, {2001y / 3 / 2, M, M, M}, {2001y / 3 / 5, 1, 1, 1}};
  // Out of order and a date written twice: once, valid where any of its lines is.
  std::vector<Day> twice = {
      {2003y / 1 / 2, 1, M, 1}, {2003y / 1 / 1, 1, 1, 1}, {2003y / 1 / 2, M, 1, M}};
  // A year inside the period with no line at all.
  std::vector<Day> emptyYear = {{2004y / 12 / 31, 1, 1, 1}, {2006y / 1 / 1, 1, 1, 1}};

  struct Case {
    const char* name;
    std::vector<Day> days;
    std::vector<YearOfRecord> expected;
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
