// SPDX-License-Identifier: GPL-3.0-or-later
#include "number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace zark {
namespace {

struct ReadCase {
  const char* text;
  double expected;
};

// Digits are gathered across spaces, tabs and LF ("7 1990" is 71990, "\t4\n2" is 42) but CR stops
// them; reading stops at the first other character or second point; text without digits reads as 0
// rather than failing; D or d marks the exponent like E, spaces inside it are skipped ("3E + 2" is
// 300), and an exponent without digits is dropped ("1E+" is 1).
TEST(NumberFromText, ReadsTheFieldRule) {
  const ReadCase cases[] = {
      {"7 1990", 71990},
      {"12.5 mg", 12.5},
      {" 1 234.5 sq mi", 1234.5},
      {"\t4\n2", 42},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {".", 0},
      {"+4", 4},
      {"-0.5", -0.5},
      {".25", 0.25},
      {"5.", 5},
      {"1.2.3", 1.2},
      {"1\r2", 1},
      {"1.5E3", 1500},
      {"1.5e3", 1500},
      {"1.5D3", 1500},
      {"2d-2", 0.02},
      {"3E + 2", 300},
      {"1e", 1},
      {"1E+", 1},
      {"1Ex", 1},
      {"0.1", 0.1},
      {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
      {"1.7976931348623157e308", DBL_MAX},
      {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
      {"1E-999999999", 0},
      {"0E999999999", 0},
      {"-99", -99},
  };
  // ASSERT stops the test before a missing value is dereferenced.
  for (const auto& c : cases) {
    const auto value = NumberFromText(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, c.expected) << c.text;
  }
}

// Every digit counts: 400 zeros after the point put the 1 far below the smallest denormal, about
// 4.9e-324, so it reads as 0, and 1 with 300 zeros then e-300 is exactly 1.
TEST(NumberFromText, ReadsNumbersOfThousandsOfDigitsExactly) {
  EXPECT_EQ(NumberFromText(std::string(3000, '0') + "12.5"), 12.5);
  EXPECT_EQ(NumberFromText("0." + std::string(400, '0') + "1"), 0.0);
  EXPECT_EQ(NumberFromText("1" + std::string(300, '0')), 1e300);
  EXPECT_EQ(NumberFromText("1" + std::string(300, '0') + "e-300"), 1.0);
}

// Too large values read as empty, not infinity: 1.7976931348623159e308 lies past the halfway point
// between DBL_MAX and 2^1024, so it would round up to infinity.
TEST(NumberFromText, NumbersBeyondTheDoubleRangeAreEmpty) {
  for (const std::string& text :
       std::vector<std::string>{"1E999999999", "1e309", "-1e309", "1.7976931348623159e308",
                                "1" + std::string(400, '0'), "1e99999999999999999999999"}) {
    EXPECT_FALSE(NumberFromText(text).has_value()) << text;
  }
}

TEST(ToSingle, RoundsAndRejectsWhatRoundsToInfinity) {
  EXPECT_EQ(ToSingle(0.1), 0.1f);
  EXPECT_EQ(ToSingle(FLT_MAX), FLT_MAX);
  EXPECT_EQ(ToSingle(-FLT_MAX), -FLT_MAX);
  // A value below the float range rounds to 0 and is kept.
  EXPECT_EQ(ToSingle(1e-50), 0.0f);
  // FLT_MAX is 2^128 - 2^104, so 2^128 - 2^103 lies halfway to 2^128; round half to even goes up
  // to infinity there and the value is rejected, while the double just below rounds to FLT_MAX.
  const double halfwayToInfinity = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  EXPECT_EQ(ToSingle(std::nextafter(halfwayToInfinity, 0.0)), FLT_MAX);
  EXPECT_FALSE(ToSingle(halfwayToInfinity).has_value());
  EXPECT_FALSE(ToSingle(-halfwayToInfinity).has_value());
  EXPECT_FALSE(ToSingle(1e300).has_value());
}

struct WholeCase {
  const char* text;
  char separator;
  std::optional<std::int32_t> expected;
};

TEST(WholeNumberFromText, ReadsWholeNumbersAndRoundsHalfToEven) {
  const WholeCase cases[] = {
      {"403512", '.', 403512},
      {"  -12 ", '.', -12},
      {"+7", '.', 7},
      {"12.5", '.', 12},
      {"13.5", '.', 14},
      {"12.51", '.', 13},
      {"12.4999", '.', 12},
      {"-12.5", '.', -12},
      {"-13.5", '.', -14},
      {"12,5", ',', 12},
      {"12,6", ',', 13},
      {"2147483647", '.', 2147483647},
      {"-2147483648", '.', INT32_MIN},
      {"12,5", '.', std::nullopt},
      {"12.5", ',', std::nullopt},
      {"", '.', std::nullopt},
      {"   ", '.', std::nullopt},
      {"1 2", '.', std::nullopt},
      {"12.", '.', std::nullopt},
      {".5", '.', std::nullopt},
      {"-", '.', std::nullopt},
      {"0x10", '.', std::nullopt},
      {"1e3", '.', std::nullopt},
      {"\t12", '.', std::nullopt},
      {"2147483648", '.', std::nullopt},
      {"2147483647.5", '.', std::nullopt},
      {"-2147483649", '.', std::nullopt},
      {"99999999999999999999999", '.', std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WholeNumberFromText(c.text, c.separator), c.expected)
        << '"' << c.text << "\" with " << c.separator;
  }
}

struct WriteCase {
  double value;
  bool single;
  int decimals;
  char separator;
  const char* expected;
};

TEST(FormatNumber, RoundsTheShortestFormHalfAwayFromZero) {
  // The shortest text of the value is rounded half away from zero: 2.675f as a float is "2.675"
  // and gives 2.68, but widened to double its shortest text lies just below 2.675 and gives 2.67.
  // A result that rounds to zero drops its sign, as -0.004 does; FLT_MAX as a float writes its
  // shortest digits followed by zeros.
  const WriteCase cases[] = {
      {9.125, true, 2, '.', "9.13"},
      {9.125, true, 2, ',', "9,13"},
      {-99, true, 2, '.', "-99.00"},
      {-99, true, 0, '.', "-99"},
      {-99, false, 6, ',', "-99,000000"},
      {2.5, false, 0, '.', "3"},
      {-2.5, false, 0, '.', "-3"},
      {0.5, false, 0, '.', "1"},
      {0.49999, false, 0, '.', "0"},
      {1.005, false, 2, '.', "1.01"},
      {9.95, false, 1, '.', "10.0"},
      {999.9996, false, 3, '.', "1000.000"},
      {0.0001, false, 0, '.', "0"},
      {-0.004, false, 2, '.', "0.00"},
      {-0.0, false, 2, '.', "0.00"},
      {-0.5, false, 0, '.', "-1"},
      {-0.0000004, false, 6, '.', "0.000000"},
      {1e-7, true, 6, '.', "0.000000"},
      {5e-7, false, 6, '.', "0.000001"},
      {258.984649, false, 2, '.', "258.98"},
      {40.58666666666667, false, 6, '.', "40.586667"},
      {1234567.0, false, 0, '.', "1234567"},
      {2.675f, true, 2, '.', "2.68"},
      {2.675f, false, 2, '.', "2.67"},
      {FLT_MAX, true, 0, '.', "340282350000000000000000000000000000000"},
      {1e21, false, 1, '.', "1000000000000000000000.0"},
  };
  for (const auto& c : cases) {
    const std::string text =
        c.single ? FormatNumber(static_cast<float>(c.value), c.decimals, c.separator)
                 : FormatNumber(c.value, c.decimals, c.separator);
    EXPECT_EQ(text, c.expected) << c.value << (c.single ? " as float" : " as double");
  }
}

TEST(FormatNumber, WritesTheExtremesOfADouble) {
  // DBL_MAX has 309 digits before the point; with the point and two decimals that is 312
  // characters, the first 17 being its shortest form.
  const std::string largest = FormatNumber(DBL_MAX, 2, '.');
  EXPECT_EQ(largest.substr(0, 17), "17976931348623157");
  EXPECT_EQ(largest.size(), 309u + 3u);
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::denorm_min(), 6, '.'), "0.000000");
}

}  // namespace
}  // namespace zark
