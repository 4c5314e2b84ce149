// SPDX-License-Identifier: GPL-3.0-or-later
// The files the zark tools write, as found among station files.

#include "own_files.h"

#include "check_table.h"
#include "export_run.h"
#include "stats_run.h"
#include "summary_formats.h"

namespace zark {

namespace {

/// Whether `bytes` begin with `line` as a line of its own (ended by CR LF, LF or the end).
bool StartsWithLine(std::string_view bytes, std::string_view line) {
  if (!bytes.starts_with(line)) return false;
  const std::string_view end = bytes.substr(line.size());
  return end.empty() || end.starts_with("\r\n") || end.starts_with('\n');
}

bool IsSummary(std::string_view start) {
  static const std::string csvHeader = [] {
    std::string header = MakeSummaryWriter(SummaryFormat::kCsv, '.')->Start();
    header.pop_back();  // its line end
    return header;
  }();
  // Written by earlier versions, whose identifier column was called "id".
  static const std::string earlierCsvHeader =
      "name,id," + csvHeader.substr(csvHeader.find(",station_id,") + 12);
  static const std::string geoJsonStart = MakeSummaryWriter(SummaryFormat::kGeoJson, '.')->Start();
  return StartsWithLine(start, SummaryHeaderLine) || StartsWithLine(start, csvHeader) ||
         StartsWithLine(start, earlierCsvHeader) || start.starts_with(geoJsonStart);
}

bool IsPicture(std::string_view start) {
  return start.starts_with("\x89PNG\r\n\x1a\n") ||
         (start.starts_with("<?xml") && start.find("<svg") != std::string_view::npos);
}

}  // namespace

std::optional<std::string_view> OwnFileKind(std::string_view start) {
  if (IsSummary(start)) return "a summary file";
  if (IsCheckTableText(start)) return "a completeness table";
  if (IsStatsTableText(start)) return "a statistics table";
  if (StartsWithHeader(start, ExportColumnNames())) return "a daily table";
  if (IsPicture(start)) return "a picture";
  return std::nullopt;
}

}  // namespace zark
