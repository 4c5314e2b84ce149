// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace zark {

enum class TableFormat {
  Text,  ///< columns aligned with spaces, for reading
  Csv,   ///< comma-separated with RFC 4180 quoting, for spreadsheets and scripts
};

/// A table of named columns written row by row, in either format. UTF-8 in both. CSV is handed
/// out row by row (the header line with the first row); text only at the end, when the width
/// of each column is known.
///
/// CSV follows RFC 4180: fields separated by ",", CR LF line ends, and a field that holds a
/// comma, a double quote, a CR or a LF is enclosed in double quotes, its quotes doubled. Text
/// pads each column to its widest cell (counting characters, not bytes), the columns named in
/// `leftAligned` to the left and the others to the right, two spaces between columns, LF line
/// ends; an empty cell shows "-", and control characters show as spaces so that each row stays
/// one line.
class RowTable {
public:
  RowTable(TableFormat format, std::vector<std::string> names,
           const std::vector<std::string>& leftAligned);

  /// Adds a row, one cell per column. Gives what can be written already.
  std::string Add(const std::vector<std::string>& cells);

  /// What is left to write: the whole table in text; in CSV the header line when no row came.
  std::string Finish();

  const std::vector<std::string>& names() const { return m_names; }

private:
  std::string Line(const std::vector<std::string>& cells);

  TableFormat m_format;
  std::vector<std::string> m_names;
  std::vector<bool> m_left;
  bool m_headerGiven = false;
  std::vector<std::string> m_textRows;  ///< text: the cells of each row as shown, NUL-separated
  std::vector<std::size_t> m_widths;    ///< text: the widest cell of each column
};

/// Whether a file's bytes begin with a header line that names `names`, in either format.
bool StartsWithHeader(std::string_view bytes, const std::vector<std::string>& names);

}  // namespace zark
