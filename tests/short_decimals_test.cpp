// SPDX-License-Identifier: GPL-3.0-or-later
#include "simd/short_decimals.h"

#include "number_text.h"
#include "vector_levels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zark {
namespace {

/// Whether a text has the form of a short decimal: an optional "-", then digits and points,
/// eight characters at most in all, at least one digit and at most one point.
bool HasShortForm(const std::string& text) {
  if (text.size() > 8) return false;
  const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  int points = 0;
  int digits = 0;
  for (char ch : text.substr(start)) {
    if (ch == '.') {
      ++points;
    } else if (ch >= '0' && ch <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  return points <= 1 && digits >= 1;
}

/// The texts as the reader hands them over: their first eight bytes (what follows them in the
/// line after the end) and their length.
struct Batch {
  std::vector<std::string> texts;
  std::vector<std::uint64_t> words;
  std::vector<std::uint64_t> lengths;

  void Add(const std::string& text) {
    const std::string buffer = text + " 12345678";
    std::uint64_t word;
    std::memcpy(&word, buffer.data(), sizeof word);
    texts.push_back(text);
    words.push_back(word);
    lengths.push_back(text.size());
  }
};

/// Every result against the form and against the general rule, which reads the same value.
void ExpectAgreesWithTheGeneralRule(const Batch& batch, const std::vector<std::uint64_t>& results) {
  for (std::size_t i = 0; i < results.size(); ++i) {
    const std::string& text = batch.texts[i];
    ASSERT_EQ(IsShortDecimal(results[i]), HasShortForm(text)) << text;
    if (!IsShortDecimal(results[i])) continue;
    const double value = ShortDecimalValue(results[i]);
    const std::size_t point = text.find('.');
    const int places = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    ASSERT_EQ(ShortDecimalPlaces(results[i]), places) << text;
    const auto general = detail::NumberFromTextInGeneral(text);
    ASSERT_TRUE(general.has_value()) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(*general)) << text;
    double simple = 0;
    ASSERT_TRUE(detail::SimpleDecimal(text, simple)) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(simple)) << text;
  }
}

TEST(ReadShortDecimals, AgreesWithTheGeneralRule) {
  // Texts of signs, digits, points and other bytes, and every form of a short decimal: sign or
  // none, then up to eight characters, digits with a point before any of them, after the last
  // or none, drawn at random and with the extremes 0 and 9.
  std::mt19937 random(17);
  const char alphabet[] = "0123456789.-+ e/:";
  Batch batch;
  for (int round = 0; round < 100000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 10);
    for (int i = 0; i < length; ++i) {
      text += alphabet[round % 3 == 0 ? random() % 17 : random() % 12];
    }
    batch.Add(text);
  }
  for (int negative = 0; negative <= 1; ++negative) {
    for (int digits = 1; digits <= 8 - negative; ++digits) {
      for (int point = -1; point <= (digits + negative < 8 ? digits : -1); ++point) {
        for (int round = 0; round < 40; ++round) {
          std::string text = negative ? "-" : "";
          for (int i = 0; i < digits; ++i) {
            if (i == point) text += '.';
            text += static_cast<char>('0' + (round == 0 ? 0 : round == 1 ? 9 : random() % 10));
          }
          if (point == digits) text += '.';
          batch.Add(text);
        }
      }
    }
  }
  for (const char* text : {"0.046", "-99", "12345678", ".5", "5.", "-", ".", "1..2", "1.2.3", "+1",
                           "1e5", "--1", "-0", "-.", "9999999.", "1\t2"}) {
    batch.Add(text);
  }

  std::vector<std::uint64_t> plain(batch.words.size());
  detail::ReadShortDecimalsPlain(batch.words.data(), batch.lengths.data(), plain.size(),
                                 plain.data());
  ExpectAgreesWithTheGeneralRule(batch, plain);
  long shortCount = 0;
  for (std::uint64_t result : plain) shortCount += IsShortDecimal(result);
  EXPECT_GT(shortCount, 10000);

  // Each form of the vector code, also on counts that leave lanes over.
  testing::ForEachVectorLevel([&] {
    for (const std::size_t count : {batch.words.size(), std::size_t{5}, std::size_t{1}}) {
      std::vector<std::uint64_t> results(count);
      ReadShortDecimals(batch.words.data(), batch.lengths.data(), count, results.data());
      ASSERT_TRUE(std::equal(results.begin(), results.end(), plain.begin()));
    }
  });
}

}  // namespace
}  // namespace zark
