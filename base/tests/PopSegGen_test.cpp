#include "base/PopSegGen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace KORVEL_UNITY_ID {

struct Cov2 {
  double c[2][2] = {{1, 0}, {0, 1}};
  double* rows[2] = {c[0], c[1]};
};

TEST(PopSegGen, SymmetricIntervalForOneVariable) {
  double c = 1, *cov[1] = {&c};
  const int kind[1] = {1};
  double lo[1] = {0}, up[1] = {0};
  ASSERT_EQ(PopSegGen(1, 40000, kind, 0.6827, cov, lo, up), POPSEG_OK);
  EXPECT_NEAR(up[0], 1.0, 0.02);
  EXPECT_EQ(lo[0], -up[0]);
}

TEST(PopSegGen, TwoIndependentVariablesShareTheScale) {
  Cov2 cov;
  const int kind[2] = {1, 8};
  double lo[2] = {0, -9}, up[2] = {0, 0};
  // Kind 8 only bounds from above: (2Φ(x) − 1)·Φ(x) = 0.5 at x = 0.8743.
  ASSERT_EQ(PopSegGen(2, 40000, kind, 0.5, cov.rows, lo, up), POPSEG_OK);
  EXPECT_NEAR(up[0], 0.8743, 0.03);
  EXPECT_EQ(up[1], up[0]);
  EXPECT_EQ(lo[1], -9);  // kind 8 writes no lower bound

  // (2Φ(x) − 1)² = 0.5 gives x = Φ⁻¹((1 + √0.5)/2) = 1.0518.
  const int both[2] = {1, 1};
  ASSERT_EQ(PopSegGen(2, 40000, both, 0.5, cov.rows, lo, up), POPSEG_OK);
  EXPECT_NEAR(up[0], 1.0518, 0.03);
}

TEST(PopSegGen, Refusals) {
  Cov2 cov;
  const int kind[2] = {1, 1};
  double lo[2] = {5, 5}, up[2] = {6, 6};
  EXPECT_EQ(PopSegGen(2, 100, kind, 0.005, cov.rows, lo, up), POPSEG_BAD_SHARE);
  EXPECT_EQ(PopSegGen(2, 100, kind, 0.995, cov.rows, lo, up), POPSEG_BAD_SHARE);
  EXPECT_EQ(lo[0], 5);
  EXPECT_EQ(up[1], 6);

  const int empty[2] = {4, 11};
  double lo2[2] = {-1, 0.5}, up2[2] = {1, 0.5};
  EXPECT_EQ(PopSegGen(2, 100, empty, 0.5, cov.rows, lo2, up2), POPSEG_EMPTY_RANGE);

  const int unknown[2] = {1, 99};
  EXPECT_EQ(PopSegGen(2, 100, unknown, 0.5, cov.rows, lo, up), POPSEG_NO_BRACKET);
}

TEST(PopSegGen, AnchoredKindIsWidenedFromItsLowerBound) {
  // Kind 21 with a positive lower bound counts lo ≤ v ≤ lo + x.
  double c = 1, *cov[1] = {&c};
  const int kind[1] = {21};
  double lo[1] = {0.5}, up[1] = {0};
  ASSERT_EQ(PopSegGen(1, 40000, kind, 0.2, cov, lo, up), POPSEG_OK);
  EXPECT_EQ(lo[0], 0.5);
  // Φ(0.5 + x) − Φ(0.5) = 0.2 at x = 0.7343 (upper = 1.2343).
  EXPECT_NEAR(up[0], 1.2343, 0.03);
}

}  // namespace KORVEL_UNITY_ID
