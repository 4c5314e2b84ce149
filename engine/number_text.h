// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace zark {

/// The number that marks a missing value, and that is written for a statistic that cannot be
/// formed.
inline constexpr float MissingValue = -99.0f;

namespace detail {

/// Exact powers of ten, 10^0 to 10^15.
inline constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

/// The high bit of each byte of the result is set exactly where `word` has a zero byte.
constexpr std::uint64_t ZeroBytes(std::uint64_t word) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}

/// The common field: blanks, an optional sign, then up to 15 digits with at most one point up
/// to the end of the text. Such a number is an exact integer divided by an exact power of
/// ten, so one division rounds it correctly. False for every other text.
inline bool SimpleDecimal(std::string_view text, double& value) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at != end && (*at == ' ' || *at == '\t' || *at == '\n')) ++at;
  bool negative = false;
  if (at != end && (*at == '-' || *at == '+')) {
    negative = *at == '-';
    ++at;
  }
  std::uint64_t mantissa = 0;
  int digits = 0;
  int decimals = 0;
  bool point = false;
  for (; at != end; ++at) {
    const char ch = *at;
    if ((ch >= '0' && ch <= '9')) {
      mantissa = mantissa * 10 + static_cast<unsigned>(ch - '0');
      ++digits;
      decimals += point;
    } else if (ch == '.' && !point) {
      point = true;
    } else {
      return false;
    }
    if (digits > 15) return false;
  }
  if (digits == 0) return false;
  const double whole = static_cast<double>(mantissa);
  const double magnitude = decimals == 0 ? whole : whole / kPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return true;
}

std::optional<double> NumberFromTextInGeneral(std::string_view text);

}  // namespace detail

/// Reads the number at the start of a station file field. Blanks, tabs and line feeds anywhere
/// are skipped; then come an optional sign, digits with at most one "." and an optional
/// exponent (E or D in either case, optional sign, digits), up to the first character that
/// cannot continue the number. No digit gives 0. Empty when the number lies outside the range
/// of a double; a number too small for a double gives 0.
inline std::optional<double> NumberFromText(std::string_view text) {
  double simple = 0;
  if (detail::SimpleDecimal(text, simple)) return simple;
  return detail::NumberFromTextInGeneral(text);
}

/// What WrittenUnit gives for a text that is not a number written in full.
inline constexpr int kNotANumber = INT_MIN;

/// The exponent of the unit of the last digit of a number written in full: "12.34" gives -2,
/// "1.5E3" 2, "12" 0. kNotANumber when the text is anything but an optional sign, digits with
/// at most one point (at least one digit), and an optional exponent: E or D in either case, an
/// optional sign and digits.
int WrittenUnit(std::string_view text);

/// A whole number written in full (as WrittenUnit takes it): "7", "+7", "07", "7.0" and "7E0"
/// are 7. Empty for any other text, and for a value that is not whole or lies beyond 10^9.
std::optional<long> WholeWrittenInFull(std::string_view text);

/// Whether a value rounds to a finite single-precision value.
inline bool FitsSingle(double value) {
  // 2^128 - 2^103 lies halfway between the largest float and 2^128; from there on a value
  // rounds to infinity.
  constexpr double kOverflow = 340282356779733661637539395458142568448.0;
  return value < kOverflow && value > -kOverflow;
}

/// The nearest single-precision value, or empty when the value rounds to infinity there.
inline std::optional<float> ToSingle(double value) {
  if (!FitsSingle(value)) return std::nullopt;
  return static_cast<float>(value);
}

/// Reads a whole number written with optional surrounding spaces, an optional sign, digits and
/// optionally `decimalSeparator` and more digits; a fraction rounds half to even. Empty when
/// the text is anything else or the result does not fit 32 bits.
std::optional<std::int32_t> WholeNumberFromText(std::string_view text, char decimalSeparator);

/// Writes a value with `decimals` digits after `decimalSeparator` (none for 0): the value's
/// shortest round-trip decimal form at its own precision, rounded half away from zero. At
/// least one digit before the separator, no grouping, "-" only for a result that is not zero.
void AppendNumber(std::string& out, double value, int decimals, char decimalSeparator);
void AppendNumber(std::string& out, float value, int decimals, char decimalSeparator);

std::string FormatNumber(double value, int decimals, char decimalSeparator);
std::string FormatNumber(float value, int decimals, char decimalSeparator);

}  // namespace zark
