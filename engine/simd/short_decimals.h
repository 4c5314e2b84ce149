// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "number_text.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace zark {

/// Short plain decimals read many at a time, with vector instructions where the build and the
/// processor have them (chosen when the program runs). A short decimal is an optional "-", then
/// digits with at most one point among them, eight characters at most in all, and nothing
/// else; its value equals what NumberFromText reads. The text work is done here, the division
/// by ShortDecimalValue.
///
/// For each i, `words[i]` holds the first eight bytes of a text and `lengths[i]` its length
/// (any: a text longer than eight bytes is no short decimal). `results[i]` gets the result
/// that IsShortDecimal, ShortDecimalPlaces and ShortDecimalValue read.
void ReadShortDecimals(const std::uint64_t* words, const std::uint64_t* lengths, std::size_t count,
                       std::uint64_t* results);

namespace detail {

/// The same without vector instructions.
void ReadShortDecimalsPlain(const std::uint64_t* words, const std::uint64_t* lengths,
                            std::size_t count, std::uint64_t* results);

/// A result: the digits as an eight-digit number (bits 0 to 31), how many digits come before
/// the point or all of them (bits 32 to 39), bit 40 for a text that is no short decimal, bit
/// 41 for a "-", and the number of digits and points (bits 44 to 47).
constexpr int kDigitsBeforeShift = 32;
constexpr std::uint64_t kNoShortDecimal = std::uint64_t{1} << 40;
constexpr int kNegativeShift = 41;
constexpr int kLengthShift = 44;

}  // namespace detail

/// Whether a result of ReadShortDecimals is a short decimal.
inline bool IsShortDecimal(std::uint64_t result) {
  return (result & detail::kNoShortDecimal) == 0;
}

/// The digits after the point of a short decimal.
inline int ShortDecimalPlaces(std::uint64_t result) {
  const auto before = static_cast<int>(result >> detail::kDigitsBeforeShift) & 0xFF;
  const auto length = static_cast<int>(result >> detail::kLengthShift) & 0xF;
  const int afterPoint = length - before - 1;  // -1: no point
  return afterPoint < 0 ? 0 : afterPoint;
}

/// The value of a short decimal, exactly as NumberFromText reads it: the eight-digit number
/// divided by the power of ten of the places after the digits before the point, which is the
/// same quotient of exact numbers, rounded once, and its sign.
inline double ShortDecimalValue(std::uint64_t result) {
  const auto before = static_cast<unsigned>(result >> detail::kDigitsBeforeShift) & 0xFF;
  const double magnitude =
      static_cast<double>(static_cast<std::uint32_t>(result)) / detail::kPowersOfTen[8 - before];
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) |
                               (((result >> detail::kNegativeShift) & 1) << 63));
}

}  // namespace zark
