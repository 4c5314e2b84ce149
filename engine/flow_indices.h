// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace zark {

/// The q-quantile (0 ≤ q ≤ 1) of ascending values by Hyndman and Fan's type 7: with
/// h = (n − 1) q, x_⌊h⌋+1 + (h − ⌊h⌋)(x_⌊h⌋+2 − x_⌊h⌋+1), counting from 1. None for no values.
std::optional<double> QuantileType7(std::span<const double> sorted, double q);

/// QuantileType7 of each of `probabilities` (in any order) of `values` in any order (no NaN),
/// found without a sort.
std::vector<std::optional<double>> SelectQuantilesType7(std::span<const double> values,
                                                        std::span<const double> probabilities);

/// The n-day moving means of a daily series (NaN where a value is missing): entry k is the mean
/// of the n days around day k, (n − 1) / 2 before it and the rest after it (an odd n centred,
/// an even n with one day more after). NaN where a day of the window is missing or lies
/// outside the series.
std::vector<double> MovingMeans(std::span<const double> values, int n);
/// MovingMeans for each of `lengths`, from one running sum.
std::vector<std::vector<double>> MovingMeans(std::span<const double> values,
                                             std::span<const int> lengths);

/// The baseflow index by the Institute of Hydrology's method: 5-day blocks from the first day,
/// each block's least valid value (the first day that has it); turning points are block minima
/// M with both neighbouring blocks' minima at least 0.9 M (never the first or last block);
/// baseflow runs linearly by day between consecutive turning points, at most the flow of the
/// day. Σ baseflow / Σ flow over the days that have both; none without a turning point.
std::optional<double> BaseflowIndexIh(std::span<const double> q);

/// The baseflow index by the Lyne–Hollick filter with parameter `alpha`, three passes
/// (forward, backward, forward) over each run of more than 30 valid days, each run mirrored by
/// 30 values at either end; the runs' indices weighted by their lengths. None without a run.
std::optional<double> BaseflowIndexLh(std::span<const double> q, double alpha);

}  // namespace zark
