// SPDX-License-Identifier: GPL-3.0-or-later
// The completeness table.
//
// Columns: file, station_id, (year, by year only), first_date, last_date (ISO 8601),
// days_in_period, days_q, days_c, days_l, complete_q_pct, complete_c_pct, complete_l_pct (one
// decimal, "." as decimal point), longest_gap_days, gaps and (for whole files only) warnings.
// A station without any valid date has empty dates and percentages, and no rows by year.
//
// Tables are written by RowTable (row_table.h).

#include "check_table.h"

#include "text_encoding.h"

#include "calendar.h"
#include "number_text.h"
#include "station_checks.h"

#include <algorithm>

namespace zark {

namespace {

constexpr std::size_t kTextColumns = 2;  // file and station_id, before the year and the dates

/// The cells of a row from file to gaps, without the year.
std::vector<std::string> Cells(const std::string& file, const std::string& id,
                               const Completeness& days) {
  std::vector<std::string> cells{file, id};
  const bool any = days.daysInPeriod > 0;
  cells.push_back(any ? IsoDate(days.firstDay) : "");
  cells.push_back(any ? IsoDate(days.lastDay) : "");
  cells.push_back(std::to_string(days.daysInPeriod));
  cells.push_back(std::to_string(days.daysQ));
  cells.push_back(std::to_string(days.daysC));
  cells.push_back(std::to_string(days.daysL));
  for (long count : {days.daysQ, days.daysC, days.daysL}) {
    cells.push_back(any ? FormatNumber(100.0 * static_cast<double>(count) /
                                           static_cast<double>(days.daysInPeriod),
                                       1, '.')
                        : "");
  }
  cells.push_back(std::to_string(days.longestGapDays));
  cells.push_back(std::to_string(days.gaps));
  return cells;
}

}  // namespace

CheckTable::CheckTable(TableFormat format, bool perYear)
    : m_perYear(perYear),
      m_table(format, ColumnNames(perYear), {"file", "station_id", "first_date", "last_date"}) {}

std::vector<std::string> CheckTable::ColumnNames(bool perYear) {
  std::vector<std::string> names{"file", "station_id"};
  if (perYear) names.push_back("year");
  for (const char* name :
       {"first_date", "last_date", "days_in_period", "days_q", "days_c", "days_l", "complete_q_pct",
        "complete_c_pct", "complete_l_pct", "longest_gap_days", "gaps"}) {
    names.push_back(name);
  }
  if (!perYear) names.push_back("warnings");
  return names;
}

std::string CheckTable::Add(const std::string& file, const StationCheck& check) {
  const std::string name = ToUtf8(file);
  const std::string id = ToUtf8(check.stationId);
  if (!m_perYear) {
    auto cells = Cells(name, id, check.period);
    cells.push_back(std::to_string(check.warningCount));
    return m_table.Add(cells);
  }
  std::string out;
  for (const YearCompleteness& year : check.years) {
    auto cells = Cells(name, id, year.days);
    cells.insert(cells.begin() + kTextColumns, std::to_string(year.year));
    out += m_table.Add(cells);
  }
  return out;
}

std::string CheckTable::Finish() {
  return m_table.Finish();
}

bool IsCheckTableText(std::string_view bytes) {
  return StartsWithHeader(bytes, CheckTable::ColumnNames(false)) ||
         StartsWithHeader(bytes, CheckTable::ColumnNames(true));
}

}  // namespace zark
