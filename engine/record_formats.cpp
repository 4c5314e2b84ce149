// SPDX-License-Identifier: GPL-3.0-or-later
// Daily records from any of the formats the tools read, recognised by their first bytes.

#include "record_formats.h"

#include "grdc_series.h"
#include "rdb_series.h"

namespace zark {

namespace {

/// How many first bytes the recognition looks at.
constexpr std::size_t kRecognitionBytes = 16384;

}  // namespace

InputFormat RecogniseFormat(std::string_view start, const RecordOptions& options) {
  if (options.format != InputFormat::kAuto) return options.format;
  start = start.substr(0, kRecognitionBytes);
  if (LooksLikeGrdc(start)) return InputFormat::kGrdc;
  if (LooksLikeRdb(start)) return InputFormat::kRdb;
  if (LooksLikeCsv(start, options.csv)) return InputFormat::kCsv;
  return InputFormat::kStation;
}

std::vector<StationRecord> ParseRecords(std::string_view bytes, const std::string& path,
                                        const RecordOptions& options) {
  std::vector<StationRecord> records;
  switch (RecogniseFormat(bytes, options)) {
    case InputFormat::kAuto:
    case InputFormat::kStation:
      records.push_back(ParseStationRecord(bytes, path, options.decimalSeparator));
      break;
    case InputFormat::kCsv:
      records.push_back(ParseCsvRecord(bytes, path, options.csv));
      break;
    case InputFormat::kRdb:
      records = ParseRdbRecords(bytes, path);
      break;
    case InputFormat::kGrdc:
      records.push_back(ParseGrdcRecord(bytes, path));
      break;
  }
  return records;
}

}  // namespace zark
