#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zark {

struct StationCheck;

enum class TableFormat {
  Text,  ///< columns aligned with spaces, for reading
  Csv,   ///< comma-separated with RFC 4180 quoting, for spreadsheets and scripts
};

/// The completeness table of a check run: one row per station file, or one row per station
/// file and calendar year. UTF-8 in both formats.
class CheckTable {
public:
  CheckTable(TableFormat format, bool perYear);

  /// The row (or the rows by year) of one station file, named `file`.
  void Add(const std::string& file, const StationCheck& check);

  /// The header line and every row added: CR LF line ends in CSV, LF in text.
  std::string Render() const;

  /// The column names, in order.
  static std::vector<std::string> ColumnNames(bool perYear);

private:
  TableFormat m_format;
  bool m_perYear;
  std::vector<std::vector<std::string>> m_rows;
};

/// Whether a file's bytes begin with the header line of a completeness table of either format,
/// as a run writes it.
bool IsCheckTableText(std::string_view bytes);

/// A text of unknown 8-bit code page as UTF-8: valid UTF-8 stays as it is, any other byte is
/// taken as Latin-1.
std::string Utf8Text(std::string_view bytes);

}  // namespace zark
