// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zark {

/// How many first bytes of a file OwnFileKind needs.
constexpr std::size_t kOwnFileKindBytes = 4096;

/// What a file that the zark tools wrote is, told from its first bytes: "a summary file" (any
/// of its formats), "a completeness table", "a statistics table", "a daily table" or "a picture";
/// nothing for any other file, a station file among them. A directory argument leaves such files
/// out, so that a result written beside the station files never becomes an input of the next run.
std::optional<std::string_view> OwnFileKind(std::string_view start);

}  // namespace zark
