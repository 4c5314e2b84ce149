// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text_encoding.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace zark {

/// Whether two texts are the same, where eight bytes can be read from the start of each (a
/// field of a data line with fields after it): a text of up to eight bytes is compared as one
/// machine word.
inline bool SameShortText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() > 8) return a == b;
  std::uint64_t wordA;
  std::uint64_t wordB;
  std::memcpy(&wordA, a.data(), sizeof wordA);
  std::memcpy(&wordB, b.data(), sizeof wordB);
  const std::uint64_t used =
      a.size() == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * a.size())) - 1;
  if constexpr (std::endian::native == std::endian::little) return ((wordA ^ wordB) & used) == 0;
  return a == b;
}

/// Splits a line at each `delimiter` into `fields` (cleared first; its room is kept for the
/// next line), each field without surrounding blanks when `trim`.
inline void SplitFields(std::string_view line, char delimiter, bool trim,
                        std::vector<std::string_view>& fields) {
  fields.clear();
  for (;;) {
    const std::size_t at = line.find(delimiter);
    const std::string_view field = line.substr(0, at);
    fields.push_back(trim ? TrimBlanks(field) : field);
    if (at == std::string_view::npos) return;
    line.remove_prefix(at + 1);
  }
}

}  // namespace zark
