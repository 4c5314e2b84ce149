// Flow indices of a daily discharge series: quantiles, moving means and the baseflow index by
// two methods. Missing days are NaN; nothing reaches past the ends of the series.

#include "flow_indices.h"

#include "exact_sums.h"

#include <algorithm>
#include <cmath>

namespace zark {

namespace {

constexpr int kBlockDays = 5;
constexpr double kTurningFactor = 0.9;
constexpr std::size_t kShortestRun = 31;
constexpr std::size_t kMirrored = 30;

/// One pass of the Lyne–Hollick filter over `x`: quickflow f starts at the first value and
/// follows f_i = α f_{i−1} + (1 + α)/2 (x_i − x_{i−1}); baseflow is x − f where f > 0, else x.
std::vector<double> FilterPass(const std::vector<double>& x, double alpha) {
  std::vector<double> base(x.size());
  double quick = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    quick = i == 0 ? x[0] : alpha * quick + (1 + alpha) / 2 * (x[i] - x[i - 1]);
    base[i] = quick > 0 ? x[i] - quick : x[i];
  }
  return base;
}

/// The baseflow index of one run of valid days, or none when it carries no flow.
std::optional<double> RunIndexLh(std::span<const double> run, double alpha) {
  const std::size_t n = run.size();
  std::vector<double> padded;
  padded.reserve(n + 2 * kMirrored);
  for (std::size_t k = kMirrored; k >= 1; --k) padded.push_back(run[k]);
  padded.insert(padded.end(), run.begin(), run.end());
  for (std::size_t k = 1; k <= kMirrored; ++k) padded.push_back(run[n - 1 - k]);

  std::vector<double> base = FilterPass(padded, alpha);
  std::reverse(base.begin(), base.end());
  base = FilterPass(base, alpha);
  std::reverse(base.begin(), base.end());
  base = FilterPass(base, alpha);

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

std::vector<double> MovingMeans(std::span<const double> values, int n) {
  const long days = static_cast<long>(values.size());
  const long before = (n - 1) / 2;
  const long after = n - 1 - before;
  std::vector<double> means(values.size(), std::nan(""));
  // Days since the last missing one, to know at once whether a window is whole.
  long validRun = 0;
  for (long end = 0; end < days; ++end) {
    validRun = std::isnan(values[static_cast<std::size_t>(end)]) ? 0 : validRun + 1;
    const long centre = end - after;
    if (validRun < n || centre - before < 0) continue;
    CompensatedSum sum;
    for (long k = centre - before; k <= end; ++k) sum.Add(values[static_cast<std::size_t>(k)]);
    means[static_cast<std::size_t>(centre)] = sum.DividedBy(n);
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
