// SPDX-License-Identifier: GPL-3.0-or-later
// Paths as text. On Windows a path is UTF-16 and a narrow string means the ANSI code page,
// which cannot hold every name; the program speaks UTF-8 there. Elsewhere a path is the file
// system's bytes, passed through as they are.

#include "path_text.h"

namespace zark {

std::string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
#else
  return path.string();
#endif
}

std::filesystem::path PathFromText(std::string_view text) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
  return std::filesystem::path(text);
#endif
}

}  // namespace zark
