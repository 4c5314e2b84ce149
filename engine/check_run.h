// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calculation_run.h"
#include "check_table.h"
#include "station_checks.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zark {

struct CheckOptions {
  /// How the files are read: their format, and the decimal separator that the summary reads
  /// latitude and longitude with.
  RecordOptions records;
  /// Station files read and checked at once. The table and the reports are the same for any.
  unsigned jobs = 1;
  TableFormat format = TableFormat::Text;
  /// One row per station and calendar year instead of one per station.
  bool perYear = false;
};

/// How a check run tells what it finds: on the calling thread, in input order, the warnings
/// of each file in line order.
class CheckReport {
public:
  virtual ~CheckReport() = default;
  virtual void Warning(const std::string& path, const StationWarning& warning) = 0;
  /// A station file that the summary refuses, or a result file that cannot be written.
  virtual void Error(const EngineFailure& failure) = 0;
  /// An input found in a directory that the tools wrote, with what it is (own_files.h).
  virtual void LeftOut(const SummaryInput& /*input*/, std::string_view /*kind*/) {}
};

struct CheckRunCounts {
  long errors = 0;    ///< files the summary refuses, and a failing result file
  long warnings = 0;  ///< every warning, those only counted included
};

/// Checks the files (station files, and the other formats that RecordOptions reads; one row
/// per record) and writes the completeness table of those that can be read to `resultPath`
/// (standard output when empty), in input order. Every file is checked even after one fails. A
/// result path that leads to one of the inputs (other than a summary file or a table found in a
/// directory, which is replaced) fails before anything is read.
CheckRunCounts WriteCheckTable(const std::optional<std::filesystem::path>& resultPath,
                               const std::vector<SummaryInput>& inputs, const CheckOptions& options,
                               CheckReport& report);

/// "PATH:LINE: error: reason", or "PATH: error: reason" when no single line is at fault.
std::string FormatError(const EngineFailure& failure);

}  // namespace zark
