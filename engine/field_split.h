// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text_encoding.h"

#include <string_view>
#include <vector>

namespace zark {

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
