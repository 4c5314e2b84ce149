// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "csv_series.h"
#include "daily_series.h"

#include <string>
#include <string_view>
#include <vector>

namespace zark {

/// The formats that daily records are read from.
enum class InputFormat {
  kAuto,     ///< recognised from the first bytes
  kStation,  ///< the database's station files
  kCsv,      ///< delimited daily tables
  kRdb,      ///< USGS RDB daily values
  kGrdc,     ///< GRDC daily files
};

struct RecordOptions {
  /// The decimal separator of a station file's position.
  char decimalSeparator = '.';
  InputFormat format = InputFormat::kAuto;
  CsvOptions csv;
};

/// The format of a file from its first bytes: GRDC, RDB or a delimited table where their
/// headers say so, else a station file.
InputFormat RecogniseFormat(std::string_view start, const RecordOptions& options);

/// Reads the records of a file's bytes in its format (the options' one, or the one its bytes
/// show): one, or one per site of an RDB file. Throws EngineFailure naming the path, the line
/// and the reason when the file cannot be read.
std::vector<StationRecord> ParseRecords(std::string_view bytes, const std::string& path,
                                        const RecordOptions& options);

}  // namespace zark
