// SPDX-License-Identifier: GPL-3.0-or-later
// Delimited daily tables (CSV and its kin) read into a station's record.

#include "csv_series.h"

#include "calendar.h"
#include "engine_failure.h"
#include "number_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <deque>
#include <filesystem>
#include <optional>

namespace zark {

namespace {

/// Lines of a text, each without its line end (LF or CR LF), numbered from 1.
class Lines {
public:
  explicit Lines(std::string_view text) : m_rest(text) {}
  // Hands out the next line as a view into the text and counts it. A line end at the very end of
  // the text gives no empty last line, and an empty text gives no line at all.
  bool Next(std::string_view& line) {
    if (m_done) return false;
    const std::size_t end = m_rest.find('\n');
    line = m_rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (end == std::string_view::npos) {
      m_done = true;
      m_rest = {};
    } else {
      m_rest.remove_prefix(end + 1);
    }
    ++m_number;
    if (m_done && line.empty()) return false;
    return true;
  }
  long number() const { return m_number; }

private:
  std::string_view m_rest;
  long m_number = 0;
  bool m_done = false;
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower;
}

// Trims only spaces and tabs; other white space stays in the field.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

/// Splits lines into fields at a delimiter, without copying a field that is not quoted; a
/// field in double quotes is taken whole, its doubled quotes as one. Fields lose surrounding
/// blanks. The views stay valid until the next line.
class FieldSplitter {
public:
  // Each field is a view either into `line` or into a string in m_quoted. Clearing m_quoted at the
  // start ends the views of the line before. An empty line gives one empty field. For example, `"a
  // ""b""" , x` split at ',' gives `a "b"` and `x`.
  const std::vector<std::string_view>& Split(std::string_view line, char delimiter) {
    m_fields.clear();
    m_quoted.clear();
    // When tab is the delimiter it cannot also count as a blank. Otherwise the skipping would run
    // over empty tab-separated fields.
    const auto blank = [&](char ch) { return ch == ' ' || (ch == '\t' && delimiter != '\t'); };
    std::size_t at = 0;
    for (;;) {
      std::size_t start = at;
      while (start < line.size() && blank(line[start])) ++start;
      std::size_t next;
      if (start < line.size() && line[start] == '"') {
        std::string& text = m_quoted.emplace_back();
        // Takes the text up to the closing quote. Anything between that quote and the next
        // delimiter is dropped. A field with no closing quote runs to the end of the line.
        std::size_t i = start + 1;
        for (; i < line.size(); ++i) {
          if (line[i] != '"') {
            text += line[i];
          } else if (i + 1 < line.size() && line[i + 1] == '"') {
            text += '"';
            ++i;
          } else {
            break;
          }
        }
        // `i` is line.size() when the quote never closed, so the search finds no delimiter and
        // this becomes the last field.
        next = line.find(delimiter, std::min(i, line.size()));
        m_fields.push_back(text);
      } else {
        next = line.find(delimiter, start);
        m_fields.push_back(Trimmed(line.substr(start, next - start)));
      }
      if (next == std::string_view::npos) return m_fields;
      at = next + 1;
    }
  }

private:
  std::vector<std::string_view> m_fields;
  std::deque<std::string> m_quoted;  ///< a deque: its strings stay where they are
};

/// Whether `text` is `lower` in any case.
bool SameWord(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

/// The delimiter of a header line: the one of ",", ";" and tab that it holds most of.
char Delimiter(std::string_view header) {
  // Only a strictly greater count replaces the best, so ties go to the earlier candidate: tab,
  // then ';', then ','. For example, "date;q,c" gives ';'. A header with none of the three gives
  // ',' with a count of 0.
  char best = ',';
  long most = 0;
  for (const char candidate : {'\t', ';', ','}) {
    const long count = std::count(header.begin(), header.end(), candidate);
    if (count > most) {
      most = count;
      best = candidate;
    }
  }
  return best;
}

/// The first line that is no comment, with its number.
std::optional<std::pair<std::string_view, long>> HeaderLine(Lines& lines) {
  std::string_view line;
  while (lines.Next(line)) {
    // A comment needs '#' as its very first byte; a '#' after blanks starts a header.
    if (!line.empty() && line.front() == '#') continue;
    if (Trimmed(line).empty()) continue;
    return std::make_pair(line, lines.number());
  }
  return std::nullopt;
}

/// Column indices of date, q, c and l; -1 where the header has none.
std::array<int, 4> Columns(const std::vector<std::string_view>& names, const CsvOptions& options) {
  // For each of date, Q, C and L, takes the first header column whose lower-cased name matches. A
  // name given in the options replaces the usual set of names entirely. For example,
  // "Date,Flow,SSC" gives {0, 1, 2, -1}.
  const std::vector<std::string> usual[4] = {
      {"date"}, {"q", "discharge", "flow"}, {"c", "concentration", "ssc"}, {"l", "load"}};
  const std::string* given[4] = {&options.dateColumn, &options.qColumn, &options.cColumn,
                                 &options.lColumn};
  std::array<int, 4> columns{-1, -1, -1, -1};
  for (int k = 0; k < 4; ++k) {
    for (std::size_t i = 0; i < names.size() && columns[k] < 0; ++i) {
      const std::string name = Lower(names[i]);
      const bool match = given[k]->empty()
                             ? std::find(usual[k].begin(), usual[k].end(), name) != usual[k].end()
                             : name == Lower(*given[k]);
      if (match) columns[k] = static_cast<int>(i);
    }
  }
  return columns;
}

/// The day number of a date field in the given order, if it is a calendar date.
std::optional<long> DateOfField(std::string_view text, DateOrder order) {
  // Fields of the date: their positions and the separator between them.
  const auto digits = [&](std::size_t from, std::size_t count) -> std::optional<long> {
    // Digits beyond the end of the text give no value, so a short field fails here rather than
    // reading past it.
    if (from + count > text.size()) return std::nullopt;
    long value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  std::optional<long> year, month, day;
  char separator = '-';
  std::size_t at[2] = {4, 7};
  switch (order) {
    case DateOrder::kIso:
      year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
      break;
    case DateOrder::kDayDot:
      day = digits(0, 2), month = digits(3, 2), year = digits(6, 4), separator = '.';
      at[0] = 2, at[1] = 5;
      break;
    case DateOrder::kDayDash:
      day = digits(0, 2), month = digits(3, 2), year = digits(6, 4);
      at[0] = 2, at[1] = 5;
      break;
    case DateOrder::kMonthSlash:
      month = digits(0, 2), day = digits(3, 2), year = digits(6, 4), separator = '/';
      at[0] = 2, at[1] = 5;
      break;
  }
  // The length test comes first, so the separator positions are only read within ten bytes. For
  // example, "31.04.2020" as kDayDot passes here but fails below, because April has 30 days. A
  // year of 0000 fails the `*year < 1` test.
  if (text.size() != 10 || text[at[0]] != separator || text[at[1]] != separator)
    return std::nullopt;
  if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12 || *day < 1 ||
      *day > DaysInMonth(*year, static_cast<int>(*month))) {
    return std::nullopt;
  }
  return DayNumber(*year, static_cast<int>(*month), static_cast<int>(*day));
}

const char* DateFormatName(DateOrder order) {
  switch (order) {
    case DateOrder::kIso:
      return "YYYY-MM-DD";
    case DateOrder::kDayDot:
      return "DD.MM.YYYY";
    case DateOrder::kDayDash:
      return "DD-MM-YYYY";
    case DateOrder::kMonthSlash:
      return "MM/DD/YYYY";
  }
  return "";
}

}  // namespace

bool LooksLikeCsv(std::string_view start, const CsvOptions& options) {
  Lines lines(start);
  const auto header = HeaderLine(lines);
  if (!header) return false;
  const char delimiter = Delimiter(header->first);
  // A header with no delimiter at all is a single column and is not taken as a table.
  if (header->first.find(delimiter) == std::string_view::npos) return false;
  FieldSplitter splitter;
  return Columns(splitter.Split(header->first, delimiter), options)[0] >= 0;
}

StationRecord ParseCsvRecord(std::string_view bytes, const std::string& path,
                             const CsvOptions& options) {
  Lines lines(bytes);
  const auto header = HeaderLine(lines);
  if (!header) throw EngineFailure(path, 0, "no header line with a date column");
  const char delimiter = Delimiter(header->first);
  FieldSplitter splitter;
  // Counts the header's fields for the message about short lines. Split is run again below because
  // each call replaces the fields of the one before.
  const std::size_t names = splitter.Split(header->first, delimiter).size();
  const std::array<int, 4> columns = Columns(splitter.Split(header->first, delimiter), options);
  if (columns[0] < 0) {
    throw EngineFailure(
        path, header->second,
        "header has no date column" +
            (options.dateColumn.empty() ? std::string() : " named " + options.dateColumn));
  }
  // A decimal comma is only possible when the comma is not the delimiter. For example, with ';'
  // the field "1,5" is read as 1.5.
  const bool decimalComma = options.decimalSeparator == ',' && delimiter != ',';

  StationRecord record;
  // For example, "data/Rhine.csv" gives "Rhine" for both the identifier and the name unless the
  // options set them.
  const std::string stem = std::filesystem::path(path).stem().string();
  record.header.stationId = options.stationId.empty() ? stem : options.stationId;
  record.header.name = options.stationName.empty() ? stem : options.stationName;
  const char* const what[4] = {"date", "Q", "C", "L"};
  // The highest column index in use plus one. A line needs at least that many fields; fields past
  // it are ignored.
  const int needed = *std::max_element(columns.begin(), columns.end()) + 1;
  std::string_view line;
  while (lines.Next(line)) {
    // Here the '#' test looks at the untrimmed line, the same test the header search uses.
    if (Trimmed(line).empty() || line.front() == '#') continue;
    const long number = lines.number();
    const std::vector<std::string_view>& fields = splitter.Split(line, delimiter);
    if (static_cast<int>(fields.size()) < needed) {
      throw EngineFailure(path, number,
                          "line has " + std::to_string(fields.size()) + " fields, the header " +
                              std::to_string(names));
    }
    SeriesLine day;
    day.line = number;
    const std::string_view date = fields[static_cast<std::size_t>(columns[0])];
    const auto dayNumber = DateOfField(date, options.dates);
    if (!dayNumber) {
      throw EngineFailure(
          path, number,
          "date \"" + std::string(date) + "\" is not a date " + DateFormatName(options.dates));
    }
    day.day = static_cast<std::int32_t>(*dayNumber);
    double* const values[3] = {&day.q, &day.c, &day.l};
    // `k` indexes the columns and `what` from 1 (Q, C, L); `values` and the `negative` bits take k
    // - 1.
    for (int k = 1; k < 4; ++k) {
      if (columns[k] < 0) continue;
      const std::string_view field = fields[static_cast<std::size_t>(columns[k])];
      if (field.empty() || SameWord(field, "na") || SameWord(field, "nan")) continue;
      std::string_view text = field;
      std::string withPoint;
      if (decimalComma && field.find(',') != std::string_view::npos) {
        withPoint = std::string(field);
        std::replace(withPoint.begin(), withPoint.end(), ',', '.');
        text = withPoint;
      }
      // A text that WrittenUnit classes as kNotANumber is refused, like one that NumberFromText
      // cannot read.
      const auto value = WrittenUnit(text) == kNotANumber ? std::nullopt : NumberFromText(text);
      if (!value) {
        throw EngineFailure(
            path, number, std::string(what[k]) + " \"" + std::string(field) + "\" is not a number");
      }
      // Missing codes are matched by exact double equality. For example, with -999 among them,
      // "-999" is skipped before the sign test and is never counted as negative.
      const bool code = std::find(options.missing.begin(), options.missing.end(), *value) !=
                        options.missing.end();
      if (code) continue;
      // Zero is a valid value. A negative value stays kNoValue and sets bit 1, 2 or 4, the same
      // bits as kValidQ, kValidC and kValidL.
      if (*value >= 0) {
        *values[k - 1] = *value;
      } else {
        day.negative |= static_cast<std::uint8_t>(1u << (k - 1));
      }
    }
    // Lines are kept in file order; their dates are neither sorted nor checked for repeats here.
    record.lines.push_back(day);
  }
  return record;
}

}  // namespace zark
