// SPDX-License-Identifier: GPL-3.0-or-later
// Loads from a log-linear rating curve, with their bias corrections and standard errors.
//
// The model and its estimates: ln L = b0 + b1 · x with x = ln Q − centre, fitted by least
// squares; s² the residual variance with m = n − 2 degrees of freedom. The estimate of a day is
// exp(b0 + b1 x) · ₀F₁(; α; α s² β) with β = (1 − V) / 2, V the day's leverage: α = m / 2 gives
// the minimum-variance unbiased estimate, α = m² / (2n) the adjusted maximum-likelihood one.
//
// The standard error of the mean of N estimates sums the covariances of all N² pairs of days:
//   cov_ik = w_i w_k [exp(σ (V_i + V_k) / 2 + σ c_ik) H_ik − exp(σ)],
// with w = exp(b0 + b1 x), σ = s², c_ik the regressors' bilinear form (V_i = c_ii), u = σ β and
//   H_ik = Σ_j Σ_l u_i^j u_k^l / (j! l!) · (α)_{j+l} / ((α)_j (α)_l).
// Summed pair by pair this takes hours on long records. Here it is rearranged into sums over
// the days. Since σ (V_i + V_k) / 2 − σ = −u_i − u_k,
//   cov_ik = e^σ w_i w_k [expm1(σ c_ik) (1 + D_ik) + D_ik],
//   D_ik = e^{−u_i − u_k} H_ik − 1 = Σ_{j,l ≥ 1} R_jl φ_j(u_i) φ_l(u_k),
// with φ_j(u) = e^{−u} u^j / j! and R_jl = (α)_{j+l} / ((α)_j (α)_l) − 1 (zero when j or l is
// zero). With centred regressors c_ik = 1/n + d_i d_k, d = (ln Q − mean ln Q) / √Sxx, so
//   expm1(σ c_ik) = Σ_{r ≥ 0} γ_r d_i^r d_k^r,  γ_0 = expm1(σ/n), γ_r = e^{σ/n} σ^r / r!.
// Every part is then a sum over r, j, l of products of moments P_rj = Σ_i w_i d_i^r φ_j(u_i)
// (φ_0 = 1), N · (r + 1) · (j + 1) products in all, and each is a square or a positive
// semi-definite form (R is the covariance of G^j / (α)_j for G of a gamma law with shape α),
// so nothing nearly equal is subtracted: the covariance vanishes with σ as it should.

#include "rating_loads.h"

#include "exact_sums.h"
#include "simd/cpu_clones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace zark {

namespace {

/// Terms smaller than this share of a sum are left out of its series.
constexpr double kNegligible = 1e-17;
constexpr int kMostTerms = 400;
constexpr std::size_t kMostPairDays = 500;
/// The largest share of a variance that its rounding may reach, by a bound that is rarely
/// approached (the errors of many terms mostly cancel), for it to be given.
constexpr double kTrusted = 1e-7;
/// Days whose σβ lies below this are summed pair by pair (their moments would cancel).
constexpr double kLowestMomentU = -2;
/// The most pairs of days summed one by one for the days far beyond the calibration.
constexpr std::size_t kMostPairs = 2000000;

/// (α)_{j+l} / ((α)_j (α)_l) − 1, formed without subtracting: the product of (α + j + i) /
/// (α + i) over i < l is the exponential of a sum of log1p.
double PochhammerExcess(double alpha, int j, int l) {
  double logRatio = 0;
  for (int i = 0; i < l; ++i) logRatio += std::log1p(j / (alpha + i));
  return std::expm1(logRatio);
}

/// The covariance of the estimates of two days as it is defined, term by term:
/// cov_ik = exp(x b + s² x (XᵀX)⁻¹ xᵀ / 2) · H_ik − exp(x b + s²) with x = x_i + x_k.
class PairCovariances {
public:
  PairCovariances(const RatingModel& model, double alpha, std::span<const double> lnQ)
      : m_model(model),
        m_count(lnQ.size()),
        m_x(m_count),
        m_terms(m_count),
        m_powers(m_count * kPairTerms),
        m_ratio(kPairTerms * kPairTerms) {
    const double n = static_cast<double>(model.n);
    const double mean = model.meanLnQ - model.centre;
    m_a00 = 1 / n + mean * mean / model.sxx;
    m_a01 = -mean / model.sxx;
    m_a11 = 1 / model.sxx;
    for (std::size_t i = 0; i < m_count; ++i) {
      m_x[i] = lnQ[i] - model.centre;
      const double u = model.s2 * (1 - model.Leverage(lnQ[i])) / 2;
      // The terms u^j / j! up to where they no longer count beside e^|u|.
      double term = 1;
      std::size_t j = 0;
      for (; j < kPairTerms; ++j) {
        m_powers[i * kPairTerms + j] = term;
        if (j > std::fabs(u) && std::fabs(term) < 1e-20 * std::exp(std::fabs(u))) break;
        term *= u / static_cast<double>(j + 1);
      }
      if (j == kPairTerms) m_ok = false;
      m_terms[i] = std::min(j + 1, kPairTerms);
    }
    for (std::size_t j = 0; j < kPairTerms; ++j) {
      for (std::size_t l = 0; l < kPairTerms; ++l) {
        const double dj = static_cast<double>(j);
        const double dl = static_cast<double>(l);
        m_ratio[j * kPairTerms + l] = std::exp(std::lgamma(alpha + dj + dl) + std::lgamma(alpha) -
                                               std::lgamma(alpha + dj) - std::lgamma(alpha + dl));
      }
    }
  }

