// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "research_statistics.h"
#include "series_statistics.h"
#include "station_file.h"
#include "summary_columns.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zark {

/// The first line of every `;` summary file: the 59 column names (SummaryColumns()).
extern const std::string SummaryHeaderLine;

/// One row of the `;` summary file (without its line end): the 59 fields joined by ";".
std::string FormatSummaryRow(const StationDescription& station, const SeriesSummary& summary,
                             const std::string& fileName, char decimalSeparator);

/// The summary's formats: the `;` summary file, CSV and GeoJSON.
enum class SummaryFormat { kSed, kCsv, kGeoJson };

/// The 59 column names of the CSV and GeoJSON summaries, in the `;` file's order
/// (SummaryColumns()).
const std::vector<std::string>& SummaryColumnNames();

/// One value of a CSV or GeoJSON row.
struct SummaryCell {
  enum class Kind { kMissing, kText, kNumber };
  Kind kind = Kind::kMissing;
  std::string text;  ///< UTF-8 text, or the shortest number text that reads back to the value
};

/// The 59 values of one station for analysis, in the column order: the statistics of the
/// values as written, in double precision; missing where a value is missing or cannot be formed.
std::vector<SummaryCell> SummaryCells(const StationDescription& station,
                                      const ExactSummary& summary, const std::string& fileName);

/// Writes one format. A result is Start(), the rows with Between() between two of them, and
/// End(); each of these texts is whole, so a result cut after any row can be ended validly.
class SummaryWriter {
public:
  virtual ~SummaryWriter() = default;
  virtual std::string Start() const = 0;
  /// Whether rows are formed from the statistics of the values as written (the formats for
  /// analysis) rather than from those of the summary file, in its single precision.
  virtual bool TakesValuesAsWritten() const = 0;
  /// One station's row with its line end, from the statistics the writer takes (the other
  /// overload is not called). Depends on its arguments alone, so rows can be formed on several
  /// threads at once.
  virtual std::string Row(const StationDescription& station, const SeriesSummary& summary,
                          const std::string& fileName) const;
  virtual std::string Row(const StationDescription& station, const ExactSummary& summary,
                          const std::string& fileName) const;
  virtual std::string_view Between() const { return {}; }
  virtual std::string_view End() const { return {}; }
};

/// `decimalSeparator` is the one of the `;` format; CSV and GeoJSON always write ".".
std::unique_ptr<SummaryWriter> MakeSummaryWriter(SummaryFormat format, char decimalSeparator);

}  // namespace zark
