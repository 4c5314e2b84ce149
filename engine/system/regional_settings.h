// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zark {

/// The decimal separator of the user's regional settings, "." or ",": on Windows the user's
/// locale, elsewhere LC_ALL, LC_NUMERIC and LANG.
char RegionalDecimalSeparator();

}  // namespace zark
