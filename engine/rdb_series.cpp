// SPDX-License-Identifier: GPL-3.0-or-later
// USGS RDB daily-value files read into station records, one per site.

#include "rdb_series.h"

#include "calendar.h"
#include "engine_failure.h"
#include "field_split.h"
#include "number_text.h"
#include "text_encoding.h"

#include <array>
#include <map>
#include <optional>

namespace zark {

namespace {

/// The parameter of a daily-mean value column `<ts>_<parameter>_00003`: 0 for Q, 1 for C,
/// 2 for L; -1 for any other column.
int ParameterOf(std::string_view name) {
  if (!name.ends_with("_00003")) return -1;
  name.remove_suffix(6);
  if (name.ends_with("_00060")) return 0;
  if (name.ends_with("_80154")) return 1;
  if (name.ends_with("_80155")) return 2;
  return -1;
}

}  // namespace

// Every leading comment line is skipped whole. A comment line with no newline inside the given
// bytes hides the column line, so the answer is no.
bool LooksLikeRdb(std::string_view start) {
  while (!start.empty() && start.front() == '#') {
    const std::size_t end = start.find('\n');
    if (end == std::string_view::npos) return false;
    start.remove_prefix(end + 1);
  }
  return start.starts_with("agency_cd\t");
}

std::vector<StationRecord> ParseRdbRecords(std::string_view bytes, const std::string& path) {
  std::vector<StationRecord> records;
  // std::less<> lets the string_view fields be looked up without building a std::string for each
  // line.
  std::map<std::string, std::size_t, std::less<>> recordOfSite;
  // A record takes its name when its site's first data line is read. Only a name line seen before
  // that counts; otherwise the site number is used as the name.
  std::map<std::string, std::string, std::less<>> nameOfSite;
  // The columns of the current block: site, date, and per parameter its value and code.
  int siteColumn = -1;
  int dateColumn = -1;
  std::array<int, 3> valueColumn{-1, -1, -1};
  std::array<int, 3> codeColumn{-1, -1, -1};
  // Set by each column line so that the next non-comment line, the widths line, is skipped instead
  // of being read as data.
  bool widthsNext = false;
  bool columnsGiven = false;
  long number = 0;
  std::vector<std::string_view> fields;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
    // Removes the carriage return of CRLF line ends, so the last field compares and parses as it
    // does in LF files.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Counts every line, blanks and comments included, so a failure names the line as the file
    // numbers it.
    ++number;
    if (line.empty()) continue;
    if (line.front() == '#') {
      // "#    USGS 02177000 CHATTOOGA RIVER NEAR CLAYTON, GA"
      std::string_view text = TrimBlanks(line.substr(1));
      if (text.starts_with("USGS ")) {
        text.remove_prefix(5);
        // The site number runs up to the first space and the rest, trimmed and converted to UTF-8,
        // is the name. A header with nothing after the number names no site.
        const std::size_t space = text.find(' ');
        if (space != std::string_view::npos) {
          nameOfSite[std::string(text.substr(0, space))] =
              ToUtf8(TrimBlanks(text.substr(space + 1)));
        }
      }
      continue;
    }
    SplitFields(line, '\t', false, fields);
    // Each column line starts a new block and the columns are found afresh. Blocks of successive
    // sites may therefore order their columns differently.
    if (fields[0] == "agency_cd") {
      siteColumn = dateColumn = -1;
      valueColumn = codeColumn = {-1, -1, -1};
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const int index = static_cast<int>(i);
        if (fields[i] == "site_no") siteColumn = index;
        if (fields[i] == "datetime") dateColumn = index;
        const int parameter = ParameterOf(fields[i]);
        // Only the first column of each parameter is taken; a later column with the same parameter
        // is ignored.
        if (parameter >= 0 && valueColumn[static_cast<std::size_t>(parameter)] < 0) {
          valueColumn[static_cast<std::size_t>(parameter)] = index;
          for (std::size_t j = 0; j < fields.size(); ++j) {
            // The qualifier column is the value column's name plus "_cd", e.g.
            // "1234_00060_00003_cd" for "1234_00060_00003".
            if (fields[j].size() == fields[i].size() + 3 && fields[j].starts_with(fields[i]) &&
                fields[j].ends_with("_cd")) {
              codeColumn[static_cast<std::size_t>(parameter)] = static_cast<int>(j);
            }
          }
        }
      }
      if (siteColumn < 0 || dateColumn < 0) {
        throw EngineFailure(path, number, "column line names no site_no or datetime column");
      }
      widthsNext = true;
      columnsGiven = true;
      continue;
    }
    if (widthsNext) {
      // The column widths and kinds, "5s 15s 20d ...".
      widthsNext = false;
      continue;
    }
    if (!columnsGiven) throw EngineFailure(path, number, "data line before the column line");
    // A column absent from the block (-1) or beyond the end of a short row reads as empty. A short
    // line therefore gives missing values, not an out-of-range index.
    const auto field = [&](int column) -> std::string_view {
      return column >= 0 && static_cast<std::size_t>(column) < fields.size()
                 ? fields[static_cast<std::size_t>(column)]
                 : std::string_view{};
    };
    const std::string_view site = field(siteColumn);
    const std::string_view date = field(dateColumn);
    // An empty date field fails here too, so every data line must carry a readable date.
    const std::optional<long> day = IsoDayOfText(date);
    if (!day) {
      throw EngineFailure(path, number,
                          "date \"" + std::string(date) + "\" is not a date YYYY-MM-DD");
    }
    // Records keep the order in which their sites first appear; recordOfSite maps each site to its
    // index in records.
    auto found = recordOfSite.find(site);
    if (found == recordOfSite.end()) {
      found = recordOfSite.emplace(std::string(site), records.size()).first;
      StationRecord record;
      record.header.stationId = std::string(site);
      const auto name = nameOfSite.find(site);
      record.header.name = name == nameOfSite.end() ? std::string(site) : name->second;
      records.push_back(std::move(record));
    }
    StationRecord& record = records[found->second];
    SeriesLine series;
    series.line = number;
    series.day = static_cast<std::int32_t>(*day);
    double* const values[3] = {&series.q, &series.c, &series.l};
    std::array<std::string_view, 3> codes;
    std::array<std::string, 3> inPlace;  // a text in place of a value, with its qualifier
    for (std::size_t p = 0; p < 3; ++p) {
      const std::string_view text = field(valueColumn[p]);
      codes[p] = field(codeColumn[p]);
      if (text.empty()) continue;
      // A text that reads as not-a-number is handled like any other text in place of a value.
      const auto value = WrittenUnit(text) == kNotANumber ? std::nullopt : NumberFromText(text);
      if (!value) {
        // A text in place of the value (Ice, Eqp, Ssn, ***, ...) is missing; it is its code.
        inPlace[p] =
            codes[p].empty() ? std::string(text) : std::string(text) + ":" + std::string(codes[p]);
        // inPlace owns the joined text so that codes can view it until CodesIndex copies it. For
        // example, "Ice" with code "A" becomes "Ice:A".
        codes[p] = inPlace[p];
        // Bit p stands for parameter p: 1 for Q, 2 for C, 4 for L.
        series.codeInPlace |= static_cast<std::uint8_t>(1u << p);
        continue;
      }
      // A negative value is not stored, only flagged, so the field keeps SeriesLine's default. For
      // example, 100 ft³/s of Q is stored as 2.8316846592 m³/s.
      if (*value >= 0) {
        *values[p] = *value * kRdbUnits[p];
      } else {
        series.negative |= static_cast<std::uint8_t>(1u << p);
      }
    }
    series.codes = record.CodesIndex(codes[0], codes[1], codes[2]);
    record.lines.push_back(series);
  }
  // A data line before any column line already threw at the check above. This catches a file of
  // only comments and blanks.
  if (!columnsGiven) throw EngineFailure(path, number, "no agency_cd column line");
  return records;
}

}  // namespace zark
