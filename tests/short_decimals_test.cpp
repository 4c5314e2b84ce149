#include "short_decimals.h"

#include "vector_levels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace zark {
namespace {

TEST(ReadShortDecimals, AgreesWithTheOneAtATimeParser) {
  // Texts of signs, digits, points and other bytes, and every form of a short decimal; both the
  // code the processor gets and the plain code, for any number of texts (lanes left over too).
  std::mt19937 random(17);
  const char alphabet[] = "0123456789.-+ e/:";
  std::vector<std::string> texts;
  for (int round = 0; round < 100000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 10);
    for (int i = 0; i < length; ++i) {
      text += alphabet[round % 3 == 0 ? random() % 17 : random() % 12];
    }
    texts.push_back(text);
  }
  for (int negative = 0; negative <= 1; ++negative) {
    for (int digits = 1; digits <= 8; ++digits) {
      for (int point = -1; point <= (digits < 8 ? digits : -1); ++point) {
        for (int round = 0; round < 20; ++round) {
          std::string text = negative ? "-" : "";
          for (int i = 0; i < digits; ++i) {
            if (i == point) text += '.';
            text += static_cast<char>('0' + (round == 0 ? 0 : round == 1 ? 9 : random() % 10));
          }
          if (point == digits) text += '.';
          texts.push_back(text);
        }
      }
    }
  }

  std::vector<std::string> buffers;
  std::vector<std::uint64_t> words;
  std::vector<std::uint64_t> lengths;
  for (const auto& text : texts) {
    const std::string buffer = text + " 12345678";
    const std::size_t negative = buffer[0] == '-';
    if (text.size() - negative - 1 >= 8) continue;  // no short decimal: the reader never asks
    std::uint64_t word;
    std::memcpy(&word, buffer.data() + negative, sizeof word);
    buffers.push_back(buffer);
    words.push_back(word);
    lengths.push_back(text.size() - negative);
  }
  testing::ForEachVectorLevel([&] {
    for (const std::size_t count : {words.size(), std::size_t{5}, std::size_t{1}}) {
      std::vector<std::uint64_t> results(count);
      std::vector<std::uint64_t> plain(count);
      ReadShortDecimals(words.data(), lengths.data(), count, results.data());
      detail::ReadShortDecimalsPlain(words.data(), lengths.data(), count, plain.data());
      long shortCount = 0;
      for (std::size_t i = 0; i < count; ++i) {
        const std::string& buffer = buffers[i];
        const std::size_t size = lengths[i] + (buffer[0] == '-');
        double expected = 0;
        const bool isShort = detail::ShortDecimal(buffer.data(), size, expected);
        ASSERT_EQ(IsShortDecimal(results[i]), isShort) << buffer.substr(0, size);
        ASSERT_EQ(IsShortDecimal(plain[i]), isShort) << buffer.substr(0, size);
        if (!isShort) continue;
        ++shortCount;
        for (const std::uint64_t result : {results[i], plain[i]}) {
          ASSERT_EQ(std::bit_cast<std::uint64_t>(ShortDecimalValue(result, buffer[0] == '-')),
                    std::bit_cast<std::uint64_t>(expected))
              << buffer.substr(0, size);
        }
      }
      if (count > 1000) {
        EXPECT_GT(shortCount, 5000);
      }
    }
  });
}

}  // namespace
}  // namespace zark
