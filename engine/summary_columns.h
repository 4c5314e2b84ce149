// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zark {

/// One of the summary's 59 columns, as every format of the summary writes it.
struct SummaryColumn {
  /// What a column holds: a text from the station file, or a number.
  enum class Kind { kText, kNumber };
  std::string csvName;  ///< in the CSV header and the GeoJSON properties
  std::string sedName;  ///< in the `;` summary file's header
  std::string unit;     ///< empty for none
  Kind kind = Kind::kNumber;
  /// Decimals of the number in the `;` file, which rounds to them; -1 for a whole number
  /// written as it is.
  int decimals = 0;
  /// When the value is missing: -99 in the `;` file, an empty cell in CSV, null in GeoJSON.
  std::string missingWhen;
};

/// The 59 columns in their order: the one description that the `;`, CSV and GeoJSON writers
/// and the station window's table follow.
const std::vector<SummaryColumn>& SummaryColumns();

/// The place of the column of a CSV name among SummaryColumns(); a name that is none is a
/// programming error (std::out_of_range).
std::size_t SummaryColumnIndex(std::string_view csvName);

}  // namespace zark
