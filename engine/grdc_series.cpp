// SPDX-License-Identifier: GPL-3.0-or-later
// GRDC daily discharge files read into a station's record.

#include "grdc_series.h"

#include "calendar.h"
#include "engine_failure.h"
#include "field_split.h"
#include "number_text.h"
#include "text_encoding.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace zark {

namespace {

// A value read as exactly -999 counts as missing rather than as a discharge.
constexpr double kGrdcMissing = -999;

std::string_view Trimmed(std::string_view text) {
  return TrimBlanks(text);
}

// WrittenUnit first rejects any text that is not a number written in full: an optional sign,
// digits with at most one point, and an optional exponent. NumberFromText would otherwise read
// just the leading number of a text like "12abc". An out-of-range number still comes back empty.
std::optional<double> Number(std::string_view text) {
  if (WrittenUnit(text) == kNotANumber) return std::nullopt;
  return NumberFromText(text);
}

}  // namespace

bool LooksLikeGrdc(std::string_view start) {
  // The first byte must be '#', and "GRDC-No." may appear anywhere in the given start bytes.
  return !start.empty() && start.front() == '#' && start.find("GRDC-No.") != std::string_view::npos;
}

StationRecord ParseGrdcRecord(std::string_view bytes, const std::string& path) {
  StationRecord record;
  std::string station;
  std::string river;
  long number = 0;
  bool inData = false;
  int valueColumn = -1;
  int originalColumn = -1;
  int calculatedColumn = -1;
  int flagColumn = -1;
  std::vector<std::string_view> fields;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // The last line may lack a trailing '\n'; the loop ends once nothing is left after it.
    bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
    // Dropping a trailing '\r' lets files with CRLF line ends parse the same as LF ones.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Lines are counted from 1, blank ones included, so each error names the file's own line.
    ++number;
    if (!inData) {
      if (line.empty()) continue;
      if (line.front() != '#') {
        throw EngineFailure(path, number, "line before \"# DATA\" is no \"#\" header line");
      }
      const std::string_view text = Trimmed(line.substr(1));
      if (text == "DATA") {
        inData = true;
        continue;
      }
      const std::size_t colon = text.find(':');
      // Header lines without a colon, other than "# DATA", are ignored.
      if (colon == std::string_view::npos) continue;
      const std::string_view key = Trimmed(text.substr(0, colon));
      const std::string value = ToUtf8(Trimmed(text.substr(colon + 1)));
      if (key == "GRDC-No.") record.header.stationId = value;
      if (key == "Station") station = value;
      if (key == "River") river = value;
      // starts_with lets a key with anything after "Latitude", such as a unit, still match.
      if (key.starts_with("Latitude")) record.header.latitude = Number(value);
      if (key.starts_with("Longitude")) record.header.longitude = Number(value);
      if (key.starts_with("Catchment area")) {
        const auto area = Number(value);
        // A zero or negative area leaves areaKm2 as it was.
        if (area && *area > 0) record.header.areaKm2 = area;
      }
      continue;
    }
    if (Trimmed(line).empty()) continue;
    SplitFields(line, ';', true, fields);
    // The first non-blank line after "# DATA" is taken as the column line; every later one is a
    // data line.
    if (valueColumn < 0 && originalColumn < 0) {
      // The column line: YYYY-MM-DD;hh:mm; Value, or ...; Original; Calculated; Flag.
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const int index = static_cast<int>(i);
        if (fields[i] == "Value") valueColumn = index;
        if (fields[i] == "Original") originalColumn = index;
        if (fields[i] == "Calculated") calculatedColumn = index;
        if (fields[i] == "Flag") flagColumn = index;
      }
      if (valueColumn < 0 && originalColumn < 0) {
        throw EngineFailure(path, number, "column line names no Value or Original column");
      }
      continue;
    }
    // Columns not found stay -1 and so never raise the count. With Original at 2, Calculated at 3
    // and Flag at 4, each data line needs 5 fields.
    const int needed = std::max({valueColumn, originalColumn, calculatedColumn, flagColumn}) + 1;
    if (static_cast<int>(fields.size()) < needed) {
      throw EngineFailure(path, number, "line has fewer fields than its column line");
    }
    // The date is always taken from the first field.
    const std::string_view date = fields[0];
    const std::optional<long> day = IsoDayOfText(date);
    if (!day) {
      throw EngineFailure(path, number,
                          "date \"" + std::string(date) + "\" is not a date YYYY-MM-DD");
    }
    const auto value = [&](int column) -> std::optional<double> {
      if (column < 0) return std::nullopt;
      const std::string_view text = fields[static_cast<std::size_t>(column)];
      const auto read = Number(text);
      if (!read) {
        throw EngineFailure(path, number, "value \"" + std::string(text) + "\" is not a number");
      }
      if (*read == kGrdcMissing) return std::nullopt;
      return read;
    };
    SeriesLine series;
    series.line = number;
    series.day = static_cast<std::int32_t>(*day);
    // Value is preferred, else Calculated. Original is read only when that gives nothing, because
    // it was -999 or the column is absent.
    std::optional<double> q = valueColumn >= 0 ? value(valueColumn) : value(calculatedColumn);
    if (!q && originalColumn >= 0) q = value(originalColumn);
    if (q && *q >= 0) series.q = *q;
    // A negative discharge is not stored as q; it only sets the negative marker.
    if (q && *q < 0) series.negative = kValidQ;
    if (flagColumn >= 0) {
      const std::string_view flag = fields[static_cast<std::size_t>(flagColumn)];
      series.codes = record.CodesIndex(flag);
    }
    record.lines.push_back(series);
  }
  // A file without "# DATA" fails at its last line.
  if (!inData) throw EngineFailure(path, number, "no \"# DATA\" line");
  // Both names give "Station, River"; otherwise whichever one is present is used.
  record.header.name = station.empty() ? river : river.empty() ? station : station + ", " + river;
  return record;
}

}  // namespace zark
