// SPDX-License-Identifier: GPL-3.0-or-later
// Paths as text. A path is UTF-16 here and a narrow string means the ANSI code page, which
// cannot hold every name; the program speaks UTF-8.

#include "path_text.h"

namespace zark {

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromText(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace zark
