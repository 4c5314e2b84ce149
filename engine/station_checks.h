// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "completeness.h"
#include "record_formats.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zark {

/// What a warning is about; each is shown by its name (WarningKindName) after the message.
enum class WarningKind {
  NumberText,     ///< a Q, C, L or year text that the reader reads only in part, or not at all
  Negative,       ///< a Q, C or L below zero that is not the missing marker
  InvalidDate,    ///< no calendar date in year, month and day
  DateOrder,      ///< a date that repeats the previous one or comes before it
  DateGap,        ///< days missing between a date and the previous one
  StationNumber,  ///< a station number other than the header's identifier
  Load,           ///< a load that disagrees with discharge and concentration
  EmptyLine,      ///< an empty line with lines after it, which are not read
  Header,         ///< a position or drainage area that the header cannot hold
  ValueCode,      ///< a text code in place of a value (RDB: Ice, Eqp, ...), counted per code
  Qualifier,      ///< the share of provisional (P) and estimated (e) days (RDB qualifiers)
  Flag,           ///< the days flagged 99, "usage not recommended" (GRDC)
};
inline constexpr int kWarningKinds = 12;

/// The name of a kind, as shown in brackets: "number-text", "negative", "invalid-date",
/// "date-order", "date-gap", "station-number", "load", "empty-line", "header", "value-code",
/// "qualifier", "flag".
const char* WarningKindName(WarningKind kind);

/// After this many warnings of one kind in one file, one more line gives the count of the rest.
inline constexpr int kShownPerKind = 5;

/// The share of Q x C x 0.0864 by which a load may differ from it, beyond what the rounding of
/// the three written values allows.
inline constexpr double kLoadTolerance = 0.05;

/// One warning about a station file.
struct StationWarning {
  long line = 0;  ///< from 1
  WarningKind kind = WarningKind::NumberText;
  std::string message;
};

/// What the checks found in one station file.
struct StationCheck {
  std::string stationId;  ///< the header's identifier without surrounding blanks
  /// In line order. After kShownPerKind warnings of one kind, the rest are counted in one line
  /// at the first of them.
  std::vector<StationWarning> warnings;
  long warningCount = 0;  ///< all warnings, the counted ones included
  /// From the first to the last valid date of the data lines read. A day has a valid value
  /// when a line of that date holds one: a number read in full, zero or above.
  Completeness period;
  std::vector<YearCompleteness> years;  ///< each calendar year of the period, in order
};

/// Checks a station file's bytes: what the summary reads silently although it is probably
/// wrong, and how complete the days are. Looks at the lines that the summary reads (up to an
/// empty line). Throws EngineFailure, as the summary does, for a file that the summary refuses;
/// `decimalSeparator` is the one the summary would read the position with.
StationCheck CheckStationFile(std::string_view bytes, const std::string& path,
                              char decimalSeparator);

/// Checks a record read from a file of another format (`format`, not a station file): lines
/// without a calendar date, dates out of order or with gaps, values below zero, loads that
/// disagree with discharge and concentration (beyond the rounding of the values as the source
/// wrote them), codes in place of values, and the format's own marks: the shares of provisional
/// and estimated days of an RDB file, the days flagged 99 in a GRDC file. Completeness as for a
/// station file, a valid value being one the record holds.
StationCheck CheckRecord(const StationRecord& record, InputFormat format);

/// Checks a file's bytes in its format (RecogniseFormat): a station file as CheckStationFile
/// does, a file of another format per record as CheckRecord does. Throws EngineFailure for a
/// file that cannot be read (UnrecognisedFailure for one of no known format).
std::vector<StationCheck> CheckFileRecords(std::string_view bytes, const std::string& path,
                                           const RecordOptions& options);

/// CheckStationFile of the station file at `path`, read a piece of about `pieceBytes` at a time
/// (ReadStationDescriptionInPieces) instead of whole: a record of millions of lines is checked
/// in the room of its per-line dates and warnings.
StationCheck CheckStationFileInPieces(const std::filesystem::path& path, char decimalSeparator,
                                      std::size_t pieceBytes = std::size_t{1} << 20);

/// CheckFileRecords of the file at `path`: a station file checked in pieces, a file of another
/// format read whole.
std::vector<StationCheck> CheckFileInPieces(const std::filesystem::path& path,
                                            const RecordOptions& options);

/// "PATH:LINE: warning: message [kind]".
std::string FormatWarning(const std::string& path, const StationWarning& warning);

}  // namespace zark
