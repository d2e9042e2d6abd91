#include "base/codtrans.h"

#include <gtest/gtest.h>

#include <cmath>

namespace KORVEL_UNITY_ID {

// The coding's constants are private; find the branch boundaries a = +-1
// from the affine step itself: x = (a - c) / m, with c and m recovered from
// two points of the outer branch (codtrans(x) = m*x + c for a < -1).
TEST(Codtrans, RoundTripsInEveryBranchAndAtTheBoundaries) {
  const double y1 = codtrans(-1000.0), y2 = codtrans(-2000.0);
  ASSERT_LT(y1, -1.0);
  ASSERT_LT(y2, -1.0);
  const double m = (y1 - y2) / 1000.0;
  const double c = y1 + 1000.0 * m;
  ASSERT_GT(m, 0.0);
  const double at_plus_one = (1.0 - c) / m, at_minus_one = (-1.0 - c) / m;
  for (double x :
       {-1e6, -123.25, at_minus_one - 1e-9, at_minus_one, at_minus_one + 1e-9, 0.0,
        at_plus_one - 1e-9, at_plus_one, at_plus_one + 1e-9, 1.0, -1.0, 0.5, 77.0, 1e6}) {
    EXPECT_NEAR(invcodtrans(codtrans(x)), x, 1e-9 * std::max(1.0, std::fabs(x))) << x;
  }
  // The three branches land in disjoint ranges.
  EXPECT_DOUBLE_EQ(codtrans(at_plus_one), 1.0);  // reciprocal branch, 1/a with a = 1
  EXPECT_GT(codtrans(at_minus_one), 1.0);        // middle branch lands above 1
  EXPECT_LT(codtrans(at_minus_one - 1.0), -1.0);
}

TEST(Codtrans, ValuesInMinusOneToOneTakeTheReciprocalBranch) {
  for (double x = -1.0; x <= 1.0; x += 0.125) {
    const double y = codtrans(x);
    EXPECT_GT(y, 0.0) << x;
    EXPECT_LE(y, 1.0) << x;
  }
}

TEST(Codtrans, ZeroDecodesToInfinity) { EXPECT_TRUE(std::isinf(invcodtrans(0.0))); }

}  // namespace KORVEL_UNITY_ID
