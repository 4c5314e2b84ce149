// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "record_run.h"

#include <optional>
#include <string>
#include <vector>

namespace zark {

/// The columns of the daily table: file, station_id, date, q_m3s, c_mg_l, l_t_d, q_code,
/// c_code, l_code.
std::vector<std::string> ExportColumnNames();

/// The rows of a record's days from `from` to `to` (day numbers, when given), one per day from
/// the first to the last kept date, CSV with CR LF line ends; a missing value is an empty cell.
std::string ExportRows(const std::string& file, const StationRecord& record,
                       std::optional<long> from, std::optional<long> to);

struct ExportRunOptions : RecordRunOptions {
  std::optional<long> from;
  std::optional<long> to;
};

/// Writes the daily table of the files to `resultPath` (standard output when empty).
RecordRunCounts WriteDailyTable(const std::optional<std::filesystem::path>& resultPath,
                                const std::vector<SummaryInput>& inputs,
                                const ExportRunOptions& options, CheckReport& report);

}  // namespace zark
