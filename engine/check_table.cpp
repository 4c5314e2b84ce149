// The completeness table.
//
// Columns: file, station_id, (year, by year only), first_date, last_date (ISO 8601),
// days_in_period, days_q, days_c, days_l, complete_q_pct, complete_c_pct, complete_l_pct (one
// decimal, "." as decimal point), longest_gap_days, gaps and (for whole files only) warnings.
// A station without any valid date has empty dates and percentages, and no rows by year.
//
// CSV follows RFC 4180: fields separated by ",", CR LF line ends, and a field that holds a
// comma, a double quote, a CR or a LF is enclosed in double quotes, its quotes doubled. Text
// pads each column to its widest cell (counting characters, not bytes): texts and dates to the
// left, numbers to the right, two spaces between columns; an empty cell shows "-", and control
// characters show as spaces so that each row stays one line.

#include "check_table.h"

#include "text_encoding.h"

#include "calendar.h"
#include "number_text.h"
#include "station_checks.h"

#include <algorithm>

namespace zark {

namespace {

constexpr std::size_t kTextColumns = 2;  // file and station_id, before the year and the dates

/// Whether text aligns a column to the left: texts and dates do, numbers do not.
bool AlignsLeft(const std::string& name) {
  return name == "file" || name == "station_id" || name == "first_date" || name == "last_date";
}

/// The cells of a row from file to gaps, without the year.
std::vector<std::string> Cells(const std::string& file, const std::string& id,
                               const Completeness& days) {
  std::vector<std::string> cells{file, id};
  const bool any = days.daysInPeriod > 0;
  cells.push_back(any ? IsoDate(days.firstDay) : "");
  cells.push_back(any ? IsoDate(days.lastDay) : "");
  cells.push_back(std::to_string(days.daysInPeriod));
  cells.push_back(std::to_string(days.daysQ));
  cells.push_back(std::to_string(days.daysC));
  cells.push_back(std::to_string(days.daysL));
  for (long count : {days.daysQ, days.daysC, days.daysL}) {
    cells.push_back(any ? FormatNumber(100.0 * static_cast<double>(count) /
                                           static_cast<double>(days.daysInPeriod),
                                       1, '.')
                        : "");
  }
  cells.push_back(std::to_string(days.longestGapDays));
  cells.push_back(std::to_string(days.gaps));
  return cells;
}

std::string CsvField(const std::string& cell) {
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char ch : cell) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  return quoted + "\"";
}

/// The cell as text shows it: one line, "-" when empty.
std::string TextCell(const std::string& cell) {
  if (cell.empty()) return "-";
  std::string shown = cell;
  for (char& ch : shown) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = ' ';
  }
  return shown;
}

/// Characters of a UTF-8 text: every byte but the continuation bytes.
std::size_t Width(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

}  // namespace

CheckTable::CheckTable(TableFormat format, bool perYear)
    : m_format(format), m_perYear(perYear), m_names(ColumnNames(perYear)) {
  m_widths.assign(m_names.size(), 0);
  if (m_format == TableFormat::Text) Line(m_names);
}

std::vector<std::string> CheckTable::ColumnNames(bool perYear) {
  std::vector<std::string> names{"file", "station_id"};
  if (perYear) names.push_back("year");
  for (const char* name :
       {"first_date", "last_date", "days_in_period", "days_q", "days_c", "days_l", "complete_q_pct",
        "complete_c_pct", "complete_l_pct", "longest_gap_days", "gaps"}) {
    names.push_back(name);
  }
  if (!perYear) names.push_back("warnings");
  return names;
}

std::string CheckTable::Line(const std::vector<std::string>& cells) {
  std::string line;
  if (m_format == TableFormat::Csv) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) line += ',';
      line += CsvField(cells[i]);
    }
    line += "\r\n";
    return line;
  }
  // Text waits for the widths; the cells are kept as shown, one string a row.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string shown = TextCell(cells[i]);
    m_widths[i] = std::max(m_widths[i], Width(shown));
    if (i > 0) line += '\0';
    line += shown;
  }
  m_textRows.push_back(std::move(line));
  return {};
}

std::string CheckTable::Add(const std::string& file, const StationCheck& check) {
  std::string out;
  if (m_format == TableFormat::Csv && !m_headerGiven) out += Line(m_names);
  m_headerGiven = true;
  const std::string name = ToUtf8(file);
  const std::string id = ToUtf8(check.stationId);
  if (!m_perYear) {
    auto cells = Cells(name, id, check.period);
    cells.push_back(std::to_string(check.warningCount));
    out += Line(cells);
    return out;
  }
  for (const YearCompleteness& year : check.years) {
    auto cells = Cells(name, id, year.days);
    cells.insert(cells.begin() + kTextColumns, std::to_string(year.year));
    out += Line(cells);
  }
  return out;
}

std::string CheckTable::Finish() {
  if (m_format == TableFormat::Csv) {
    if (m_headerGiven) return {};
    m_headerGiven = true;
    return Line(m_names);
  }
  std::string out;
  for (const std::string& row : m_textRows) {
    std::string line;
    std::size_t column = 0;
    for (std::size_t from = 0; from <= row.size(); ++column) {
      const std::size_t end = std::min(row.find('\0', from), row.size());
      const std::string cell = row.substr(from, end - from);
      from = end + 1;
      if (column > 0) line += "  ";
      const std::size_t padding = m_widths[column] - Width(cell);
      if (AlignsLeft(m_names[column])) {
        line += cell;
        line.append(padding, ' ');
      } else {
        line.append(padding, ' ');
        line += cell;
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  m_textRows.clear();
  return out;
}

bool IsCheckTableText(std::string_view bytes) {
  std::string_view line = bytes.substr(0, bytes.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const std::size_t start = line.find_first_not_of(" ,");
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const std::size_t end = std::min(line.find_first_of(" ,"), line.size());
    words.push_back(line.substr(0, end));
    line.remove_prefix(end);
  }
  for (bool perYear : {false, true}) {
    const auto names = CheckTable::ColumnNames(perYear);
    if (std::equal(words.begin(), words.end(), names.begin(), names.end())) return true;
  }
  return false;
}

}  // namespace zark
