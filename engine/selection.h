// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace zark {

/// Rearranges [first, last) as std::nth_element does: the value that a sort would put at `nth`
/// is there, none after it goes before it and none before it goes after it (by `before`).
///
/// The partitions move every value without a branch on the comparison (Lomuto's scheme, the
/// write position advanced by the comparison's result): the comparisons of a selection are
/// as good as random, and a processor guessing them wrongly half the time spends most of the
/// selection waiting. Values equal to the pivot get a part of their own, so that repeated
/// values (daily flows written to three decimals) cannot make it slow; a selection that still
/// takes too many rounds is finished by std::nth_element.
template <typename Before = std::less<>>
void SelectNth(double* first, double* nth, double* last, Before before = {}) {
  constexpr std::ptrdiff_t kSmall = 16;
  int rounds = 2 * std::bit_width(static_cast<std::size_t>(last - first)) + 4;
  while (last - first > kSmall) {
    if (rounds-- == 0) {
      std::nth_element(first, nth, last, before);
      return;
    }
    // The median of the first, middle and last values.
    double a = *first, b = first[(last - first) / 2], c = last[-1];
    if (before(b, a)) std::swap(a, b);
    if (before(c, b)) std::swap(b, c);
    if (before(b, a)) std::swap(a, b);
    const double pivot = b;
    // [first, lower) goes before the pivot, [lower, upper) is equal to it, the rest after it.
    double* lower = first;
    for (double* read = first; read != last; ++read) {
      const double value = *read;
      const bool goes = before(value, pivot);
      *read = *lower;
      *lower = value;
      lower += goes;
    }
    if (nth < lower) {
      last = lower;
      continue;
    }
    double* upper = lower;
    for (double* read = lower; read != last; ++read) {
      const double value = *read;
      const bool goes = !before(pivot, value);
      *read = *upper;
      *upper = value;
      upper += goes;
    }
    if (nth < upper) return;
    first = upper;
  }
  std::sort(first, last, before);
}

/// An unsigned key for a number that orders as the numbers do (NaN aside); −0 has the key of +0.
inline std::uint64_t OrderKey(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value + 0.0);
  return bits ^ ((std::uint64_t{0} - (bits >> 63)) | (std::uint64_t{1} << 63));
}

/// Numbers sorted into buckets by their keys, without a sort: up to 2048 buckets of equal key
/// width from the least key to the greatest (for positive numbers, buckets spaced about evenly
/// in the logarithm), every number of a bucket before those of the next. Finding where a place
/// of the order lies, and gathering only that bucket, takes two passes over the numbers where
/// a selection takes several.
class OrderBuckets {
public:
  /// Buckets for `values`, which hold no NaN.
  explicit OrderBuckets(std::span<const double> values);

  std::size_t size() const { return m_counts.size(); }
  std::size_t BucketOf(double value) const {
    return static_cast<std::size_t>((OrderKey(value) - m_least) >> m_shift);
  }
  /// How many of the numbers fall into `bucket`.
  std::size_t Count(std::size_t bucket) const { return m_counts[bucket]; }

private:
  std::uint64_t m_least = 0;
  int m_shift = 0;
  std::vector<std::uint32_t> m_counts;
};

/// The values that an ascending sort of `values` (no NaN) would put at each of `ranks`
/// (ascending, each below the number of values), in rank order; `values` is left as it is.
std::vector<double> OrderStatistics(std::span<const double> values,
                                    std::span<const std::size_t> ranks);

/// The greatest of some numbers in descending order, ordered only as far as they are asked
/// for: each step gathers the buckets that hold the next tenth of them and sorts those alone.
class GreatestFirst {
public:
  /// For `values` (no NaN), which must outlive it.
  explicit GreatestFirst(std::span<const double> values);

  /// The k-th greatest value, from 0; k below the number of values.
  double operator[](std::size_t k) {
    while (k >= m_sorted.size()) Extend(k);
    return m_sorted[k];
  }

private:
  void Extend(std::size_t k);

  std::span<const double> m_values;
  OrderBuckets m_buckets;
  std::size_t m_step;
  std::size_t m_nextBucket;  ///< the greatest bucket not yet gathered, plus one
  std::vector<double> m_sorted;
};

}  // namespace zark
