// SPDX-License-Identifier: GPL-3.0-or-later
#include "rating_loads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

/// Daily Q and C of a power law C = 3 Q^0.6 with a residual of the given size: deterministic,
/// of mean near zero, so that the fit's numbers can be reasoned about.
struct Series {
  std::vector<double> q;
  std::vector<double> c;
};

std::vector<double> Logs(const std::vector<double>& values) {
  std::vector<double> logs;
  for (double value : values) logs.push_back(std::log(value));
  return logs;
}

Series PowerLaw(int days, double residual) {
  Series s;
  for (int k = 0; k < days; ++k) {
    const double q = std::exp(0.1 * k - 1.0);
    s.q.push_back(q);
    s.c.push_back(3 * std::pow(q, 0.6) * std::exp(residual * std::sin(1.7 * k)));
  }
  return s;
}

TEST(RatingLoads, ExactPowerLawHasItsCurveAndNoSpread) {
  const Series s = PowerLaw(30, 0);
  const auto model = zark::FitRatingModel(s.q, s.c);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->n, 30);
  EXPECT_NEAR(model->a, 3, 1e-12);
  EXPECT_NEAR(model->b, 0.6, 1e-13);
  EXPECT_NEAR(model->rSquared.value(), 1, 1e-12);
  EXPECT_LT(model->s2, 1e-28);
  // The estimate is the curve itself, and its error is no rounding noise but near zero.
  const double q = 2.5;
  EXPECT_NEAR(zark::EstimateLoad(*model, zark::MvueAlpha(*model), q),
              0.0864 * q * 3 * std::pow(q, 0.6), 1e-12);
  const auto error = zark::MeanLoadError(*model, zark::MvueAlpha(*model), Logs(s.q));
  ASSERT_TRUE(error);
  EXPECT_LT(*error, 1e-12);
}

TEST(RatingLoads, NoFitWithoutTwoDischargesOrThreeDays) {
  EXPECT_FALSE(zark::FitRatingModel(std::vector<double>{1, 2}, std::vector<double>{5, 6}));
  EXPECT_FALSE(
      zark::FitRatingModel(std::vector<double>{4, 4, 4, 4}, std::vector<double>{1, 2, 3, 4}));
  // Days without both values above zero do not calibrate.
  const double nan = std::nan("");
  EXPECT_FALSE(zark::FitRatingModel(std::vector<double>{1, 2, 3, 0, nan},
                                    std::vector<double>{1, 2, 0, 5, 5}));
  // Loads beyond double precision (Q · C overflows, or underflows to zero): no fit, rather
  // than one from a mean that was never formed.
  EXPECT_FALSE(zark::FitRatingModel(std::vector<double>{1e200, 2e200, 3e200},
                                    std::vector<double>{1e200, 1e200, 1e200}));
  EXPECT_FALSE(zark::FitRatingModel(std::vector<double>{1e-200, 2e-200, 3e-200},
                                    std::vector<double>{1e-200, 1e-200, 1e-200}));
}

TEST(RatingLoads, RSquaredIsThatOfLnCOnLnQ) {
  // Formed from ln L − ln Q; the same as from ln C itself, in long double, to rounding.
  const Series s = PowerLaw(60, 1.5);
  const auto model = zark::FitRatingModel(s.q, s.c);
  ASSERT_TRUE(model);
  long double my = 0, mw = 0;
  for (std::size_t k = 0; k < s.q.size(); ++k) {
    my += std::log(static_cast<long double>(s.q[k]));
    mw += std::log(static_cast<long double>(s.c[k]));
  }
  my /= s.q.size();
  mw /= s.q.size();
  long double syy = 0, sww = 0, syw = 0;
  for (std::size_t k = 0; k < s.q.size(); ++k) {
    const long double dy = std::log(static_cast<long double>(s.q[k])) - my;
    const long double dw = std::log(static_cast<long double>(s.c[k])) - mw;
    syy += dy * dy;
    sww += dw * dw;
    syw += dy * dw;
  }
  const double r2 = static_cast<double>(syw * syw / (syy * sww));
  EXPECT_GT(r2, 0.2);
  EXPECT_LT(r2, 0.9);
  EXPECT_NEAR(model->rSquared.value(), r2, 1e-13 * r2);
}

TEST(RatingLoads, ConstantConcentrationHasNoRSquared) {
  const auto model =
      zark::FitRatingModel(std::vector<double>{1, 2, 4, 8}, std::vector<double>{7, 7, 7, 7});
  ASSERT_TRUE(model);
  EXPECT_FALSE(model->rSquared);
  EXPECT_NEAR(model->a, 7, 1e-12);
  EXPECT_NEAR(model->b, 0, 1e-14);
}

TEST(RatingLoads, HypergeometricSeriesKnownValues) {
  // ₀F₁(; 1/2; z²/4) = cosh z, ₀F₁(; 3/2; z²/4) = sinh z / z.
  EXPECT_NEAR(zark::Hypergeometric0F1(0.5, 0.25), std::cosh(1.0), 1e-15);
  EXPECT_NEAR(zark::Hypergeometric0F1(1.5, 1.0), std::sinh(2.0) / 2, 1e-14);
  EXPECT_NEAR(zark::Hypergeometric0F1(1.5, -1.0), std::sin(2.0) / 2, 1e-15);
}

