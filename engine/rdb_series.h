// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daily_series.h"

#include <string>
#include <string_view>
#include <vector>

namespace zark {

/// Whether the first bytes of a file are those of a USGS RDB file: `#` comment lines, then a
/// tab-separated column line that begins with `agency_cd`.
bool LooksLikeRdb(std::string_view start);

/// What the values of Q, C and L in an RDB file are multiplied by: ft³/s to m³/s, mg/L as it
/// is, short tons a day to t/d.
inline constexpr double kRdbUnits[3] = {0.028316846592, 1, 0.90718474};

/// Reads a USGS RDB file of daily values: per site (`site_no`) one record, named by its
/// `#    USGS NNNNNNNN NAME` comment line. Value columns `<ts>_<parameter>_00003`: 00060
/// discharge in ft³/s (to m³/s), 80154 concentration in mg/L, 80155 sediment discharge in
/// short tons a day (to t/d); each with its qualifier column `..._cd`, kept as the value's
/// code, as is a text in place of a value (`Ice`, `Eqp`, ...), which is missing. Throws
/// EngineFailure naming the line of a date or value that cannot be read.
std::vector<StationRecord> ParseRdbRecords(std::string_view bytes, const std::string& path);

}  // namespace zark
