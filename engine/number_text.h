#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zark {

/// The number that marks a missing value, and that is written for a statistic that cannot be
/// formed.
inline constexpr float MissingValue = -99.0f;

/// Reads the number at the start of a station file field. Blanks, tabs and line feeds anywhere
/// are skipped; then come an optional sign, digits with at most one "." and an optional
/// exponent (E or D in either case, optional sign, digits), up to the first character that
/// cannot continue the number. No digit gives 0. Empty when the number lies outside the range
/// of a double; a number too small for a double gives 0.
std::optional<double> NumberFromText(std::string_view text);

/// The nearest single-precision value, or empty when the value rounds to infinity there.
std::optional<float> ToSingle(double value);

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
