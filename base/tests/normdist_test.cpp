/*
 * Checks normal-distribution routines against independent references: printed table values, the C
 * library's erfc, and closed formulas. The one-dimensional tests come first, because the
 * approximation error they pin down (about 1.05e-9) sets the tolerances of the later ones. Results
 * built on that approximation get bounds near 1e-9 or a small multiple of it, while results that
 * need only exp are held to 1e-12 or tighter.
 */
#include "base/normdist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace KORVEL_UNITY_ID {

// Using erfc with a negated argument computes the small lower tail directly, so the reference does
// not lose digits by subtracting from 1.
double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

TEST(NormDist, StandardNormDistMatchesTables) {
  struct {
    double x, phi;
  } table[] = {{0.5, 0.691462461274013},  {1.0, 0.841344746068543}, {1.5, 0.933192798731142},
               {1.96, 0.975002104851780}, {2.5, 0.993790334674224}, {3.0, 0.998650101968370},
               {4.0, 0.999968328758167}};
  for (const auto& t : table) {
    EXPECT_NEAR(StandardNormDist(t.x), t.phi, 1e-9) << t.x;
    EXPECT_NEAR(StandardNormDist(-t.x), 1 - t.phi, 1e-9) << t.x;
  }
  // Over the whole range the approximation stays within its own error bound
  // (worst about 1.05e-9 near 2.17).
  for (double x = -7; x <= 7; x += 0.001) EXPECT_NEAR(StandardNormDist(x), Phi(x), 1.1e-9) << x;
  EXPECT_EQ(StandardNormDist(0), 0.5);
  // The true upper tail at 6 is about 9.9e-10, so a result of exactly 1 still fits the 1.1e-9
  // bound above.
  EXPECT_EQ(StandardNormDist(6), 1.0);
  EXPECT_EQ(StandardNormDist(-6.5), 0.0);
  // The tolerance is below the spacing of doubles just under 1, so both signs must mirror each
  // other almost bit for bit, not merely to approximation accuracy.
  for (double x : {0.3, 1.7, 2.9, 4.4})
    EXPECT_NEAR(StandardNormDist(-x), 1 - StandardNormDist(x), 1e-16);
}

TEST(NormDist, GaussAndShiftedDistribution) {
  EXPECT_EQ(norm_gauss(3, 3, 2), 1.0);
  // The argument is one deviation from the mean, (5 - 3) / 2 = 1, giving exp(-1/2). The curve
  // peaks at 1, so it carries no normalising factor.
  EXPECT_NEAR(norm_gauss(5, 3, 2), std::exp(-0.5), 1e-15);
  EXPECT_EQ(derfe(3, 3, 2), 0.5);
  EXPECT_NEAR(derfe(5, 3, 2), Phi(1), 1.1e-9);
}

TEST(NormDist, QuantileInvertsTheDistribution) {
  double x = 0;
  ASSERT_EQ(inverf(0.975, 0, 1, &x), 0);
  EXPECT_NEAR(x, 1.959964, 1e-6);
  ASSERT_EQ(inverf(0.5, 10, 3, &x), 0);
  EXPECT_NEAR(x, 10, 1e-8);
  ASSERT_EQ(inverf(0.025, 100, 15, &x), 0);
  EXPECT_NEAR(x, 100 - 15 * 1.959964, 2e-5);
  // Steps triple p up to 0.01, then add 0.01, and past 0.99 cut the distance to 1 to a third, so
  // both tails are sampled densely.
  for (double p = 1e-8; p < 1; p = p < 0.01 ? p * 3 : (p > 0.99 ? 1 - (1 - p) / 3 : p + 0.01)) {
    ASSERT_EQ(inverf(p, 0, 1, &x), 0) << p;
    // Newton stops within 1e-10 unless the approximation's 1e-9 seams
    // (|x| = 2) stall it.
    EXPECT_NEAR(StandardNormDist(x), p, 2e-9) << p;
    if (p > 1 - 1e-8) break;
  }
  // The marker 123 must survive every refused p, so a failing call may not write its output. NaN
  // has to be refused as well, although it compares false with both limits.
  x = 123;
  EXPECT_EQ(inverf(0, 0, 1, &x), 1);
  EXPECT_EQ(inverf(1, 0, 1, &x), 1);
  EXPECT_EQ(inverf(-0.5, 0, 1, &x), 1);
  EXPECT_EQ(inverf(1.5, 0, 1, &x), 1);
  EXPECT_EQ(inverf(std::nan(""), 0, 1, &x), 1);
  EXPECT_EQ(x, 123);
}

