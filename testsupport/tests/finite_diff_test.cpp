#include "testsupport/finite_diff.h"

#include <cmath>

#include <gtest/gtest.h>

namespace korvel_test {
namespace KORVEL_UNITY_ID {

// f(t) = (sin t, 1000 t^3, const): a smooth quantity with a large and a
// vanishing component.
std::vector<double> Quantity(double t) { return {std::sin(t), 1000.0 * t * t * t, 5.0}; }

TEST(FiniteDiffTest, AcceptsExactDerivativeAndRejectsSmallErrors) {
  const double t = 0.7;
  const std::vector<double> exact = {std::cos(t), 3000.0 * t * t, 0.0};
  EXPECT_TRUE(MatchesCentralDifference(exact, Quantity, t, "exact"));

  // Errors a little above the relative tolerance in each kind of component
  // must be caught, including a wrong value where the truth is zero.
  struct Case {
    int index;
    double error;
  } cases[] = {{0, 5e-6 * std::cos(t)}, {1, 5e-6 * 3000.0 * t * t}, {2, 1e-2}};
  for (const Case& c : cases) {
    std::vector<double> wrong = exact;
    wrong[c.index] += c.error;
    EXPECT_FALSE(MatchesCentralDifference(wrong, Quantity, t, "perturbed")) << c.index;
  }
}

TEST(FiniteDiffTest, ExtrapolatedQuotientIsAccurateAndLeavesStateAtX) {
  double state = 0.0;
  auto f = [&state](double t) {
    state = t;
    return std::vector<double>{std::exp(3.0 * t)};
  };
  std::vector<double> d = CentralDifference(f, 1.2, 1e-2);
  // Plain central differences with h = 1e-2 are off by about 1.5e-4
  // relative; the extrapolated one must be far better.
  EXPECT_NEAR(d[0], 3.0 * std::exp(3.6), 1e-8 * 3.0 * std::exp(3.6));
  EXPECT_EQ(state, 1.2);
}

TEST(FiniteDiffTest, SizeMismatchAndNaNFail) {
  EXPECT_FALSE(DerivativeVectorsMatch({1.0}, {1.0, 2.0}, "sizes"));
  EXPECT_FALSE(DerivativeVectorsMatch({std::nan("")}, {1.0}, "nan"));
}

}  // namespace KORVEL_UNITY_ID
}  // namespace korvel_test
