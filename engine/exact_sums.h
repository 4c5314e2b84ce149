// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

namespace zark {

/// a + b as the rounded sum and its exact error, without a branch on which term is larger
/// (Knuth's TwoSum: a branch that follows the signs of the terms is often guessed wrong). For
/// doubles, and for vectors of them element by element. Always inlined, and the terms taken by
/// reference: a vector of four doubles is passed to a function by value only with AVX.
template <typename T>
[[gnu::always_inline]] inline std::pair<T, T> TwoSum(const T& a, const T& b) {
  const T sum = a + b;
  const T bPart = sum - a;
  const T aPart = sum - bPart;
  return {sum, (a - aPart) + (b - bPart)};
}

/// A sum with its running error (Neumaier's variant of Kahan's summation): sum() + error()
/// carries the sum's value to nearly twice the precision of a double.
class CompensatedSum {
public:
  CompensatedSum() = default;
  /// A sum with its running error, as sum() and error() give them.
  CompensatedSum(double sum, double error) : m_sum(sum), m_error(error) {}

  void Add(double value) {
    const auto [sum, error] = TwoSum(m_sum, value);
    m_error += error;
    m_sum = sum;
  }
  double sum() const { return m_sum; }
  double error() const { return m_error; }
  double value() const { return m_sum + m_error; }

  /// The sum divided by `n`: the quotient, then the remainder of the division (formed exactly
  /// with a fused multiply-add) divided and added, so that n equal values give that value.
  double DividedBy(double n) const {
    const double quotient = m_sum / n;
    const double remainder = std::fma(-quotient, n, m_sum) + m_error;
    return quotient + remainder / n;
  }

private:
  double m_sum = 0;
  double m_error = 0;
};

namespace detail {

#if defined(__GNUC__)
template <std::size_t Width>
struct DoubleVector;
template <>
struct DoubleVector<2> {
  using Type = double __attribute__((vector_size(16)));
};
template <>
struct DoubleVector<4> {
  using Type = double __attribute__((vector_size(32)));
};
#endif

}  // namespace detail

/// N compensated sums side by side, each formed as CompensatedSum forms it: the same operations
/// on each, several sums to a vector operation. A term of 0 leaves a sum as it is (a sum of terms
/// of which none is −0 never is −0), so that a day can be left out of some of the sums without a
/// branch.
template <std::size_t N>
class CompensatedSums {
public:
  void Add(const std::array<double, N>& values) {
    for (std::size_t p = 0; p < kGroups; ++p) {
      Group value;
      for (std::size_t i = 0; i < kWidth; ++i) {
        value[i] = kWidth * p + i < N ? values[kWidth * p + i] : 0.0;
      }
      const auto [sum, error] = TwoSum(m_sum[p], value);
      m_error[p] += error;
      m_sum[p] = sum;
    }
  }
  CompensatedSum operator[](std::size_t i) const {
    return {m_sum[i / kWidth][i % kWidth], m_error[i / kWidth][i % kWidth]};
  }

private:
  /// Two sums to a vector, or four where there are more than two (a vector of four is two of
  /// two where the processor has none).
  static constexpr std::size_t kWidth = N > 2 ? 4 : 2;
#if defined(__GNUC__)
  using Group = typename detail::DoubleVector<kWidth>::Type;
#else
  /// Numbers with the operations that the sums use, element by element.
  struct Group {
    double v[kWidth];
    double& operator[](std::size_t i) { return v[i]; }
    double operator[](std::size_t i) const { return v[i]; }
    friend Group operator+(Group a, Group b) {
      for (std::size_t i = 0; i < kWidth; ++i) a.v[i] += b.v[i];
      return a;
    }
    friend Group operator-(Group a, Group b) {
      for (std::size_t i = 0; i < kWidth; ++i) a.v[i] -= b.v[i];
      return a;
    }
    Group& operator+=(Group b) { return *this = *this + b; }
  };
#endif
  static constexpr std::size_t kGroups = (N + kWidth - 1) / kWidth;
  Group m_sum[kGroups] = {};
  Group m_error[kGroups] = {};
};

/// The mean of `values` from their compensated sum; none for no values or a mean that is not
/// finite.
inline std::optional<double> CompensatedMean(std::span<const double> values) {
  if (values.empty()) return std::nullopt;
  CompensatedSum sum;
  for (double value : values) sum.Add(value);
  const double mean = sum.DividedBy(static_cast<double>(values.size()));
  if (!std::isfinite(mean)) return std::nullopt;
  return mean;
}

}  // namespace zark
