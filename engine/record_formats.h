// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "csv_series.h"
#include "daily_series.h"
#include "engine_failure.h"

#include <optional>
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

/// The input options as a user gives them (the tools' --input-format, --columns,
/// --date-format, --missing, --station-id and --station-name).
struct InputOptionTexts {
  std::string format = "auto";  ///< auto, station, csv, rdb or grdc
  std::string columns;          ///< "date=Datum,q=Abfluss": keys date, q, c, l
  std::string dateFormat = "YYYY-MM-DD";
  std::string missing;  ///< "-999,-1"
  std::string stationId;
  std::string stationName;
};

/// Reads the input options, and the decimal separator as given ("." or ","; empty for the
/// regional settings' one), into `into`; gives the text of the first option that does not
/// read, else nothing. A delimited table's values are read with a decimal comma only when ","
/// is given.
std::optional<std::string> ReadInputOptions(const InputOptionTexts& texts,
                                            const std::string& decimalSeparator,
                                            RecordOptions& into);

/// How many first bytes of a file its format is recognised by.
inline constexpr std::size_t kRecognitionBytes = 16384;

/// The format of a file from its first bytes: GRDC, RDB or a delimited table where their
/// headers say so, else a station file.
InputFormat RecogniseFormat(std::string_view start, const RecordOptions& options);

/// Whether a file's first bytes have a station file's shape: a tenth line (its first data line)
/// of eight or more fields separated by spaces, the second and fifth (year and discharge)
/// beginning as numbers do. A file of no other format that fails the
/// station reader without it is of no known format.
bool LooksLikeStationFile(std::string_view start);

/// The failure of a file that failed the station reader (`stationFailure`) after no other
/// format was recognised in its first bytes (`start`): as it is for a file of a station file's
/// shape or a format that was given, else "no station file, CSV, RDB or GRDC header".
EngineFailure UnrecognisedFailure(const EngineFailure& stationFailure, std::string_view start,
                                  const RecordOptions& options);

/// Reads the records of a file's bytes in its format (the options' one, or the one its bytes
/// show): one, or one per site of an RDB file. Throws EngineFailure naming the path, the line
/// and the reason when the file cannot be read (UnrecognisedFailure for a file of no known
/// format).
std::vector<StationRecord> ParseRecords(std::string_view bytes, const std::string& path,
                                        const RecordOptions& options);

}  // namespace zark
