// SPDX-License-Identifier: GPL-3.0-or-later
// Flow indices of a daily discharge series: quantiles, moving means and the baseflow index by
// two methods. Missing days are NaN; nothing reaches past the ends of the series.

#include "flow_indices.h"

#include "exact_sums.h"
#include "selection.h"
#include "simd/cpu_clones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zark {

namespace {

constexpr int kBlockDays = 5;

constexpr double kTurningFactor = 0.9;
constexpr std::size_t kShortestRun = 31;
constexpr std::size_t kMirrored = 30;

/// max(x, 0) without a branch (a compiler may form std::max with one, which the signs of the
/// quickflow make a poor guess).
double PositivePart(double x) {
#if defined(__SSE2__)
  return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(x), _mm_setzero_pd()));
#else
  return x > 0 ? x : 0;
#endif
}

/// Runs filtered side by side: each pass is one chain of dependent steps per run, so four runs
/// taken in step keep the processor busy where one would leave it waiting.
constexpr std::size_t kRunsInStep = 4;

/// The state of one pass of the Lyne–Hollick filter over one run.
struct FilterState {
  double* x;
  std::size_t n;
  double quick = 0;
  double previous = 0;
};

/// Step `step` of a pass over a run, forward or backward: quickflow f starts at the first value
/// met and follows f_i = α f_{i−1} + (1 + α)/2 (x_i − x_{i−1}); the value is replaced by its
/// baseflow, x − f where f > 0, else x.
ZARK_INLINE_ALWAYS void FilterStep(FilterState& run, std::size_t step, double alpha,
                                   bool backward) {
  const std::size_t i = backward ? run.n - 1 - step : step;
  const double value = run.x[i];
  run.quick = step == 0 ? value : alpha * run.quick + (1 + alpha) / 2 * (value - run.previous);
  run.previous = value;
  run.x[i] = value - PositivePart(run.quick);
}

/// One pass over each of up to four runs, in step as far as the shortest reaches, then each on
/// its own. The runs of a group have similar lengths.
void FilterPass(std::span<std::vector<double>> runs, double alpha, bool backward) {
  FilterState state[kRunsInStep];
  std::size_t shortest = runs.empty() ? 0 : runs[0].size();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    state[r] = {runs[r].data(), runs[r].size()};
    shortest = std::min(shortest, runs[r].size());
  }
  std::size_t step = 0;
  if (runs.size() == kRunsInStep) {
    // Local copies, so that the four chains stay in registers.
    FilterState a = state[0], b = state[1], c = state[2], d = state[3];
    for (; step < shortest; ++step) {
      FilterStep(a, step, alpha, backward);
      FilterStep(b, step, alpha, backward);
      FilterStep(c, step, alpha, backward);
      FilterStep(d, step, alpha, backward);
    }
    state[0] = a, state[1] = b, state[2] = c, state[3] = d;
  }
  for (std::size_t r = 0; r < runs.size(); ++r) {
    FilterState one = state[r];
    for (std::size_t k = step; k < one.n; ++k) FilterStep(one, k, alpha, backward);
  }
}

/// The baseflow index of each of `runs` (runs of valid days), or none when one carries no flow.
void RunIndicesLh(std::span<const std::span<const double>> runs, double alpha,
                  std::span<std::optional<double>> indices) {
  std::vector<double> padded[kRunsInStep];
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::span<const double> run = runs[r];
    const std::size_t n = run.size();
    padded[r].reserve(n + 2 * kMirrored);
    for (std::size_t k = kMirrored; k >= 1; --k) padded[r].push_back(run[k]);
    padded[r].insert(padded[r].end(), run.begin(), run.end());
    for (std::size_t k = 1; k <= kMirrored; ++k) padded[r].push_back(run[n - 1 - k]);
  }
  const std::span<std::vector<double>> base(padded, runs.size());
  FilterPass(base, alpha, false);
  FilterPass(base, alpha, true);
  FilterPass(base, alpha, false);

  for (std::size_t r = 0; r < runs.size(); ++r) {
    CompensatedSums<2> sums;  // of baseflow and flow
    for (std::size_t i = 0; i < runs[r].size(); ++i) {
      sums.Add({PositivePart(base[r][kMirrored + i]), runs[r][i]});
    }
    const double flow = sums[1].value();
    indices[r] = flow > 0 ? std::optional(sums[0].value() / flow) : std::nullopt;
  }
}

/// The means of `count` windows of `width` days, the first from day 0, from the running sums
/// and counts of missing days (NaN for a window with a missing day). Every window is formed,
/// each on its own and without a branch, so that a vector of them is formed at once; those with
/// a missing day are then set apart.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

