// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace zark {

/// Tonnes a day carried by one cubic metre a second at one milligram a litre.
inline constexpr double kTonnesPerDay = 0.0864;

/// A sediment rating curve of the log-linear load model ln L = b0 + b1 · (ln Q − centre),
/// fitted by ordinary least squares over the calibration days: those where Q and C are both
/// valid and above zero, with L = 0.0864 · Q · C.
struct RatingModel {
  long n = 0;         ///< calibration days
  double centre = 0;  ///< of ln Q: mean + Σ(y − mean)³ / (2 Σ(y − mean)²)
  double meanLnQ = 0;
  double sxx = 0;  ///< Σ (ln Q − mean)²
  double b0 = 0;
  double b1 = 0;
  double s2 = 0;        ///< residual variance, Σ residual² / (n − 2)
  double smearing = 1;  ///< Duan's smearing factor, the mean of exp(residual) = L / curve
  /// The same curve as C = a · Q^b (b = b1 − 1), without bias correction.
  double a = 0;
  double b = 0;
  std::optional<double> rSquared;  ///< of ln C on ln Q; none when C does not vary
  double slopeError = 0;           ///< standard error of b1, √(s² / sxx)

  /// Degrees of freedom, n − 2.
  double m() const { return static_cast<double>(n - 2); }
  /// x (XᵀX)⁻¹ xᵀ of a day with x = (1, ln Q − centre), the leverage of its regressors.
  double Leverage(double lnQ) const;
};

/// Fits the model over the calibration days of daily `q` and `c` (NaN where missing). None
/// with fewer than three calibration days or when their discharges are all equal.
std::optional<RatingModel> FitRatingModel(std::span<const double> q, std::span<const double> c);
/// The same with ln q of each day with q > 0 given in `lnQOfDays`, in step with `q`.
std::optional<RatingModel> FitRatingModel(std::span<const double> q, std::span<const double> c,
                                          std::span<const double> lnQOfDays);
/// The same, and into `curves` the curve exp(b0 + b1 (ln q − centre)) of every day with q > 0,
/// in day order, which EstimateLoads then takes: no day's curve is formed twice. `lnQOfDays`
/// must be given.
std::optional<RatingModel> FitRatingModel(std::span<const double> q, std::span<const double> c,
                                          std::span<const double> lnQOfDays,
                                          std::vector<double>* curves);

/// ₀F₁(; a; z) = Σ z^k / ((a)_k k!).
double Hypergeometric0F1(double a, double z);

/// The value of α that gives the minimum-variance unbiased estimate (m / 2), and the one that
/// gives the adjusted maximum-likelihood estimate for uncensored data (m² / (2n)).
double MvueAlpha(const RatingModel& model);
double AmleAlpha(const RatingModel& model);

/// The bias-corrected load of a day with discharge q > 0: exp(x b) · ₀F₁(; α; α s² β), with
/// β = (1 − leverage) / 2.
double EstimateLoad(const RatingModel& model, double alpha, double q);

/// A day's estimates: both bias corrections and Duan's smearing.
struct DayLoads {
  double mvue = 0;
  double amle = 0;
  double duan = 0;
  double curve = 0;  ///< exp(x b), the estimate without bias correction
  double beta = 0;   ///< (1 − leverage) / 2
};

/// The estimates of the days whose discharges have the natural logarithms `lnQ`, as
/// EstimateLoad gives them for each α, with the series of ₀F₁ summed from coefficients that the
/// days share.
std::vector<DayLoads> EstimateLoads(const RatingModel& model, std::span<const double> lnQ);
/// The same with each day's curve given, as FitRatingModel gave them.
std::vector<DayLoads> EstimateLoads(const RatingModel& model, std::span<const double> lnQ,
                                    std::span<const double> curves);

/// The standard error of the mean of the bias-corrected estimates of the days whose discharges
/// have the natural logarithms `lnQ`, from the covariances of every pair of days. Formed from sums
/// over the days, without the pairs; none when it cannot be formed in double precision.
std::optional<double> MeanLoadError(const RatingModel& model, double alpha,
                                    std::span<const double> lnQ);

/// MeanLoadError for each of `alphas`, from one pass over the days.
std::vector<std::optional<double>> MeanLoadErrors(const RatingModel& model,
                                                  std::span<const double> alphas,
                                                  std::span<const double> lnQ);
/// The same with the days' estimates as EstimateLoads gave them, whose curves it reuses.
std::vector<std::optional<double>> MeanLoadErrors(const RatingModel& model,
                                                  std::span<const double> alphas,
                                                  std::span<const double> lnQ,
                                                  std::span<const DayLoads> estimates);

/// The same from the sum over every pair of days, as the covariance is defined; for checking
/// the sums on short series.
std::optional<double> MeanLoadErrorByPairs(const RatingModel& model, double alpha,
                                           std::span<const double> lnQ);

}  // namespace zark
