// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "completeness.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zark {

/// What a record tells of its station.
struct SeriesHeader {
  std::string name;               ///< without surrounding blanks
  std::string stationId;          ///< without surrounding blanks
  std::optional<double> areaKm2;  ///< unrounded; none when not given
  std::optional<double> latitude;
  std::optional<double> longitude;
};

/// The day of a line whose date fields name no calendar day.
inline constexpr std::int32_t kNoCalendarDay = std::numeric_limits<std::int32_t>::min();

/// A value that is missing or not valid.
inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

/// One data line: its date and its values as written, in double precision. A value is valid
/// when its text is a number written in full (an optional sign, digits with at most one point,
/// an optional exponent) and it is zero or above; any other value is kNoValue.
struct SeriesLine {
  long line = 0;                      ///< from 1
  std::int32_t day = kNoCalendarDay;  ///< day number (calendar.h)
  double q = kNoValue;                ///< discharge, cubic metres per second
  double c = kNoValue;                ///< concentration, milligrams per litre
  double l = kNoValue;                ///< load, tonnes per day
  std::uint32_t codes = 0;            ///< the source's codes of the line (StationRecord::codes)
  /// Values (DayValues bits) that are missing because the source wrote a text code in their
  /// place, kept in `codes`; and values left out because they are below zero and no missing
  /// marker. Filled by the readers of other formats; a station file's checks see its text.
  std::uint8_t codeInPlace = 0;
  std::uint8_t negative = 0;
};

/// The codes that a source gives Q, C and L of a line (qualifiers, or the text that stands in
/// place of a value); empty where it gives none.
using LineCodes = std::array<std::string, 3>;

/// A station's record as read: its header and its data lines, in the order of the source.
struct StationRecord {
  SeriesHeader header;
  std::vector<SeriesLine> lines;
  /// The distinct codes of the lines; entry 0, no code, is what a line without codes refers to.
  std::vector<LineCodes> codes{LineCodes{}};
  /// The index of `codes` that holds the codes of Q, C and L, added when new.
  std::uint32_t CodesIndex(std::string_view q, std::string_view c = {}, std::string_view l = {});
  /// The entries of `codes` by their three texts joined with NUL: found at once however many
  /// distinct codes a source has.
  std::unordered_map<std::string, std::uint32_t> codesByText;
};

/// A record day by day from its first to its last date: entry k belongs to day firstDay + k,
/// and a value that no line gives is kNoValue.
struct DailySeries {
  SeriesHeader header;
  long firstDay = 0;
  std::vector<double> q;
  std::vector<double> c;
  std::vector<double> l;
  /// Per day the index of `codes` (of the record) of its line; empty when no line has codes.
  std::vector<std::uint32_t> dayCodes;
  std::vector<LineCodes> codes{LineCodes{}};
  long linesWithoutDate = 0;  ///< lines left out: their date fields name no calendar day
  long repeatedDates = 0;     ///< lines left out: an earlier line has their date
  long days() const { return static_cast<long>(q.size()); }
};

/// The day number of the date that a line's year, month and day fields name: each a whole
/// number written in full ("7", "07", "7.0"), the year from 1 to 9999, together a day of the
/// Gregorian calendar. Empty for any other fields.
std::optional<long> CalendarDayOfFields(std::string_view year, std::string_view month,
                                        std::string_view day);

/// The day number of an ISO 8601 date text, YYYY-MM-DD, by the rule of CalendarDayOfFields.
std::optional<long> IsoDayOfText(std::string_view text);

/// Reads a station file's bytes into its record. It reads and fails as ParseStationFile does
/// (`decimalSeparator` reads the position), and throws EngineFailure as it does.
StationRecord ParseStationRecord(std::string_view bytes, const std::string& path,
                                 char decimalSeparator);

/// The same of the station file at `path`, read a piece at a time (ReadStationFileInPieces).
StationRecord ReadStationRecordInPieces(const std::filesystem::path& path, char decimalSeparator);

/// The daily series of the dated lines of `record` from `from` to `to` (day numbers, both
/// included, when given): the lines put in date order, a date named by several lines taken
/// from the first of them. Empty when no line is kept.
DailySeries MakeDailySeries(const StationRecord& record, std::optional<long> from = std::nullopt,
                            std::optional<long> to = std::nullopt);

}  // namespace zark