ZARK_ALSO_FOR_X86_64_V3 void WindowMeans(const double* sums, const double* errors,
                                         const std::uint32_t* missingUpTo, std::size_t count,
                                         std::size_t width, double* means) {
  const double n = static_cast<double>(width);
  for (std::size_t first = 0; first < count; ++first) {
    const std::size_t end = first + width;
    const auto [sum, error] = TwoSum(sums[end], -sums[first]);
    CompensatedSum window;
    window.Add(sum);
    window.Add(error + (errors[end] - errors[first]));
    means[first] = window.DividedBy(n);
  }
  for (std::size_t first = 0; first < count; ++first) {
    if (missingUpTo[first + width] != missingUpTo[first]) means[first] = kMissing;
  }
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

std::vector<std::optional<double>> SelectQuantilesType7(std::span<const double> values,
                                                        std::span<const double> probabilities) {
  std::vector<std::optional<double>> quantiles(probabilities.size());
  if (values.empty()) return quantiles;
  // Each probability needs the values at ⌊h⌋ and the place after it (the last value for the
  // last place).
  const double last = static_cast<double>(values.size() - 1);
  std::vector<std::size_t> ranks;
  for (const double p : probabilities) {
    const auto place = static_cast<std::size_t>(std::floor(last * p));
    ranks.push_back(place);
    ranks.push_back(std::min(place + 1, values.size() - 1));
  }
  std::sort(ranks.begin(), ranks.end());
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
  const std::vector<double> found = OrderStatistics(values, ranks);
  const auto at = [&](std::size_t rank) {
    return found[static_cast<std::size_t>(std::lower_bound(ranks.begin(), ranks.end(), rank) -
                                          ranks.begin())];
  };
  for (std::size_t k = 0; k < probabilities.size(); ++k) {
    const double h = last * probabilities[k];
    const auto place = static_cast<std::size_t>(std::floor(h));
    const double fraction = h - std::floor(h);
    const double low = at(place);
    quantiles[k] =
        place + 1 >= values.size() || fraction == 0 ? low : low + fraction * (at(place + 1) - low);
  }
  return quantiles;
}

std::vector<double> MovingMeans(std::span<const double> values, int n) {
  const int lengths[] = {n};
  return std::move(MovingMeans(values, lengths)[0]);
}

std::vector<std::vector<double>> MovingMeans(std::span<const double> values,
                                             std::span<const int> lengths) {
  const std::size_t days = values.size();
  // Running sums as unevaluated pairs (sum, error), formed exactly with TwoSum, so that a
  // window's sum is the difference of two of them to nearly twice double precision. Missing
  // days add nothing: no window that holds one is formed. Every length shares them.
  // Each entry after the first is written once, from the one before.
  const auto sums = std::make_unique_for_overwrite<double[]>(days + 1);
  const auto errors = std::make_unique_for_overwrite<double[]>(days + 1);
  const auto missingUpTo = std::make_unique_for_overwrite<std::uint32_t[]>(days + 1);
  sums[0] = 0;
  errors[0] = 0;
  missingUpTo[0] = 0;
  for (std::size_t k = 0; k < days; ++k) {
    const bool missing = std::isnan(values[k]);
    const double value = missing ? 0 : values[k];
    const auto [sum, error] = TwoSum(sums[k], value);
    sums[k + 1] = sum;
    errors[k + 1] = errors[k] + error;
    missingUpTo[k + 1] = missingUpTo[k] + missing;
  }
  std::vector<std::vector<double>> all;
  for (const int n : lengths) {
    const auto before = static_cast<std::size_t>((n - 1) / 2);
    std::vector<double>& means = all.emplace_back(days, std::nan(""));
    if (days >= static_cast<std::size_t>(n)) {
      WindowMeans(sums.get(), errors.get(), missingUpTo.get(), days + 1 - n,
                  static_cast<std::size_t>(n), means.data() + before);
    }
  }
  return all;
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

  CompensatedSums<2> sums;  // of baseflow and flow
  const auto add = [&](long day, double base) {
    const double value = q[static_cast<std::size_t>(day)];
    if (std::isnan(value)) return;
    sums.Add({std::min(base, value), value});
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
  const double flow = sums[1].value();
  if (!(flow > 0)) return std::nullopt;
  return sums[0].value() / flow;
}

std::optional<double> BaseflowIndexLh(std::span<const double> q, double alpha) {
  std::vector<std::span<const double>> runs;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= q.size(); ++k) {
    if (k < q.size() && !std::isnan(q[k])) continue;
    if (k - start >= kShortestRun) runs.push_back(q.subspan(start, k - start));
    start = k + 1;
  }
  // Groups of runs of similar lengths, filtered together; the indices are then weighted in
  // the order of the runs.
  std::vector<std::size_t> byLength(runs.size());
  for (std::size_t r = 0; r < runs.size(); ++r) byLength[r] = r;
  std::stable_sort(byLength.begin(), byLength.end(),
                   [&](std::size_t a, std::size_t b) { return runs[a].size() < runs[b].size(); });
  std::vector<std::optional<double>> indices(runs.size());
  for (std::size_t first = 0; first < runs.size(); first += kRunsInStep) {
    const std::size_t group = std::min(kRunsInStep, runs.size() - first);
    std::span<const double> members[kRunsInStep];
    std::optional<double> found[kRunsInStep];
    for (std::size_t g = 0; g < group; ++g) members[g] = runs[byLength[first + g]];
    RunIndicesLh(std::span(members, group), alpha, std::span(found, group));
    for (std::size_t g = 0; g < group; ++g) indices[byLength[first + g]] = found[g];
  }
  CompensatedSum weighted;
  double length = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (!indices[r]) continue;
    weighted.Add(*indices[r] * static_cast<double>(runs[r].size()));
    length += static_cast<double>(runs[r].size());
  }
  if (length == 0) return std::nullopt;
  return weighted.value() / length;
}

}  // namespace zark