TEST(RatingLoads, MvueIsFinneyEstimateOfTheMean) {
  // With many days the MVUE factor tends to exp(s² (1 − V) / 2).
  const Series s = PowerLaw(2000, 0.4);
  const auto model = zark::FitRatingModel(s.q, s.c);
  ASSERT_TRUE(model);
  const double q = std::exp(4.0);
  const double v = model->Leverage(std::log(q));
  const double curve = std::exp(model->b0 + model->b1 * (std::log(q) - model->centre));
  EXPECT_NEAR(zark::EstimateLoad(*model, zark::MvueAlpha(*model), q) / curve,
              std::exp(model->s2 * (1 - v) / 2), 2e-4);
}

TEST(RatingLoads, EstimatesOfManyDaysAreThoseOfEachDay) {
  const Series s = PowerLaw(50, 0.8);
  const auto model = zark::FitRatingModel(s.q, s.c);
  ASSERT_TRUE(model);
  const std::vector<double> q{0.01, 0.5, 3, 40, 900};
  const auto loads = zark::EstimateLoads(*model, Logs(q));
  for (std::size_t i = 0; i < q.size(); ++i) {
    EXPECT_NEAR(loads[i].mvue / zark::EstimateLoad(*model, zark::MvueAlpha(*model), q[i]), 1,
                1e-14);
    EXPECT_NEAR(loads[i].amle / zark::EstimateLoad(*model, zark::AmleAlpha(*model), q[i]), 1,
                1e-14);
    EXPECT_NEAR(
        loads[i].duan /
            (model->smearing * std::exp(model->b0 + model->b1 * (std::log(q[i]) - model->centre))),
        1, 1e-15);
  }
}

TEST(RatingLoads, CurvesFormedOnceGiveTheSameModelAndEstimates) {
  // Days without a concentration, or with none above zero, are estimated but not fitted.
  Series s = PowerLaw(60, 0.8);
  const double nan = std::nan("");
  s.c[3] = nan;
  s.c[10] = 0;
  s.q[20] = nan;
  std::vector<double> lnQOfDays(s.q.size(), nan);
  std::vector<double> lnQ;
  for (std::size_t k = 0; k < s.q.size(); ++k) {
    if (!(s.q[k] > 0)) continue;
    lnQOfDays[k] = std::log(s.q[k]);
    lnQ.push_back(lnQOfDays[k]);
  }
  std::vector<double> curves;
  const auto shared = zark::FitRatingModel(s.q, s.c, lnQOfDays, &curves);
  const auto plain = zark::FitRatingModel(s.q, s.c);
  ASSERT_TRUE(shared && plain);
  EXPECT_EQ(shared->smearing, plain->smearing);
  EXPECT_EQ(shared->s2, plain->s2);
  ASSERT_EQ(curves.size(), lnQ.size());
  const auto given = zark::EstimateLoads(*shared, lnQ, curves);
  const auto formed = zark::EstimateLoads(*plain, lnQ);
  for (std::size_t i = 0; i < lnQ.size(); ++i) {
    EXPECT_EQ(given[i].curve, formed[i].curve);
    EXPECT_EQ(given[i].mvue, formed[i].mvue);
    EXPECT_EQ(given[i].duan, formed[i].duan);
  }
  // The smearing factor is the mean of exp(residual).
  double sum = 0;
  long n = 0;
  for (std::size_t k = 0; k < s.q.size(); ++k) {
    if (!(s.q[k] > 0) || !(s.c[k] > 0)) continue;
    sum += std::exp(std::log(0.0864 * s.q[k] * s.c[k]) - plain->b0 -
                    plain->b1 * (std::log(s.q[k]) - plain->centre));
    ++n;
  }
  EXPECT_NEAR(plain->smearing, sum / n, 1e-14);
}

TEST(RatingLoads, ErrorFromSumsEqualsThePairSum) {
  for (const double residual : {0.05, 0.5, 1.5}) {
    const Series s = PowerLaw(40, residual);
    const auto model = zark::FitRatingModel(s.q, s.c);
    ASSERT_TRUE(model);
    // Estimation days (their ln Q) inside and beyond the calibration range (leverage above one;
    // with the widest residual, σβ below -2, where days are summed pair by pair).
    std::vector<double> days;
    for (int k = -30; k < 70; ++k) days.push_back(0.07 * k - 1.5);
    for (double far : {12.0, 16.0, 20.0}) days.push_back(far);
    double lowest = 0;
    for (double lnQ : days) lowest = std::min(lowest, model->s2 * (1 - model->Leverage(lnQ)) / 2);
    if (residual == 1.5) {
      EXPECT_LT(lowest, -2);
    }
    for (const double alpha : {zark::MvueAlpha(*model), zark::AmleAlpha(*model)}) {
      const auto fast = zark::MeanLoadError(*model, alpha, days);
      const auto plain = zark::MeanLoadErrorByPairs(*model, alpha, days);
      ASSERT_TRUE(fast && plain) << residual;
      EXPECT_NEAR(*fast / *plain, 1, 1e-9) << "residual " << residual << " alpha " << alpha;
    }
  }
}

TEST(RatingLoads, AnErrorThatDoublesCannotFormIsNone) {
  // Three calibration days with a wide scatter, and days a thousand times beyond them: the
  // covariances' terms reach e^50 and cancel, so no number is given rather than a wrong one.
  const auto model =
      zark::FitRatingModel(std::vector<double>{1, 1.3, 1.6}, std::vector<double>{5, 80, 2});
  ASSERT_TRUE(model);
  std::vector<double> days{0.1, 0.2, 0.3};
  for (double q = 1; q < 5000; q *= 2) days.push_back(std::log(q));
  EXPECT_FALSE(zark::MeanLoadError(*model, zark::MvueAlpha(*model), days));
  EXPECT_FALSE(zark::MeanLoadErrorByPairs(*model, zark::MvueAlpha(*model), days));
}

}  // namespace
