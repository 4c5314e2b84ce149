// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <functional>
#include <utility>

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

}  // namespace zark
