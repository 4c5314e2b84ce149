// SPDX-License-Identifier: GPL-3.0-or-later
// The user's regional settings, as far as the summary needs them: the decimal separator, from
// the system (the C++ runtime's named locales do not follow the user's settings here).

#include "regional_settings.h"

#include <windows.h>

namespace zark {

char RegionalDecimalSeparator() {
  wchar_t separator[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) > 0) {
    return separator[0] == L',' ? ',' : '.';
  }
  return '.';
}

}  // namespace zark
