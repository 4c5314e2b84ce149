// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "row_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace zark {

struct StationCheck;

/// The completeness table of a check run: one row per station file, or one row per station
/// file and calendar year. UTF-8 in both formats. CSV is handed out row by row; text only at the
/// end, when the width of each column is known.
class CheckTable {
public:
  CheckTable(TableFormat format, bool perYear);

  /// Adds the row (or the rows by year) of one station file, named `file`. Gives what can be
  /// written already: in CSV the header line first and then the rows; in text nothing.
  std::string Add(const std::string& file, const StationCheck& check);

  /// What is left to write: the whole table in text; in CSV the header line when no row came.
  /// CR LF line ends in CSV, LF in text.
  std::string Finish();

  /// The column names, in order.
  static std::vector<std::string> ColumnNames(bool perYear);

private:
  bool m_perYear;
  RowTable m_table;
};

/// Whether a file's bytes begin with the header line of a completeness table of either format,
/// as a run writes it.
bool IsCheckTableText(std::string_view bytes);

}  // namespace zark
