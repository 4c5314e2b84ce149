// SPDX-License-Identifier: GPL-3.0-or-later
// Daily records from any of the formats the tools read, recognised by their first bytes.

#include "record_formats.h"

#include "grdc_series.h"
#include "number_text.h"
#include "rdb_series.h"
#include "system/regional_settings.h"

#include <algorithm>
#include <initializer_list>

namespace zark {

InputFormat RecogniseFormat(std::string_view start, const RecordOptions& options) {
  // A format given in the options skips recognition entirely.
  if (options.format != InputFormat::kAuto) return options.format;
  // Only the first kRecognitionBytes are looked at, so a format's header must lie within them.
  start = start.substr(0, kRecognitionBytes);
  // The GRDC and RDB headers are tested before the CSV test, which depends on the CSV options; a
  // file matching none falls to the station reader.
  if (LooksLikeGrdc(start)) return InputFormat::kGrdc;
  if (LooksLikeRdb(start)) return InputFormat::kRdb;
  if (LooksLikeCsv(start, options.csv)) return InputFormat::kCsv;
  return InputFormat::kStation;
}

bool LooksLikeStationFile(std::string_view start) {
  start = start.substr(0, kRecognitionBytes);
  // Skips nine header lines, so the tenth line is the first data line. Fewer than nine newlines in
  // the start gives false.
  for (int header = 0; header < 9; ++header) {
    const std::size_t end = start.find('\n');
    if (end == std::string_view::npos) return false;
    start.remove_prefix(end + 1);
  }
  std::string_view line = start.substr(0, start.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  const auto numeric = [](std::string_view field) {
    // The field is never empty here, because the line is not empty and a space at its front has
    // already returned false.
    const char first = field.front();
    return (first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.';
  };
  int fields = 0;
  while (!line.empty()) {
    const std::size_t space = line.find(' ');
    // A leading space or two adjacent spaces would make an empty field, which the station shape
    // does not have.
    if (space == 0) return false;  // fields are separated by single spaces
    ++fields;
    // The year and the discharge begin as numbers do: words of prose do not.
    if ((fields == 2 || fields == 5) && !numeric(line)) return false;
    line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
  }
  // For example, "ABC 1990 1 1 12.5 0 0 0" passes: it has eight fields, and the second and fifth
  // begin with digits.
  return fields >= 8;
}

EngineFailure UnrecognisedFailure(const EngineFailure& stationFailure, std::string_view start,
                                  const RecordOptions& options) {
  // When the format was given, or the file has the station shape, the station reader's own failure
  // with its line is kept.
  if (options.format != InputFormat::kAuto || LooksLikeStationFile(start)) return stationFailure;
  return EngineFailure(stationFailure.path(), 0, "no station file, CSV, RDB or GRDC header");
}

std::vector<StationRecord> ParseRecords(std::string_view bytes, const std::string& path,
                                        const RecordOptions& options) {
  std::vector<StationRecord> records;
  switch (RecogniseFormat(bytes, options)) {
    case InputFormat::kAuto:
    case InputFormat::kStation:
      // Only the station reader's failure is rewritten, because that reader is the fallback for
      // unrecognised files; the other readers' failures pass through unchanged.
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

std::optional<std::string> ReadInputOptions(const InputOptionTexts& texts,
                                            const std::string& decimalSeparator,
                                            RecordOptions& into) {
  // The separator and format checks run before `into` is written. A failing --columns or --missing
  // item returns after part of `into` has been set.
  if (!decimalSeparator.empty() && decimalSeparator != "." && decimalSeparator != ",") {
    return "--decimal-separator: \"" + decimalSeparator + "\" is not . or ,";
  }
  const auto one = [](const std::string& text, std::initializer_list<const char*> names) {
    return std::find(names.begin(), names.end(), text) != names.end();
  };
  if (!one(texts.format, {"auto", "station", "csv", "rdb", "grdc"})) {
    return "--input-format: \"" + texts.format + "\" is not auto, station, csv, rdb or grdc";
  }
  if (!one(texts.dateFormat, {"YYYY-MM-DD", "DD.MM.YYYY", "DD-MM-YYYY", "MM/DD/YYYY"})) {
    return "--date-format: \"" + texts.dateFormat +
           "\" is not YYYY-MM-DD, DD.MM.YYYY, DD-MM-YYYY or MM/DD/YYYY";
  }
  // A station file falls back to the regional separator when none is given, while a table uses ','
  // only when "," is given explicitly.
  into.decimalSeparator =
      decimalSeparator.empty() ? RegionalDecimalSeparator() : decimalSeparator[0];
  into.csv.decimalSeparator = decimalSeparator == "," ? ',' : '.';
  into.format = texts.format == "station" ? InputFormat::kStation
                : texts.format == "csv"   ? InputFormat::kCsv
                : texts.format == "rdb"   ? InputFormat::kRdb
                : texts.format == "grdc"  ? InputFormat::kGrdc
                                          : InputFormat::kAuto;
  CsvOptions& csv = into.csv;
  csv.dates = texts.dateFormat == "DD.MM.YYYY"   ? DateOrder::kDayDot
              : texts.dateFormat == "DD-MM-YYYY" ? DateOrder::kDayDash
              : texts.dateFormat == "MM/DD/YYYY" ? DateOrder::kMonthSlash
                                                 : DateOrder::kIso;
  csv.stationId = texts.stationId;
  csv.stationName = texts.stationName;
  // Splits on commas and keeps empty items. "" gives none, "a,,b" gives "a", "" and "b", and "a,"
  // gives "a" and "".
  const auto items = [](const std::string& list) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (from <= list.size() && !list.empty()) {
      const std::size_t comma = std::min(list.find(',', from), list.size());
      parts.push_back(list.substr(from, comma - from));
      from = comma + 1;
    }
    return parts;
  };
  for (const std::string& item : items(texts.columns)) {
    const std::size_t equals = item.find('=');
    const std::string key = item.substr(0, equals);
    // An item with no '=' or nothing after it has an empty name and is rejected below.
    const std::string name = equals == std::string::npos ? "" : item.substr(equals + 1);
    std::string* const target = key == "date" ? &csv.dateColumn
                                : key == "q"  ? &csv.qColumn
                                : key == "c"  ? &csv.cColumn
                                : key == "l"  ? &csv.lColumn
                                              : nullptr;
    if (!target || name.empty()) {
      return "--columns: \"" + item + "\" is not KEY=NAME with KEY one of date, q, c, l";
    }
    *target = name;
  }
  for (const std::string& item : items(texts.missing)) {
    // An empty item, as a trailing comma gives, is rejected as not a number; so is a text that
    // reads as not-a-number.
    const auto value = item.empty() ? std::nullopt : NumberFromText(item);
    if (!value || WrittenUnit(item) == kNotANumber) {
      return "--missing: \"" + item + "\" is not a number";
    }
    csv.missing.push_back(*value);
  }
  return std::nullopt;
}

}  // namespace zark
