// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers in and out of text.
//
// Reading: the field rule skips blanks anywhere, so the number's characters are first gathered
// into a compact buffer, which std::from_chars then converts with correct rounding. Numbers of
// any length are read exactly; only their range is checked.
//
// Writing: a value is first turned into its shortest round-trip decimal form at its own
// precision (a float as a float, a double as a double), and that decimal form is rounded half
// away from zero. Rounding the decimal form, not the binary value, is what makes 9.125 give
// 9.13, and 3.4028235e38 gives 340282350000000000000000000000000000000.

#include "number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zark {

namespace {

bool IsSkipped(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n';
}
bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

/// A character buffer that lives on the stack for ordinary numbers and grows on the heap only
/// for numbers of many digits.
class NumberBuffer {
public:
  void Push(char ch) {
    if (m_size < m_local.size()) {
      m_local[m_size++] = ch;
      return;
    }
    if (m_heap.empty()) m_heap.assign(m_local.data(), m_size);
    m_heap.push_back(ch);
    ++m_size;
  }
  const char* data() const { return m_heap.empty() ? m_local.data() : m_heap.data(); }
  std::size_t size() const { return m_size; }

private:
  std::array<char, 64> m_local{};
  std::string m_heap;
  std::size_t m_size = 0;
};

/// Position just past the skipped characters at or after `i`.
std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && IsSkipped(text[i])) ++i;
  return i;
}

constexpr long long kExponentCap = 1'000'000'000'000LL;

}  // namespace

namespace detail {

std::optional<double> NumberFromTextInGeneral(std::string_view text) {
  NumberBuffer number;
  std::size_t i = SkipBlanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    if (negative) number.Push('-');
    i = SkipBlanks(text, i + 1);
  }

  // Mantissa. Track the decimal exponent of the leading non-zero digit, which tells an
  // overflow from an underflow when from_chars reports a range error.
  bool anyDigit = false;
  bool pointSeen = false;
  bool nonZeroSeen = false;
  long long leadExponent = 0;
  long long integerDigits = 0;
  long long zerosAfterPoint = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (IsDigit(ch)) {
      anyDigit = true;
      number.Push(ch);
      if (!pointSeen) {
        if (nonZeroSeen || ch != '0') {
          nonZeroSeen = true;
          ++integerDigits;
        }
      } else if (!nonZeroSeen) {
        if (ch == '0') {
          ++zerosAfterPoint;
        } else {
          nonZeroSeen = true;
        }
      }
    } else if (ch == '.' && !pointSeen) {
      pointSeen = true;
      number.Push('.');
    } else {
      break;
    }
    i = SkipBlanks(text, i + 1);
  }
  if (!anyDigit) return 0.0;
  leadExponent = integerDigits > 0 ? integerDigits - 1 : -zerosAfterPoint - 1;

  // Exponent: taken only when at least one digit follows the letter and its sign.
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = SkipBlanks(text, i + 1);
    bool exponentNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exponentNegative = text[j] == '-';
      j = SkipBlanks(text, j + 1);
    }
    if (j < text.size() && IsDigit(text[j])) {
      number.Push('e');
      if (exponentNegative) number.Push('-');
      while (j < text.size() && IsDigit(text[j])) {
        number.Push(text[j]);
        if (exponent < kExponentCap) exponent = exponent * 10 + (text[j] - '0');
        j = SkipBlanks(text, j + 1);
      }
      if (exponentNegative) exponent = -exponent;
    }
  }

  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    if (nonZeroSeen && leadExponent + exponent >= 0) return std::nullopt;
    return negative ? -0.0 : 0.0;
  }
  if (error != std::errc{} || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace detail

std::optional<std::int32_t> WholeNumberFromText(std::string_view text, char decimalSeparator) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr long long kCap = 1LL << 40;
  long long magnitude = 0;
  const std::size_t digitsStart = i;
  while (i < text.size() && IsDigit(text[i])) {
    if (magnitude < kCap) magnitude = magnitude * 10 + (text[i] - '0');
    ++i;
  }
  if (i == digitsStart) return std::nullopt;

  if (i < text.size() && text[i] == decimalSeparator) {
    ++i;
    const std::size_t fractionStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == fractionStart) return std::nullopt;
    const std::string_view fraction = text.substr(fractionStart, i - fractionStart);
    const bool restNonZero = fraction.find_first_not_of('0', 1) != std::string_view::npos;
    const char first = fraction[0];
    if (first > '5' || (first == '5' && (restNonZero || magnitude % 2 == 1))) ++magnitude;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return std::nullopt;

  const long long value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

namespace {

/// Appends `digits` x 10^(pointPosition - digits.size()), the significant digits of a
/// shortest form, rounded to `decimals` digits after the point, halves away from zero.
void AppendRounded(std::string& out, bool negative, std::string_view significant, int pointPosition,
                   int decimals, char decimalSeparator) {
  // Integer digits, then exactly `decimals` fraction digits; `next` is the first digit cut off.
  std::string digits;
  const auto digitAt = [&](long index) {
    return index >= 0 && index < static_cast<long>(significant.size()) ? significant[index] : '0';
  };
  const long integerLength = std::max(pointPosition, 1);
  for (long index = pointPosition - integerLength; index < pointPosition + decimals; ++index) {
    digits.push_back(digitAt(index));
  }
  if (digitAt(pointPosition + decimals) >= '5') {
    std::size_t k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[k - 1];
    }
  }
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  if (negative && !zero) out.push_back('-');
  const std::size_t whole = digits.size() - static_cast<std::size_t>(decimals);
  out.append(digits, 0, whole);
  if (decimals > 0) {
    out.push_back(decimalSeparator);
    out.append(digits, whole, std::string::npos);
  }
}

template <typename T>
void AppendShortestRounded(std::string& out, T value, int decimals, char decimalSeparator) {
  // The shortest round-trip form in scientific notation, such as -9.125e+00: its digits are
  // the significant ones, and the exponent places the point.
  std::array<char, 64> text;
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific);
  std::string_view form(text.data(), static_cast<std::size_t>(result.ptr - text.data()));
  const bool negative = form.front() == '-';
  if (negative) form.remove_prefix(1);
  const std::size_t exponentAt = form.find('e');
  int exponent = 0;
  std::from_chars(form.data() + exponentAt + (form[exponentAt + 1] == '+' ? 2 : 1),
                  form.data() + form.size(), exponent);
  std::array<char, 32> significant;
  std::size_t length = 0;
  for (char ch : form.substr(0, exponentAt)) {
    if (ch != '.') significant[length++] = ch;
  }
  AppendRounded(out, negative, std::string_view(significant.data(), length), exponent + 1, decimals,
                decimalSeparator);
}

}  // namespace

