// SPDX-License-Identifier: GPL-3.0-or-later
// Flow indices of a daily discharge series: quantiles, moving means and the baseflow index by
// two methods. Missing days are NaN; nothing reaches past the ends of the series.

#include "flow_indices.h"

#include "exact_sums.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zark {

namespace {

constexpr int kBlockDays = 5;

/// a + b as the rounded sum and its exact error (Knuth's TwoSum).
std::pair<double, double> TwoSum(double a, double b) {
  const double sum = a + b;
  const double bPart = sum - a;
  const double aPart = sum - bPart;
  return {sum, (a - aPart) + (b - bPart)};
}
constexpr double kTurningFactor = 0.9;
constexpr std::size_t kShortestRun = 31;
constexpr std::size_t kMirrored = 30;

/// One pass of the Lyne–Hollick filter over `x`, forward or backward, which it replaces by its
/// baseflow: quickflow f starts at the first value met and follows
/// f_i = α f_{i−1} + (1 + α)/2 (x_i − x_{i−1}); baseflow is x − f where f > 0, else x.
void FilterPass(std::vector<double>& x, double alpha, bool backward) {
  const std::size_t n = x.size();
  double quick = 0;
  double previous = 0;
  for (std::size_t step = 0; step < n; ++step) {
    const std::size_t i = backward ? n - 1 - step : step;
    const double value = x[i];
    quick = step == 0 ? value : alpha * quick + (1 + alpha) / 2 * (value - previous);
    previous = value;
    x[i] = value - std::max(quick, 0.0);  // without a branch that no predictor guesses
  }
}

/// The baseflow index of one run of valid days, or none when it carries no flow.
std::optional<double> RunIndexLh(std::span<const double> run, double alpha) {
  const std::size_t n = run.size();
  std::vector<double> padded;
  padded.reserve(n + 2 * kMirrored);
  for (std::size_t k = kMirrored; k >= 1; --k) padded.push_back(run[k]);
  padded.insert(padded.end(), run.begin(), run.end());
  for (std::size_t k = 1; k <= kMirrored; ++k) padded.push_back(run[n - 1 - k]);

  std::vector<double>& base = padded;
  FilterPass(base, alpha, false);
  FilterPass(base, alpha, true);
  FilterPass(base, alpha, false);

  CompensatedSum baseflow;
  CompensatedSum flow;
  for (std::size_t i = 0; i < n; ++i) {
    baseflow.Add(std::max(base[kMirrored + i], 0.0));
    flow.Add(run[i]);
  }
  if (!(flow.value() > 0)) return std::nullopt;
  return baseflow.value() / flow.value();
}

}  // namespace

std::optional<double> QuantileType7(std::span<const double> sorted, double q) {
  if (sorted.empty()) return std::nullopt;
  const double h = static_cast<double>(sorted.size() - 1) * q;
  const double whole = std::floor(h);
  const auto k = static_cast<std::size_t>(whole);
  if (k + 1 >= sorted.size()) return sorted.back();
  return sorted[k] + (h - whole) * (sorted[k + 1] - sorted[k]);
}

std::vector<std::optional<double>> SelectQuantilesType7(std::vector<double>& values,
                                                        std::span<const double> probabilities) {
  std::vector<std::optional<double>> quantiles(probabilities.size());
  if (values.empty()) return quantiles;
  std::vector<std::size_t> order(probabilities.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return probabilities[a] < probabilities[b]; });
  // Each place is selected among the values above the place before; the value after a place
  // is the least of those above it.
  std::size_t from = 0;
  const auto begin = values.begin();
  for (const std::size_t k : order) {
    const double h = static_cast<double>(values.size() - 1) * probabilities[k];
    const double whole = std::floor(h);
    const auto place = static_cast<std::size_t>(whole);
    if (place >= from) {
      std::nth_element(begin + static_cast<std::ptrdiff_t>(from),
                       begin + static_cast<std::ptrdiff_t>(place), values.end());
      from = place;
    }
    const double low = values[place];
    if (place + 1 >= values.size() || h == whole) {
      quantiles[k] = low;
      continue;
    }
    const double high =
        *std::min_element(begin + static_cast<std::ptrdiff_t>(place) + 1, values.end());
    quantiles[k] = low + (h - whole) * (high - low);
  }
  return quantiles;
}

