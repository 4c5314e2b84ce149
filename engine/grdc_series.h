// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daily_series.h"

#include <string>
#include <string_view>

namespace zark {

/// Whether the first bytes of a file are those of a GRDC daily file: `#` header lines, one of
/// them `# GRDC-No.: ...`.
bool LooksLikeGrdc(std::string_view start);

/// Reads a GRDC daily file: a `# key: value` header (Windows-1252; identifier from
/// `GRDC-No.`, name from `Station` and `River`, position in decimal degrees, catchment area in
/// km²), a `# DATA` line, a column line, then `YYYY-MM-DD;hh:mm; Value` lines, or
/// `...; Original; Calculated; Flag` ones, of which the calculated value counts where it is not
/// -999, else the original. -999 is missing; a flag is kept as the discharge's code. Q only.
/// Throws EngineFailure naming the line of a date or value that cannot be read.
StationRecord ParseGrdcRecord(std::string_view bytes, const std::string& path);

}  // namespace zark
