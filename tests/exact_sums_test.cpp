// SPDX-License-Identifier: GPL-3.0-or-later
// Compensated sums: exact where a plain sum loses digits, and side by side as alone.

#include "exact_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zark {
namespace {

TEST(CompensatedSums, KeepWhatAPlainSumLoses) {
  // 1 + 1e-16 ten million times: a plain sum stays at 1.
  CompensatedSum sum;
  sum.Add(1);
  for (int k = 0; k < 10'000'000; ++k) sum.Add(1e-16);
  EXPECT_DOUBLE_EQ(sum.value(), 1 + 1e-9);
  // n equal values have that value as their mean.
  const std::vector<double> loads(9131, 0.475);
  EXPECT_EQ(*CompensatedMean(loads), 0.475);
  EXPECT_FALSE(CompensatedMean(std::vector<double>{}));
  EXPECT_FALSE(CompensatedMean(std::vector<double>{1e308, 1e308}));
}

TEST(CompensatedSums, SideBySideEachAsAloneAndZeroLeavesThemAsTheyAre) {
  // Terms of mixed signs and sizes; the third sum takes only every third term, the others 0.
  CompensatedSum alone[3];
  CompensatedSums<3> together;
  for (int k = 0; k < 5000; ++k) {
    const double a = std::sin(k) * std::pow(10.0, k % 17 - 8);
    const double b = 1.0 / (k + 1) - 0.001;
    const double c = k % 3 == 0 ? std::exp(k % 40) : 0;
    alone[0].Add(a);
    alone[1].Add(b);
    if (c != 0) alone[2].Add(c);
    together.Add({a, b, c});
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(together[i].sum(), alone[i].sum()) << i;
    EXPECT_EQ(together[i].error(), alone[i].error()) << i;
  }
}

}  // namespace
}  // namespace zark
