// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace zark {

/// A text of a station file in UTF-8: as it is when it is valid UTF-8, otherwise read as
/// Windows-1252, the code page such files were written in, and converted.
std::string ToUtf8(std::string_view text);

/// `text` without the blanks (spaces and tabs) around it.
std::string_view TrimBlanks(std::string_view text);

}  // namespace zark
