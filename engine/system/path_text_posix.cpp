// SPDX-License-Identifier: GPL-3.0-or-later
// Paths as text: a path is the file system's bytes, passed through as they are.

#include "path_text.h"

namespace zark {

std::string PathText(const std::filesystem::path& path) {
  return path.string();
}

std::filesystem::path PathFromText(std::string_view text) {
  return std::filesystem::path(text);
}

}  // namespace zark
