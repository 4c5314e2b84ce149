// SPDX-License-Identifier: GPL-3.0-or-later
// The user's regional settings, as far as the summary needs them: the decimal separator.

#include "regional_settings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <locale>
#include <stdexcept>
#endif

namespace zark {

char RegionalDecimalSeparator() {
#ifdef _WIN32
  // The C++ runtime's named locales do not follow the user's settings here; the system does.
  wchar_t separator[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) > 0) {
    return separator[0] == L',' ? ',' : '.';
  }
  return '.';
#else
  try {
    const char point = std::use_facet<std::numpunct<char> >(std::locale("")).decimal_point();
    return point == ',' ? ',' : '.';
  } catch (const std::runtime_error&) {
    return '.';
  }
#endif
}

}  // namespace zark
