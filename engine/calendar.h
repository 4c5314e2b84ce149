// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace zark {

/// Whether a year of the Gregorian calendar is a leap year.
constexpr bool IsLeapYear(long year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

/// The number of days of a month (1 to 12) of a year.
constexpr int DaysInMonth(long year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

/// A calendar date of the proleptic Gregorian calendar.
struct CivilDate {
  long year = 1970;
  int month = 1;
  int day = 1;
};

/// Days since 1970-01-01 of a valid date (negative before it).
constexpr long DayNumber(long year, int month, int day) {
  // Years taken to begin on 1 March, so that the leap day falls at the end of a year.
  year -= month <= 2 ? 1 : 0;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  const long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

/// The date of a day number of DayNumber.
constexpr CivilDate DateOfDay(long dayNumber) {
  const long z = dayNumber + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long dayOfEra = z - era * 146097;
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

/// A day number as an ISO 8601 date, YYYY-MM-DD (years 1 to 9999).
inline std::string IsoDate(long dayNumber) {
  const CivilDate date = DateOfDay(dayNumber);
  const auto digit = [](long value) { return static_cast<char>('0' + value % 10); };
  return {digit(date.year / 1000),
          digit(date.year / 100),
          digit(date.year / 10),
          digit(date.year),
          '-',
          digit(date.month / 10),
          digit(date.month),
          '-',
          digit(date.day / 10),
          digit(date.day)};
}

}  // namespace zark
