// SPDX-License-Identifier: GPL-3.0-or-later
// Daily records from any of the formats the tools read, recognised by their first bytes.

#include "record_formats.h"

#include "grdc_series.h"
#include "rdb_series.h"

namespace zark {

InputFormat RecogniseFormat(std::string_view start, const RecordOptions& options) {
  if (options.format != InputFormat::kAuto) return options.format;
  start = start.substr(0, kRecognitionBytes);
  if (LooksLikeGrdc(start)) return InputFormat::kGrdc;
  if (LooksLikeRdb(start)) return InputFormat::kRdb;
  if (LooksLikeCsv(start, options.csv)) return InputFormat::kCsv;
  return InputFormat::kStation;
}

bool LooksLikeStationFile(std::string_view start) {
  start = start.substr(0, kRecognitionBytes);
  for (int header = 0; header < 9; ++header) {
    const std::size_t end = start.find('\n');
    if (end == std::string_view::npos) return false;
    start.remove_prefix(end + 1);
  }
  std::string_view line = start.substr(0, start.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  int fields = 0;
  while (!line.empty()) {
    const std::size_t space = line.find(' ');
    if (space == 0) return false;  // fields are separated by single spaces
    ++fields;
    line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
  }
  return fields >= 8;
}

EngineFailure UnrecognisedFailure(const EngineFailure& stationFailure, std::string_view start,
                                  const RecordOptions& options) {
  if (options.format != InputFormat::kAuto || LooksLikeStationFile(start)) return stationFailure;
  return EngineFailure(stationFailure.path(), 0, "no station file, CSV, RDB or GRDC header");
}

std::vector<StationRecord> ParseRecords(std::string_view bytes, const std::string& path,
                                        const RecordOptions& options) {
  std::vector<StationRecord> records;
  switch (RecogniseFormat(bytes, options)) {
    case InputFormat::kAuto:
    case InputFormat::kStation:
      try {
        records.push_back(ParseStationRecord(bytes, path, options.decimalSeparator));
      } catch (const EngineFailure& failure) {
        throw UnrecognisedFailure(failure, bytes, options);
      }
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