  /// Whether every day's series settles within the terms kept.
  bool ok() const { return m_ok; }

  /// The covariance of days i and k, and a bound of its rounding error: its terms of both
  /// signs are large where σβ lies far below zero, and then they cancel.
  std::pair<double, double> operator()(std::size_t i, std::size_t k) const {
    const double sigma = m_model.s2;
    const double xs = m_x[i] + m_x[k];
    const double xb = 2 * m_model.b0 + m_model.b1 * xs;
    const double quadratic = 4 * m_a00 + 4 * m_a01 * xs + m_a11 * xs * xs;
    double h = 0;
    double magnitude = 0;
    for (std::size_t j = 0; j < m_terms[i]; ++j) {
      double row = 0;
      double rowMagnitude = 0;
      for (std::size_t l = 0; l < m_terms[k]; ++l) {
        const double term = m_powers[k * kPairTerms + l] * m_ratio[j * kPairTerms + l];
        row += term;
        rowMagnitude += std::fabs(term);
      }
      h += m_powers[i * kPairTerms + j] * row;
      magnitude += std::fabs(m_powers[i * kPairTerms + j]) * rowMagnitude;
    }
    const double first = std::exp(xb + sigma * quadratic / 2);
    const double second = std::exp(xb + sigma);
    // Rounding errors of the terms add up like a random walk, not in the worst case.
    const double terms = static_cast<double>(m_terms[i] * m_terms[k]);
    const double bound = 1.2e-16 * (std::sqrt(terms) * first * magnitude + second);
    return {first * h - second, bound};
  }

private:
  static constexpr std::size_t kPairTerms = 90;
  const RatingModel& m_model;
  std::size_t m_count;
  double m_a00 = 0, m_a01 = 0, m_a11 = 0;
  std::vector<double> m_x;
  std::vector<std::size_t> m_terms;
  std::vector<double> m_powers;
  std::vector<double> m_ratio;
  bool m_ok = true;
};

/// RatingModel::Leverage with the model's numbers held apart from the arrays a loop writes, and
/// 1/n formed once.
class LeverageOf {
public:
  explicit LeverageOf(const RatingModel& model)
      : m_inverseN(1.0 / static_cast<double>(model.n)), m_mean(model.meanLnQ), m_sxx(model.sxx) {}
  double operator()(double lnQ) const {
    const double d = lnQ - m_mean;
    return m_inverseN + d * d / m_sxx;
  }

private:
  double m_inverseN;
  double m_mean;
  double m_sxx;
};

#if defined(__GNUC__)
/// Four doubles, one operation for the four (two or one where the processor has no wider).
using Four = detail::DoubleVector<4>::Type;
/// The same at the address of any double.
typedef double UnalignedFour __attribute__((vector_size(32), aligned(8), may_alias));
#else
/// Four doubles with the operations that the moments use, element by element.
struct Four {
  double v[4];
  double& operator[](std::size_t i) { return v[i]; }
  double operator[](std::size_t i) const { return v[i]; }
  friend Four operator*(Four a, Four b) {
    for (std::size_t i = 0; i < 4; ++i) a.v[i] *= b.v[i];
    return a;
  }
  friend Four operator*(double a, Four b) { return Four{a, a, a, a} * b; }
  friend Four operator*(Four a, double b) { return a * Four{b, b, b, b}; }
  Four& operator+=(Four b) {
    for (std::size_t i = 0; i < 4; ++i) v[i] += b.v[i];
    return *this;
  }
};
#endif

/// Four doubles from `at` into v, and from v to `at`. (Vectors are taken and given by
/// reference: one is passed in registers only with AVX.)
ZARK_INLINE_ALWAYS void Load(const double* at, Four& v) {
#if defined(__GNUC__)
  v = *reinterpret_cast<const UnalignedFour*>(at);
#else
  std::memcpy(&v, at, sizeof v);
#endif
}
ZARK_INLINE_ALWAYS void Store(double* at, const Four& v) {
#if defined(__GNUC__)
  *reinterpret_cast<UnalignedFour*>(at) = v;
#else
  std::memcpy(at, &v, sizeof v);
#endif
}

/// The four vectors as columns: element i of result[g] is element g of v[i].
ZARK_INLINE_ALWAYS void Transpose(const Four* v, Four* result) {
#if defined(__GNUC__)
  const Four t0 = __builtin_shufflevector(v[0], v[1], 0, 4, 2, 6);
  const Four t1 = __builtin_shufflevector(v[0], v[1], 1, 5, 3, 7);
  const Four t2 = __builtin_shufflevector(v[2], v[3], 0, 4, 2, 6);
  const Four t3 = __builtin_shufflevector(v[2], v[3], 1, 5, 3, 7);
  result[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  result[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  result[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  result[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
#else
  for (std::size_t g = 0; g < 4; ++g) {
    for (std::size_t i = 0; i < 4; ++i) result[g][i] = v[i][g];
  }
#endif
}

/// Adds the terms w d^r φ_j(u) of the days `near` to `moments` (rows of `stride`, a multiple
/// of four, of which the first `cols` are used), each moment its days' terms in day order.
/// The days are taken eight at a time, two vectors of four: a day's terms φ_j are a chain of
/// products, and the eight chains are two chains of vector products side by side. The terms
/// are then turned to vectors of four terms of one day, and the moments get them a vector at a
/// time in day order, each vector of moments loaded and stored once for the eight days.
ZARK_ALSO_FOR_X86_64_V3 void AddMoments(std::span<const std::size_t> near, const double* w,
                                        const double* d, const double* u, std::size_t rows,
                                        std::size_t cols, std::size_t stride, double* moments) {
  constexpr std::size_t kFour = 4;
  constexpr std::size_t kDays = 2 * kFour;
  // 1 / j for the terms φ_j = φ_{j−1} · u / j: a product where a quotient would wait for the
  // divider.
  std::vector<double> inverses(cols, 1.0);
  for (std::size_t j = 1; j < cols; ++j) inverses[j] = 1 / static_cast<double>(j);
  // The days' values in order, up to a whole step: the days after the last have no
  // weight and no terms, and add only zeros. The factors e^{−u} one call after another (a call
  // among the vector operations would keep them out of registers).
  const std::size_t count = (near.size() + kDays - 1) / kDays * kDays;
  // (Not set at first: each is written once.)
  const auto us = std::make_unique_for_overwrite<double[]>(count);
  const auto decays = std::make_unique_for_overwrite<double[]>(count);
  const auto ws = std::make_unique_for_overwrite<double[]>(count);
  const auto ds = std::make_unique_for_overwrite<double[]>(count);
  for (std::size_t i = 0; i < near.size(); ++i) {
    us[i] = u[near[i]];
    ws[i] = w[near[i]];
    ds[i] = d[near[i]];
  }
  for (std::size_t i = 0; i < near.size(); ++i) decays[i] = std::exp(-us[i]);
  for (std::size_t i = near.size(); i < count; ++i) us[i] = decays[i] = ws[i] = ds[i] = 0;
  // φ_j of the days of a step, vector 2j + h for the four days of half h (0 beyond the terms
  // used), and their powers w d^r the same way. Kept as doubles: a vector type's alignment
  // differs between the forms of this function.
  std::vector<double> terms(kDays * stride, 0.0);
  std::vector<double> powers(kDays * rows);
  const Four ones{1, 1, 1, 1};
  Store(&terms[0], ones);
  Store(&terms[kFour], ones);
  for (std::size_t first = 0; first < count; first += kDays) {
    Four u0, u1, next0, next1, power0, power1, base0, base1;
    Load(&us[first], u0);
    Load(&us[first + kFour], u1);
    Load(&decays[first], next0);
    Load(&decays[first + kFour], next1);
    Load(&ws[first], power0);
    Load(&ws[first + kFour], power1);
    Load(&ds[first], base0);
    Load(&ds[first + kFour], base1);
    for (std::size_t j = 1; j < cols; ++j) {
      next0 = next0 * (u0 * inverses[j]);
      next1 = next1 * (u1 * inverses[j]);
      Store(&terms[kDays * j], next0);
      Store(&terms[kDays * j + kFour], next1);
    }
    for (std::size_t r = 0; r < rows; ++r) {
      Store(&powers[kDays * r], power0);
      Store(&powers[kDays * r + kFour], power1);
      power0 = power0 * base0;
      power1 = power1 * base1;
    }
    // Each block of four moments of a row, the eight days' terms in day order.
    for (std::size_t b = 0; b < stride / kFour; ++b) {
      Four t[kDays];
      for (std::size_t h = 0; h < 2; ++h) {
        const double* const from = &terms[kDays * kFour * b + kFour * h];
        Four block[kFour];
        for (std::size_t i = 0; i < kFour; ++i) Load(from + kDays * i, block[i]);
        Transpose(block, &t[kFour * h]);
      }
      for (std::size_t r = 0; r < rows; ++r) {
        double* const at = &moments[r * stride + kFour * b];
        const double* const p = &powers[kDays * r];
        Four sum;
        Load(at, sum);
        for (std::size_t g = 0; g < kDays; ++g) sum += p[g] * t[g];
        Store(at, sum);
      }
    }
  }
}

}  // namespace

double RatingModel::Leverage(double lnQ) const {
  return LeverageOf(*this)(lnQ);
}

std::optional<RatingModel> FitRatingModel(std::span<const double> q, std::span<const double> c) {
  return FitRatingModel(q, c, {});
}

std::optional<RatingModel> FitRatingModel(std::span<const double> q, std::span<const double> c,
                                          std::span<const double> lnQOfDays) {
  return FitRatingModel(q, c, lnQOfDays, nullptr);
}

ZARK_ALSO_FOR_X86_64_V3 std::optional<RatingModel> FitRatingModel(std::span<const double> q,
                                                                  std::span<const double> c,
                                                                  std::span<const double> lnQOfDays,
                                                                  std::vector<double>* curves) {
  // The calibration days' arrays, here and below, are written once, entry by entry, before
  // they are read; `count` days are taken.
  const std::size_t most = std::min(q.size(), c.size());
  const auto lnQ = std::make_unique_for_overwrite<double[]>(most);
  const auto loads = std::make_unique_for_overwrite<double[]>(most);
  // Where each calibration day stands among the days with q > 0 (whose curves are asked for).
  const auto positions = std::make_unique_for_overwrite<std::size_t[]>(most);
  std::size_t count = 0;
  bool varies = false;
  bool concentrationVaries = false;
  double firstQ = 0;
  double firstC = 0;
  for (std::size_t k = 0, position = 0; k < most; ++k) {
    if (!(q[k] > 0)) continue;
    ++position;
    if (!(c[k] > 0)) continue;
    positions[count] = position - 1;
    if (count == 0) {
      firstQ = q[k];
      firstC = c[k];
    }
    varies = varies || q[k] != firstQ;
    concentrationVaries = concentrationVaries || c[k] != firstC;
    lnQ[count] = lnQOfDays.empty() ? std::log(q[k]) : lnQOfDays[k];
    loads[count] = kTonnesPerDay * q[k] * c[k];
    ++count;
  }
  if (count < 3 || !varies) return std::nullopt;
  const auto lnL = std::make_unique_for_overwrite<double[]>(count);
  // The logarithms in a loop of their own, one call after another.
  for (std::size_t i = 0; i < count; ++i) lnL[i] = std::log(loads[i]);
  // ln C up to a constant (which the centred sums take out): ln L − ln Q, without a third
  // logarithm a day. It is off ln C by a few units of the last place of ln L, which only R²
  // of ln C on ln Q takes, and that only for a C that varies.
  const auto lnC = std::make_unique_for_overwrite<double[]>(count);
  for (std::size_t i = 0; i < count; ++i) lnC[i] = lnL[i] - lnQ[i];

  RatingModel model;
  model.n = static_cast<long>(count);
  const double n = static_cast<double>(model.n);
  // The three means in one pass, as CompensatedMean forms each.
  CompensatedSums<3> sums;
  for (std::size_t i = 0; i < count; ++i) sums.Add({lnQ[i], lnL[i], lnC[i]});
  const double meanY = sums[0].DividedBy(n);
  const double meanZ = sums[1].DividedBy(n);
  const double meanW = sums[2].DividedBy(n);
  if (!std::isfinite(meanY) || !std::isfinite(meanZ) || !std::isfinite(meanW)) return std::nullopt;
  // Syy, Syyy, Syz, Sww and Syw.
  CompensatedSums<5> moments;
  for (std::size_t i = 0; i < count; ++i) {
    const double dy = lnQ[i] - meanY;
    const double dw = lnC[i] - meanW;
    moments.Add({dy * dy, dy * dy * dy, dy * (lnL[i] - meanZ), dw * dw, dy * dw});
  }
  model.sxx = moments[0].value();
  if (!(model.sxx > 0)) return std::nullopt;
  model.meanLnQ = meanY;
  model.centre = meanY + moments[1].value() / (2 * model.sxx);
  model.b1 = moments[2].value() / model.sxx;
  model.b0 = meanZ - model.b1 * (meanY - model.centre);

  // The curve exp(b0 + b1 x) of each calibration day, or of every day with q > 0 when they
  // are asked for (the estimates take them): the exponents first, then their exponentials one
  // call after another, all before the sums that take them (a call in their loop would keep
  // the sums out of registers).
  const auto exponent = [&](double y) { return model.b0 + model.b1 * (y - model.centre); };
  const auto calibrationCurves = std::make_unique_for_overwrite<double[]>(count);
  if (curves) {
    // Written by index, then cut to the days with q > 0.
    curves->resize(q.size());
    std::size_t flowing = 0;
    for (std::size_t k = 0; k < q.size(); ++k) {
      if (q[k] > 0) (*curves)[flowing++] = exponent(lnQOfDays[k]);
    }
    curves->resize(flowing);
    for (double& x : *curves) x = std::exp(x);
    for (std::size_t i = 0; i < count; ++i) calibrationCurves[i] = (*curves)[positions[i]];
  } else {
    for (std::size_t i = 0; i < count; ++i) calibrationCurves[i] = exponent(lnQ[i]);
    for (std::size_t i = 0; i < count; ++i) calibrationCurves[i] = std::exp(calibrationCurves[i]);
  }
  // The squared residuals, and Duan's smearing sum: exp(residual) = L / curve, the quotients
  // in a loop of their own (a vector of them at a time, not one a day among the sums).
  const auto smearings = std::make_unique_for_overwrite<double[]>(count);
  for (std::size_t i = 0; i < count; ++i) smearings[i] = loads[i] / calibrationCurves[i];
  CompensatedSums<2> residuals;
  for (std::size_t i = 0; i < count; ++i) {
    const double residual = (lnL[i] - meanZ) - model.b1 * (lnQ[i] - meanY);
    residuals.Add({residual * residual, smearings[i]});
  }
  model.s2 = residuals[0].value() / (n - 2);
  model.smearing = residuals[1].DividedBy(n);
  model.a = std::exp(model.b0 - model.b1 * model.centre) / kTonnesPerDay;
  model.b = model.b1 - 1;
  const double sww = moments[3].value();
  const double syw = moments[4].value();
  if (concentrationVaries && sww > 0) {
    model.rSquared = std::min(1.0, syw * syw / (model.sxx * sww));
  }
  model.slopeError = std::sqrt(model.s2 / model.sxx);
  return model;
}

double Hypergeometric0F1(double a, double z) {
  double term = 1;
  double sum = 1;
  for (int k = 1; k < 100000; ++k) {
    term *= z / ((a + k - 1) * k);
    sum += term;
    if (std::fabs(term) <= 1e-17 * std::fabs(sum)) break;
  }
  return sum;
}

double MvueAlpha(const RatingModel& model) {
  return model.m() / 2;
}

double AmleAlpha(const RatingModel& model) {
  return model.m() * model.m() / (2 * static_cast<double>(model.n));
}

double EstimateLoad(const RatingModel& model, double alpha, double q) {
  const double lnQ = std::log(q);
  const double beta = (1 - model.Leverage(lnQ)) / 2;
  return std::exp(model.b0 + model.b1 * (lnQ - model.centre)) *
         Hypergeometric0F1(alpha, alpha * model.s2 * beta);
}

std::vector<DayLoads> EstimateLoads(const RatingModel& model, std::span<const double> lnQ) {
  return EstimateLoads(model, lnQ, {});
}

ZARK_ALSO_FOR_X86_64_V3 std::vector<DayLoads> EstimateLoads(const RatingModel& model,
                                                            std::span<const double> lnQ,
                                                            std::span<const double> curves) {
  const double alphas[] = {MvueAlpha(model), AmleAlpha(model)};
  const auto beta = std::make_unique_for_overwrite<double[]>(lnQ.size());
  double largest = 0;
  const LeverageOf leverage(model);
  for (std::size_t i = 0; i < lnQ.size(); ++i) {
    beta[i] = (1 - leverage(lnQ[i])) / 2;
    const double size = std::fabs(model.s2 * beta[i]);
    largest = size > largest ? size : largest;
  }
  // The coefficients 1 / ((α)_k k!) of each series, as far as the largest argument needs;
  // Horner's rule then sums each day's series without a division.
  std::vector<double> coefficients[2];
  for (int a = 0; a < 2; ++a) {
    const double alpha = alphas[a];
    const double z = alpha * largest;
    double coefficient = 1;
    double term = 1;
    coefficients[a].push_back(1);
    for (int k = 1; k < kMostTerms && term > kNegligible; ++k) {
      coefficient /= (alpha + k - 1) * k;
      term = coefficient * std::pow(z, k);
      coefficients[a].push_back(coefficient);
    }
  }
  std::vector<DayLoads> loads(lnQ.size());
  for (std::size_t i = 0; i < lnQ.size(); ++i) {
    const double curve =
        curves.empty() ? std::exp(model.b0 + model.b1 * (lnQ[i] - model.centre)) : curves[i];
    loads[i] = {0, 0, curve * model.smearing, curve, beta[i]};
  }
  // Each day's series by Horner's rule, 32 days in step: a day's rule is a chain of dependent
  // steps (a product, then a sum), and 32 chains side by side (eight vectors of four) keep
  // both of the processor's units busy where sixteen left them waiting half the time.
  constexpr std::size_t kDaysInStep = 32;
  for (int a = 0; a < 2; ++a) {
    const std::vector<double>& c = coefficients[a];
    const bool settles = static_cast<int>(c.size()) < kMostTerms;
    const auto z = [&](std::size_t i) { return alphas[a] * (model.s2 * beta[i]); };
    const auto store = [&](std::size_t i, double sum) {
      (a == 0 ? loads[i].mvue : loads[i].amle) = loads[i].curve * sum;
    };
    std::size_t i = 0;
    if (settles) {
      for (; i + kDaysInStep <= lnQ.size(); i += kDaysInStep) {
        double zs[kDaysInStep];
        double sums[kDaysInStep] = {};
        for (std::size_t g = 0; g < kDaysInStep; ++g) zs[g] = z(i + g);
        for (std::size_t k = c.size(); k-- > 0;) {
          for (std::size_t g = 0; g < kDaysInStep; ++g) sums[g] = sums[g] * zs[g] + c[k];
        }
        for (std::size_t g = 0; g < kDaysInStep; ++g) store(i + g, sums[g]);
      }
    }
    for (; i < lnQ.size(); ++i) {
      if (!settles) {
        store(i, Hypergeometric0F1(alphas[a], z(i)));
        continue;
      }
      double sum = 0;
      for (std::size_t k = c.size(); k-- > 0;) sum = sum * z(i) + c[k];
      store(i, sum);
    }
  }
  return loads;
}

std::optional<double> MeanLoadError(const RatingModel& model, double alpha,
                                    std::span<const double> lnQ) {
  const double alphas[] = {alpha};
  return MeanLoadErrors(model, alphas, lnQ)[0];
}

std::vector<std::optional<double>> MeanLoadErrors(const RatingModel& model,
                                                  std::span<const double> alphas,
                                                  std::span<const double> lnQ) {
  return MeanLoadErrors(model, alphas, lnQ, {});
}

std::vector<std::optional<double>> MeanLoadErrors(const RatingModel& model,
                                                  std::span<const double> alphas,
                                                  std::span<const double> lnQ,
                                                  std::span<const DayLoads> estimates) {
  std::vector<std::optional<double>> errors(alphas.size());
  const std::size_t count = lnQ.size();
  if (count == 0) return errors;
  const double sigma = model.s2;
  const double n = static_cast<double>(model.n);
  const double root = std::sqrt(model.sxx);

  // (Not set at first: each is written once.)
  const auto w = std::make_unique_for_overwrite<double[]>(count);
  const auto d = std::make_unique_for_overwrite<double[]>(count);
  const auto u = std::make_unique_for_overwrite<double[]>(count);
  // Days far beyond the calibration, where σβ is well below zero, would make the moments sums
  // of large terms of both signs; their covariances are summed pair by pair instead.
  std::vector<std::size_t> far;
  double largestD2 = 0;
  double largestU = 0;
  const LeverageOf leverage(model);
  for (std::size_t i = 0; i < count; ++i) {
    w[i] = estimates.empty() ? std::exp(model.b0 + model.b1 * (lnQ[i] - model.centre))
                             : estimates[i].curve;
    d[i] = (lnQ[i] - model.meanLnQ) / root;
    // σ (1 − V) / 2, the halving exact either way.
    u[i] = estimates.empty() ? sigma * (1 - leverage(lnQ[i])) / 2 : sigma * estimates[i].beta;
    if (!std::isfinite(w[i]) || !std::isfinite(u[i])) return errors;
    if (u[i] < kLowestMomentU) {
      far.push_back(i);
      continue;
    }
    largestD2 = std::max(largestD2, d[i] * d[i]);
    largestU = std::max(largestU, std::fabs(u[i]));
  }
  if (sigma == 0) return std::vector<std::optional<double>>(alphas.size(), 0.0);
  if (!far.empty() && far.size() * count > kMostPairs) return errors;

  // The series are cut where their terms can no longer change the sum, which is at least its
  // zeroth term, expm1(σ/n) (Σ w)², by a share of kNegligible: terms in r are at most
  // e^{σ/n} (σ d²)^r / r! (Σ w)²; rows in j of the forms at most b_j (Σ_l b_l) (Σ w)² times
  // 2 + e^{σ d²}, with b_j = √R_jj e^{|u|} |u|^j / j! (R is positive semi-definite).
  const double zeroth = std::expm1(sigma / n);
  const double t = sigma * largestD2;
  int rs = 0;
  for (double term = std::exp(sigma / n); rs < kMostTerms;) {
    term *= t / (rs + 1);
    if (term < kNegligible * zeroth) break;
    ++rs;
  }
  int js = 0;
  if (largestU > 0) {
    const double spread = 2 + std::exp(t);
    for (const double alpha : alphas) {
      double first = 0;
      for (int j = 1; j <= kMostTerms; ++j) {
        const double bound = std::sqrt(PochhammerExcess(alpha, j, j)) *
                             std::exp(largestU + j * std::log(largestU) - std::lgamma(j + 1.0));
        if (j == 1) first = bound;
        js = std::max(js, j);
        if (bound * 2 * first * spread < kNegligible * zeroth) break;
      }
    }
  }
  if (rs >= kMostTerms || js >= kMostTerms) {
    // Far outside the calibration (or a huge residual variance): the series do not settle.
    // Short records are still summed pair by pair.
    if (count > kMostPairDays) return errors;
    for (std::size_t a = 0; a < alphas.size(); ++a) {
      errors[a] = MeanLoadErrorByPairs(model, alphas[a], lnQ);
    }
    return errors;
  }

  const std::size_t rows = static_cast<std::size_t>(rs) + 1;
  const std::size_t cols = static_cast<std::size_t>(js) + 1;
  // Rows are padded to whole blocks of four, whose terms are zero: a block is added with a few
  // vector operations, and each moment still gets its days' terms in day order.
  constexpr std::size_t kBlock = 4;
  const std::size_t stride = (cols + kBlock - 1) / kBlock * kBlock;
  std::vector<double> moments(rows * stride, 0.0);
  // The days whose moments are summed: all but the far ones.
  std::vector<std::size_t> near;
  near.reserve(count - far.size());
  for (std::size_t i = 0, nextFar = 0; i < count; ++i) {
    if (nextFar < far.size() && far[nextFar] == i) {
      ++nextFar;
      continue;
    }
    near.push_back(i);
  }
  AddMoments(near, w.get(), d.get(), u.get(), rows, cols, stride, moments.data());
  // The moments again without the padding.
  for (std::size_t r = 0; r < rows; ++r) {
    std::copy_n(&moments[r * stride], cols, &moments[r * cols]);
  }
  moments.resize(rows * cols);

  std::vector<double> excess(cols * cols, 0.0);
  for (std::size_t a = 0; a < alphas.size(); ++a) {
    for (std::size_t j = 1; j < cols; ++j) {
      for (std::size_t l = j; l < cols; ++l) {
        excess[j * cols + l] = excess[l * cols + j] =
            PochhammerExcess(alphas[a], static_cast<int>(j), static_cast<int>(l));
      }
    }
    const auto form = [&](const double* row) {
      double sum = 0;
      for (std::size_t j = 1; j < cols; ++j) {
        for (std::size_t l = 1; l < cols; ++l) sum += excess[j * cols + l] * row[j] * row[l];
      }
      return sum;
    };
    double total = form(&moments[0]);
    double gamma = std::expm1(sigma / n);
    for (std::size_t r = 0; r < rows; ++r) {
      if (r == 1) gamma = std::exp(sigma / n);
      if (r >= 1) gamma *= sigma / static_cast<double>(r);
      const double* row = &moments[r * cols];
      total += gamma * (row[0] * row[0] + form(row));
    }
    double variance = std::exp(sigma) * std::max(total, 0.0);
    if (!far.empty()) {
      const PairCovariances pairs(model, alphas[a], lnQ);
      if (!pairs.ok()) continue;
      std::vector<bool> isFar(count, false);
      for (const std::size_t i : far) isFar[i] = true;
      CompensatedSum extra;
      double rounding = 0;
      for (const std::size_t i : far) {
        for (std::size_t k = 0; k < count; ++k) {
          const auto [covariance, bound] = pairs(i, k);
          extra.Add((isFar[k] ? 1 : 2) * covariance);
          rounding += (isFar[k] ? 1 : 2) * bound;
        }
      }
      variance += extra.value();
      if (!(variance >= 0) || !(rounding <= kTrusted * variance)) continue;
    }
    const double error = std::sqrt(variance) / static_cast<double>(count);
    if (std::isfinite(error)) errors[a] = error;
  }
  return errors;
}

std::optional<double> MeanLoadErrorByPairs(const RatingModel& model, double alpha,
                                           std::span<const double> lnQ) {
  const std::size_t count = lnQ.size();
  if (count == 0) return std::nullopt;
  const PairCovariances pairs(model, alpha, lnQ);
  if (!pairs.ok()) return std::nullopt;
  CompensatedSum sum;
  double rounding = 0;
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t k = 0; k < count; ++k) {
      const auto [covariance, bound] = pairs(i, k);
      sum.Add(covariance);
      rounding += bound;
    }
  }
  // A sum that its rounding may have changed by more than kTrusted cannot be given.
  if (!(rounding <= kTrusted * std::fabs(sum.value()))) return std::nullopt;
  const double error = std::sqrt(std::max(sum.value(), 0.0)) / static_cast<double>(count);
  if (!std::isfinite(error)) return std::nullopt;
  return error;
}

}  // namespace zark
