// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calculation_run.h"
#include "check_run.h"
#include "record_run.h"
#include "row_table.h"
#include "station_stats.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zark {

/// The table of a statistics run: one row per station file, or one per station file and year.
class StatsTable {
public:
  StatsTable(TableFormat format, bool perYear);

  /// Adds the row (or the rows by year) of one station file, named `file`. Gives what can be
  /// written already (table.h).
  std::string Add(const std::string& file, const StationStats& stats);
  std::string Finish() { return m_table.Finish(); }

  static std::vector<std::string> ColumnNames(bool perYear);
  /// The cells of a station's row, one per column of ColumnNames(false).
  static std::vector<std::string> StationCells(const std::string& file, const StationStats& stats);

private:
  bool m_perYear;
  RowTable m_table;
};

/// Whether a file's bytes begin with the header line of a statistics table, either kind.
bool IsStatsTableText(std::string_view bytes);

struct StatsRunOptions : RecordRunOptions {
  TableFormat format = TableFormat::Text;
  bool perYear = false;
  StatsOptions stats;
};

/// Computes the statistics of the files (each of its records: an RDB file may hold several
/// sites) and writes their table to `resultPath`
/// (standard output when empty), in input order; a failing file is reported (as keepGoing
/// says). A result path that leads to one of the inputs fails before
/// anything is read.
RecordRunCounts WriteStatsTable(const std::optional<std::filesystem::path>& resultPath,
                                const std::vector<SummaryInput>& inputs,
                                const StatsRunOptions& options, CheckReport& report);

}  // namespace zark