std::vector<double> MovingMeans(std::span<const double> values, int n) {
  const std::size_t days = values.size();
  const auto before = static_cast<std::size_t>((n - 1) / 2);
  const auto after = static_cast<std::size_t>(n) - 1 - before;
  std::vector<double> means(days, std::nan(""));
  // Running sums as unevaluated pairs (sum, error), formed exactly with TwoSum, so that a
  // window's sum is the difference of two of them to nearly twice double precision. Missing
  // days add nothing: no window that holds one is formed.
  std::vector<double> sums(days + 1, 0.0);
  std::vector<double> errors(days + 1, 0.0);
  std::vector<std::size_t> missingUpTo(days + 1, 0);
  for (std::size_t k = 0; k < days; ++k) {
    const bool missing = std::isnan(values[k]);
    const double value = missing ? 0 : values[k];
    const auto [sum, error] = TwoSum(sums[k], value);
    sums[k + 1] = sum;
    errors[k + 1] = errors[k] + error;
    missingUpTo[k + 1] = missingUpTo[k] + missing;
  }
  for (std::size_t centre = before; centre + after < days; ++centre) {
    const std::size_t first = centre - before;
    const std::size_t end = centre + after + 1;
    if (missingUpTo[end] != missingUpTo[first]) continue;
    const auto [sum, error] = TwoSum(sums[end], -sums[first]);
    CompensatedSum window;
    window.Add(sum);
    window.Add(error + (errors[end] - errors[first]));
    means[centre] = window.DividedBy(n);
  }
  return means;
}

std::optional<double> BaseflowIndexIh(std::span<const double> q) {
  // The least value of each block and its day; no day when the block has no valid value.
  struct Minimum {
    double value = 0;
    long day = -1;
  };
  const long days = static_cast<long>(q.size());
  std::vector<Minimum> blocks;
  for (long start = 0; start < days; start += kBlockDays) {
    Minimum least;
    for (long k = start; k < std::min(days, start + kBlockDays); ++k) {
      const double value = q[static_cast<std::size_t>(k)];
      if (!std::isnan(value) && (least.day < 0 || value < least.value)) least = {value, k};
    }
    blocks.push_back(least);
  }
  std::vector<Minimum> turning;
  for (std::size_t b = 1; b + 1 < blocks.size(); ++b) {
    const Minimum& m = blocks[b];
    if (m.day < 0 || blocks[b - 1].day < 0 || blocks[b + 1].day < 0) continue;
    const double limit = kTurningFactor * m.value;
    if (limit <= blocks[b - 1].value && limit <= blocks[b + 1].value) turning.push_back(m);
  }
  if (turning.empty()) return std::nullopt;

  CompensatedSum baseflow;
  CompensatedSum flow;
  const auto add = [&](long day, double base) {
    const double value = q[static_cast<std::size_t>(day)];
    if (std::isnan(value)) return;
    baseflow.Add(std::min(base, value));
    flow.Add(value);
  };
  add(turning.front().day, turning.front().value);
  for (std::size_t t = 1; t < turning.size(); ++t) {
    const Minimum& from = turning[t - 1];
    const Minimum& to = turning[t];
    const double span = static_cast<double>(to.day - from.day);
    for (long day = from.day + 1; day <= to.day; ++day) {
      const double share = static_cast<double>(day - from.day) / span;
      add(day, from.value + share * (to.value - from.value));
    }
  }
  if (!(flow.value() > 0)) return std::nullopt;
  return baseflow.value() / flow.value();
}

std::optional<double> BaseflowIndexLh(std::span<const double> q, double alpha) {
  CompensatedSum weighted;
  double length = 0;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= q.size(); ++k) {
    if (k < q.size() && !std::isnan(q[k])) continue;
    if (k - start >= kShortestRun) {
      if (const auto index = RunIndexLh(q.subspan(start, k - start), alpha)) {
        weighted.Add(*index * static_cast<double>(k - start));
        length += static_cast<double>(k - start);
      }
    }
    start = k + 1;
  }
  if (length == 0) return std::nullopt;
  return weighted.value() / length;
}

}  // namespace zark