TEST(NormDist, SphereProbabilityMatchesClosedForms) {
  for (double x : {0.0, 0.3, 1.0, 1.7, 2.5, 4.0}) {
    const double g = std::exp(-x * x / 2);
    // Odd dimensions contain 2 * Phi(x), which doubles the approximation error to about 2.1e-9,
    // hence 3e-9. Even dimensions need only exp and get 1e-12.
    EXPECT_NEAR(Mnd_sphere(1, x), 2 * Phi(x) - 1, 3e-9);
    EXPECT_NEAR(Mnd_sphere(2, x), 1 - g, 1e-12);
    EXPECT_NEAR(Mnd_sphere(3, x), 2 * Phi(x) - 1 - std::sqrt(2 / M_PI) * g * x, 3e-9);
    EXPECT_NEAR(Mnd_sphere(4, x), 1 - g * (1 + x * x / 2), 1e-12);
    EXPECT_NEAR(Mnd_sphere(6, x), 1 - g * (1 + x * x / 2 + x * x * x * x / 8), 1e-12);
    const double odd5 = x + x * x * x / 3;  // Σ x^(2k−1)/(1·3·…·(2k−1)), k = 1, 2
    EXPECT_NEAR(Mnd_sphere(5, x), 2 * Phi(x) - 1 - std::sqrt(2 / M_PI) * g * odd5, 3e-9);
    const double odd7 = odd5 + x * x * x * x * x / 15;
    EXPECT_NEAR(Mnd_sphere(7, x), 2 * Phi(x) - 1 - std::sqrt(2 / M_PI) * g * odd7, 3e-9);
  }
  EXPECT_NEAR(Mnd_sphere(3, 0), 0, 1e-15);
}

TEST(NormDist, EllipsoidProbability) {
  // Identity covariance: the sphere of radius |p|.
  double c[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, w[3][3];
  double* cov[3] = {c[0], c[1], c[2]};
  double* work[3] = {w[0], w[1], w[2]};
  double p[3] = {0.5, -1, 0.7}, ev[3], w1[3], w2[3], prob = -1;
  ASSERT_EQ(Mnd_Ellipsoid(3, p, cov, ev, w1, w2, work, &prob), 0);
  EXPECT_NEAR(prob, Mnd_sphere(3, std::sqrt(0.25 + 1 + 0.49)), 1e-12);

  // Correlated 2-D case: P = 1 − exp(−pᵀΣ⁻¹p/2).
  double s[2][2] = {{4, 1.2}, {1.2, 1}}, w22[2][2];
  double* cov2[2] = {s[0], s[1]};
  double* work2[2] = {w22[0], w22[1]};
  double q[2] = {1.5, -0.4}, ev2[2], a2[2], b2[2];
  const double det = 4 * 1 - 1.2 * 1.2;
  // With these numbers det is 2.56 and maha is (2.25 + 1.44 + 0.64) / 2.56, about 1.691, so the
  // expected probability is about 0.571.
  const double maha = (1 * q[0] * q[0] - 2 * 1.2 * q[0] * q[1] + 4 * q[1] * q[1]) / det;
  ASSERT_EQ(Mnd_Ellipsoid(2, q, cov2, ev2, a2, b2, work2, &prob), 0);
  EXPECT_NEAR(prob, 1 - std::exp(-maha / 2), 1e-12);
}

}  // namespace KORVEL_UNITY_ID
