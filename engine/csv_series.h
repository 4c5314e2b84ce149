// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daily_series.h"

#include <string>
#include <string_view>
#include <vector>

namespace zark {

/// How dates are written in a delimited file.
enum class DateOrder {
  kIso,        ///< YYYY-MM-DD
  kDayDot,     ///< DD.MM.YYYY
  kDayDash,    ///< DD-MM-YYYY
  kMonthSlash  ///< MM/DD/YYYY
};

struct CsvOptions {
  DateOrder dates = DateOrder::kIso;
  /// The decimal separator of the values; "," only counts where the delimiter is ";" or a tab.
  char decimalSeparator = '.';
  /// Column names for date, q, c and l in place of the usual ones (matched in any case); an
  /// empty name keeps the usual ones.
  std::string dateColumn, qColumn, cColumn, lColumn;
  /// Values that mark a missing day besides an empty field, "NA" and "NaN", compared by value.
  std::vector<double> missing;
  std::string stationId;    ///< else the file's name without its extension
  std::string stationName;  ///< else the same
};

/// Whether the first bytes of a file look like a delimited daily table: after optional `#`
/// comment lines, a header line with a delimiter and a column that names the date.
bool LooksLikeCsv(std::string_view start, const CsvOptions& options);

/// Reads a delimited daily table: optional `#` comment lines, a header line whose delimiter
/// (",", ";" or a tab, whichever it holds most of) splits every line, and a line per day.
/// Columns are found by name, in any case: `date`; `q`, `discharge` or `flow` (m³/s); `c`,
/// `concentration` or `ssc` (mg/L); `l` or `load` (t/d); fields may be quoted as in RFC 4180.
/// A value is missing when its field is empty, NA, NaN or one of the missing codes, and is
/// no valid value when below zero. Throws EngineFailure naming the line of a date or value that
/// cannot be read, or of a line with too few fields. `path` names the file; its name gives the
/// station's identifier and name unless the options give them.
StationRecord ParseCsvRecord(std::string_view bytes, const std::string& path,
                             const CsvOptions& options);

}  // namespace zark