void AppendNumber(std::string& out, double value, int decimals, char decimalSeparator) {
  AppendShortestRounded(out, value, decimals, decimalSeparator);
}

void AppendNumber(std::string& out, float value, int decimals, char decimalSeparator) {
  AppendShortestRounded(out, value, decimals, decimalSeparator);
}

std::string FormatNumber(double value, int decimals, char decimalSeparator) {
  std::string out;
  AppendNumber(out, value, decimals, decimalSeparator);
  return out;
}

std::string FormatNumber(float value, int decimals, char decimalSeparator) {
  std::string out;
  AppendNumber(out, value, decimals, decimalSeparator);
  return out;
}

int WrittenUnit(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  if (at != end && (*at == '-' || *at == '+')) ++at;
  int digits = 0;
  int decimals = 0;
  bool point = false;
  for (; at != end; ++at) {
    const char ch = *at;
    if (ch >= '0' && ch <= '9') {
      ++digits;
      decimals += point;
    } else if (ch == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return kNotANumber;
  if (at == end) return -decimals;
  if (*at != 'E' && *at != 'e' && *at != 'D' && *at != 'd') return kNotANumber;
  ++at;
  bool negative = false;
  if (at != end && (*at == '-' || *at == '+')) negative = *at++ == '-';
  if (at == end) return kNotANumber;
  int exponent = 0;
  for (; at != end; ++at) {
    if (*at < '0' || *at > '9') return kNotANumber;
    if (exponent < 100000) exponent = exponent * 10 + (*at - '0');
  }
  return (negative ? -exponent : exponent) - decimals;
}

std::optional<long> WholeWrittenInFull(std::string_view text) {
  // Plain digits, as dates are nearly always written, are read at once.
  if (!text.empty() && text.size() <= 9 &&
      std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    long value = 0;
    for (char ch : text) value = value * 10 + (ch - '0');
    return value;
  }
  if (WrittenUnit(text) == kNotANumber) return std::nullopt;
  const auto value = NumberFromText(text);
  if (!value || *value != std::nearbyint(*value) || std::fabs(*value) > 1e9) return std::nullopt;
  return static_cast<long>(*value);
}

}  // namespace zark
