// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine_failure.h"
#include "record_formats.h"
#include "station_checks.h"
#include "station_stats.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zark {

/// A table made in memory for a program that calls the engine (the Python and R packages):
/// its CSV text as the tools write it, the files that failed, and the warnings of the checks.
struct TableRun {
  std::string csv;
  std::vector<EngineFailure> failures;                           ///< in input order
  std::vector<std::pair<std::string, StationWarning>> warnings;  ///< file and warning
};

/// The runs of the tools over paths (files, or directories for their files, the tools' own
/// outputs left out), files read on up to `jobs` threads, the result the same for any number.
/// A failing file ends a run unless `keepGoing`; the checks go through every file.
TableRun SummaryTable(const std::vector<std::string>& paths, unsigned jobs, bool keepGoing,
                      char decimalSeparator);
TableRun CheckTableOf(const std::vector<std::string>& paths, bool perYear, unsigned jobs,
                      const RecordOptions& records);
TableRun StatsTableOf(const std::vector<std::string>& paths, bool perYear,
                      const StatsOptions& stats, unsigned jobs, bool keepGoing,
                      const RecordOptions& records);

/// One column of a table: whole numbers where every cell is one, doubles (NaN for an empty
/// cell) where every cell is a number or empty, else texts (an empty cell has `present` false).
/// The file, identifier and name are always texts.
struct TableColumn {
  enum class Kind { kWhole, kNumber, kText };
  std::string name;
  Kind kind = Kind::kText;
  std::vector<double> numbers;  ///< kWhole and kNumber
  std::vector<std::string> texts;
  std::vector<bool> present;  ///< kText: whether the cell has a text
};

/// The columns of a table's CSV text (RFC 4180, with the header line first).
std::vector<TableColumn> ColumnsOfCsv(std::string_view csv);

}  // namespace zark
