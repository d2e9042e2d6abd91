#include "base/randgen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace KORVEL_UNITY_ID {

TEST(RandGen, SameSeedRepeatsTheSequence) {
  std::vector<double> first, second;
  int seed = -17;
  for (int i = 0; i < 200; ++i) first.push_back(UniformRandomGen1(&seed));
  seed = -17;
  for (int i = 0; i < 200; ++i) second.push_back(UniformRandomGen1(&seed));
  EXPECT_EQ(first, second);
  seed = -18;
  EXPECT_NE(UniformRandomGen1(&seed), first[0]);
}

// Park and Miller's check value: starting from 1, the 10000th state of the
// minimal standard generator is 1043618065.  A restart makes 40 steps.
TEST(RandGen, MinimalStandardGeneratorCheckValue) {
  int seed = -1;
  for (int i = 0; i < 10000 - 40; ++i) UniformRandomGen1(&seed);
  EXPECT_EQ(seed, 1043618065);
}

TEST(RandGen, UniformDeviatesStayInsideTheOpenInterval) {
  int seed = -5;
  double sum = 0, lo = 1, hi = 0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    const double u = UniformRandomGen1(&seed);
    lo = std::fmin(lo, u);
    hi = std::fmax(hi, u);
    sum += u;
  }
  EXPECT_GT(lo, 0.0);
  EXPECT_LT(hi, 1.0);
  EXPECT_NEAR(sum / n, 0.5, 0.005);
}

TEST(RandGen, NormalDeviatesComeInPairs) {
  int seed = -3;
  // Find a call that consumed uniform deviates; the next one is the cached
  // partner and leaves the seed alone.
  int before = seed;
  NormalRandomGen1(&seed);
  if (seed == before) {
    before = seed;
    NormalRandomGen1(&seed);
  }
  ASSERT_NE(seed, before);
  before = seed;
  NormalRandomGen1(&seed);
  EXPECT_EQ(seed, before);

  double sum = 0, sq = 0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    const double v = NormalRandomGen1(&seed);
    sum += v;
    sq += v * v;
  }
  EXPECT_NEAR(sum / n, 0, 0.01);
  EXPECT_NEAR(sq / n, 1, 0.01);
}

TEST(RandGen, CholeskyFactor) {
  double a2[2][2] = {{4, 2}, {2, 5}}, l2[2][2] = {};
  double* A2[2] = {a2[0], a2[1]};
  double* L2[2] = {l2[0], l2[1]};
  LowTriMat(2, A2, L2);
  EXPECT_EQ(l2[0][0], 2);
  EXPECT_EQ(l2[1][0], 1);
  EXPECT_EQ(l2[1][1], 2);

  double a1 = 4, l1 = 0;
  double* A1[1] = {&a1};
  double* L1[1] = {&l1};
  LowTriMat(1, A1, L1);
  EXPECT_EQ(l1, 2);

  double a3[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, l3[3][3] = {};
  double* A3[3] = {a3[0], a3[1], a3[2]};
  double* L3[3] = {l3[0], l3[1], l3[2]};
  LowTriMat(3, A3, L3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) EXPECT_EQ(l3[i][j], i == j ? 1.0 : 0.0);

  // A general SPD matrix is reproduced by l·lᵀ.
  double a[3][3] = {{6, 2, 1}, {2, 5, 2}, {1, 2, 4}}, l[3][3] = {};
  double* A[3] = {a[0], a[1], a[2]};
  double* L[3] = {l[0], l[1], l[2]};
  LowTriMat(3, A, L);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = 0;
      for (int k = 0; k <= j; ++k) s += l[i][k] * l[j][k];
      EXPECT_NEAR(s, a[i][j], 1e-14);
    }
}

struct Fixture2 {
  double c[2][2] = {{1, 0}, {0, 1}}, f[2][2] = {};
  double* cov[2] = {c[0], c[1]};
  double* l[2] = {f[0], f[1]};
  double x[2], z[2];
};

TEST(RandGen, MonteCarloProbabilities) {
  Fixture2 s;
  const double zero[2] = {0, 0}, lo[2] = {-1, -1}, hi[2] = {1, 1};
  const int n = 100000;
  EXPECT_NEAR(NormProbImportSampllowTail(2, n, s.cov, s.l, zero, s.x, s.z), 0.25, 0.005);
  EXPECT_NEAR(NormProbImportSamplupTail(2, n, s.cov, s.l, zero, s.x, s.z), 0.25, 0.005);
  const double box = std::pow(std::erf(1 / std::sqrt(2.0)), 2);
  EXPECT_NEAR(NormProbImportSamplgeneral(2, n, s.cov, s.l, lo, hi, s.x, s.z), box, 0.005);

  // Correlation 0.8: P(X ≤ 0, Y ≤ 0) = 1/4 + asin(0.8)/(2π).
  s.c[0][1] = s.c[1][0] = 0.8;
  EXPECT_NEAR(NormProbImportSampllowTail(2, n, s.cov, s.l, zero, s.x, s.z),
              0.25 + std::asin(0.8) / (2 * M_PI), 0.005);
}

TEST(RandGen, EstimatesRepeatAndKindsSelectConditions) {
  Fixture2 s;
  const double lo[2] = {-1, -0.5}, hi[2] = {1, 2};
  const unsigned any[2] = {4, 4}, unknown[2] = {3, 7}, mixed[2] = {1, 2};
  EXPECT_EQ(MultivarNormProbDist(2, 1000, any, s.cov, s.l, lo, hi, s.x, s.z), 1.0);
  EXPECT_EQ(MultivarNormProbDist(2, 1000, unknown, s.cov, s.l, lo, hi, s.x, s.z), 0.0);
  // X0 ≤ 1 and X1 ≥ -0.5, independent.
  const double want = 0.5 * std::erfc(-1 / std::sqrt(2.0)) * 0.5 * std::erfc(-0.5 / std::sqrt(2.0));
  const double p1 = MultivarNormProbDist(2, 50000, mixed, s.cov, s.l, lo, hi, s.x, s.z);
  EXPECT_NEAR(p1, want, 0.01);
  // Each call restarts the sequence; with an even number of draws the
  // cached normal value is the same at the start of the next call.
  const double p2 = MultivarNormProbDist(2, 50000, mixed, s.cov, s.l, lo, hi, s.x, s.z);
  const double p3 = MultivarNormProbDist(2, 50000, mixed, s.cov, s.l, lo, hi, s.x, s.z);
  EXPECT_EQ(p2, p3);
}

}  // namespace KORVEL_UNITY_ID
