// SPDX-License-Identifier: GPL-3.0-or-later
// The user's regional settings, as far as the summary needs them: the decimal separator, from
// the locale that the environment names.

#include "regional_settings.h"

#include <locale>
#include <stdexcept>

namespace zark {

char RegionalDecimalSeparator() {
  try {
    const char point = std::use_facet<std::numpunct<char> >(std::locale("")).decimal_point();
    return point == ',' ? ',' : '.';
  } catch (const std::runtime_error&) {
    return '.';
  }
}

}  // namespace zark
