// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the field number rule, the whole-number rule and the writing rule.
//
// What must hold: a number read is finite; written back under every pattern it is a plain
// decimal; the eight-byte parser agrees with the general rule wherever it takes a text.

#include "fuzz_check.h"
#include "number_text.h"
#include "simd/short_decimals.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool IsPlainDecimal(const std::string& text, char separator) {
  std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  std::size_t digits = 0;
  bool separatorSeen = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
    } else if (text[i] == separator && !separatorSeen && digits > 0) {
      separatorSeen = true;
    } else {
      return false;
    }
  }
  return digits > 0 && text.back() != separator;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto value = zark::NumberFromText(text);
  if (value) {
    FUZZ_CHECK(std::isfinite(*value));
    for (int decimals : {0, 1, 2, 6}) {
      FUZZ_CHECK(IsPlainDecimal(zark::FormatNumber(*value, decimals, ','), ','));
      const auto single = zark::ToSingle(*value);
      if (single) FUZZ_CHECK(IsPlainDecimal(zark::FormatNumber(*single, decimals, '.'), '.'));
    }
  }

  // A short decimal read many at a time equals the general rule's value.
  {
    const std::string padded = std::string(text) + "        ";
    std::uint64_t word;
    std::memcpy(&word, padded.data(), sizeof word);
    const std::uint64_t length = size;
    std::uint64_t result = 0;
    std::uint64_t plain = 0;
    zark::ReadShortDecimals(&word, &length, 1, &result);
    zark::detail::ReadShortDecimalsPlain(&word, &length, 1, &plain);
    FUZZ_CHECK(result == plain);
    if (zark::IsShortDecimal(result)) {
      const double fast = zark::ShortDecimalValue(result);
      const auto general = zark::detail::NumberFromTextInGeneral(text);
      FUZZ_CHECK(general.has_value());
      FUZZ_CHECK(*general == fast && std::signbit(*general) == std::signbit(fast));
    }
  }

  double simple = 0;
  if (zark::detail::SimpleDecimal(text, simple)) {
    const auto general = zark::detail::NumberFromTextInGeneral(text);
    FUZZ_CHECK(general.has_value() && *general == simple);
  }

  for (char separator : {'.', ','}) {
    const auto whole = zark::WholeNumberFromText(text, separator);
    if (whole) FUZZ_CHECK(text.find_first_not_of(" +-0123456789.,") == std::string_view::npos);
  }
  return 0;
}
