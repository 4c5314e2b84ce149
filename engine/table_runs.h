// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine_failure.h"
#include "record_formats.h"
#include "station_checks.h"
#include "station_stats.h"

#include <filesystem>
#include <optional>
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

/// The day-by-day series of every station in a file (one; one per site of an RDB file), and
/// the format it was read in. Throws EngineFailure for a file that cannot be read.
struct FileSeries {
  InputFormat format = InputFormat::kStation;
  std::vector<DailySeries> stations;
};
FileSeries ReadFileSeries(const std::filesystem::path& path, const RecordOptions& records);

/// The name of a format: "station", "csv", "rdb" or "grdc".
const char* InputFormatName(InputFormat format);

/// The statistics' options as a caller gives them (dates as ISO texts, empty for none) read
/// into `into`; gives the text of the first that does not read, else nothing.
std::optional<std::string> ReadStatsOptions(int yearStart, const std::string& start,
                                            const std::string& end, double minCompletePct,
                                            double bfiAlpha, StatsOptions& into);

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
