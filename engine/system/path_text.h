// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zark {

/// The text of a path as the program shows and writes it: UTF-8 on Windows, the file system's
/// own bytes elsewhere.
std::string PathText(const std::filesystem::path& path);

/// The path that such a text names.
std::filesystem::path PathFromText(std::string_view text);

}  // namespace zark
