// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of named columns as aligned text or CSV, for the tools' result tables.

#include "row_table.h"

#include <algorithm>
#include <string_view>

namespace zark {

namespace {

// A cell is quoted only when it holds a comma, quote, CR or LF, and each quote inside is doubled:
// a"b becomes "a""b".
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
  // Counts every byte that is not a continuation byte (10xxxxxx), so "é" (two bytes) has width 1.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

}  // namespace

RowTable::RowTable(TableFormat format, std::vector<std::string> names,
                   const std::vector<std::string>& leftAligned)
    : m_format(format), m_names(std::move(names)) {
  for (const std::string& name : m_names) {
    m_left.push_back(std::find(leftAligned.begin(), leftAligned.end(), name) != leftAligned.end());
  }
  m_widths.assign(m_names.size(), 0);
  // In text the header is kept as the first row, so the names count toward each column's width.
  if (m_format == TableFormat::Text) Line(m_names);
}

std::string RowTable::Line(const std::vector<std::string>& cells) {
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
    // NUL can separate cells because TextCell has already turned every control character, NUL
    // included, into a space.
    if (i > 0) line += '\0';
    line += shown;
  }
  m_textRows.push_back(std::move(line));
  // Text gives nothing until Finish, which alone knows the final widths.
  return {};
}

std::string RowTable::Add(const std::vector<std::string>& cells) {
  std::string out;
  // The CSV header goes out with the first row, so the header line is written once.
  if (m_format == TableFormat::Csv && !m_headerGiven) out += Line(m_names);
  m_headerGiven = true;
  out += Line(cells);
  return out;
}

std::string RowTable::Finish() {
  if (m_format == TableFormat::Csv) {
    if (m_headerGiven) return {};
    m_headerGiven = true;
    return Line(m_names);
  }
  std::string out;
  for (const std::string& row : m_textRows) {
    std::string line;
    std::size_t column = 0;
    // The condition uses <= so that the last cell, after the final NUL, is still read; the loop
    // ends when from reaches row.size() + 1.
    for (std::size_t from = 0; from <= row.size(); ++column) {
      const std::size_t end = std::min(row.find('\0', from), row.size());
      const std::string cell = row.substr(from, end - from);
      from = end + 1;
      if (column > 0) line += "  ";
      // The cells of each row must match the columns in number; a cell is never wider than its
      // column's maximum, so padding cannot wrap.
      const std::size_t padding = m_widths[column] - Width(cell);
      if (m_left[column]) {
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

bool StartsWithHeader(std::string_view bytes, const std::vector<std::string>& names) {
  // Words are split on spaces and commas alike, so "a,b" in CSV and "a  b" in text both give {a,
  // b}.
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
  // Both ranges are given, so a header with extra or fewer words does not match.
  return std::equal(words.begin(), words.end(), names.begin(), names.end());
}

}  // namespace zark
