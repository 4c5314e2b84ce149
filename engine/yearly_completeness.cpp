// Completeness by calendar year.
//
// The period runs from the earliest date of the file to the latest; each year's share of it is
// counted in calendar days (366 in a leap year). Days that no line names count as missing, as
// do lines holding the missing marker. Dates are sorted first, so that lines out of order or a
// date written twice are counted once.

#include "yearly_completeness.h"

#include "number_text.h"

#include <algorithm>
#include <cstdint>

namespace zark {

namespace {

constexpr std::uint8_t kHasQ = 1;
constexpr std::uint8_t kHasC = 2;
constexpr std::uint8_t kHasL = 4;

struct DayFlags {
  std::chrono::sys_days day;
  std::uint8_t flags;
};

}  // namespace

std::vector<YearOfRecord> CompletenessByYear(
    const StationFile& station, std::span<const std::chrono::year_month_day> dates) {
  using namespace std::chrono;
  std::vector<DayFlags> days;
  days.reserve(dates.size());
  for (std::size_t i = 0; i < dates.size(); ++i) {
    const std::size_t slot = 9 + i;
    if (slot >= station.q.size()) break;
    std::uint8_t flags = 0;
    if (station.q[slot] != MissingValue) flags |= kHasQ;
    if (station.c[slot] != MissingValue) flags |= kHasC;
    if (station.l[slot] != MissingValue) flags |= kHasL;
    days.push_back({sys_days(dates[i]), flags});
  }
  if (days.empty()) return {};
  std::stable_sort(days.begin(), days.end(),
                   [](const DayFlags& a, const DayFlags& b) { return a.day < b.day; });

  const year_month_day first(days.front().day);
  const year_month_day last(days.back().day);
  std::vector<YearOfRecord> years;
  for (int y = static_cast<int>(first.year()); y <= static_cast<int>(last.year()); ++y) {
    const sys_days from = std::max(sys_days(year{y} / January / 1), days.front().day);
    const sys_days to = std::min(sys_days(year{y} / December / 31), days.back().day);
    years.push_back({y, static_cast<long>((to - from).count()) + 1, 0, 0, 0});
  }

  const int firstYear = static_cast<int>(first.year());
  for (std::size_t i = 0; i < days.size();) {
    std::uint8_t flags = 0;
    const sys_days day = days[i].day;
    for (; i < days.size() && days[i].day == day; ++i) flags |= days[i].flags;
    YearOfRecord& entry =
        years[static_cast<std::size_t>(static_cast<int>(year_month_day(day).year()) - firstYear)];
    entry.daysQ += (flags & kHasQ) != 0;
    entry.daysC += (flags & kHasC) != 0;
    entry.daysL += (flags & kHasL) != 0;
  }
  return years;
}

}  // namespace zark
