// Root solvers of the interpolated-triangle fit: the degree cut-offs, the
// quadratic's discriminant cases, cubics built from known roots (three real
// roots and one real root with a complex pair) and random cubics against
// Eigen's companion-matrix solver.
#include "ngkernel/common_code/skin/polynomial_roots.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <unsupported/Eigen/Polynomials>

namespace NSCommonCode {
namespace NSSkin {
namespace KORVEL_UNITY_ID {

std::vector<double> Sorted(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(PolynomialRootsTest, DegreeCutOffsAndSmallCases) {
  struct Case {
    double a, b, c, d;
    std::vector<double> roots;  // in the returned order
  };
  const Case cases[] = {
      {0, 0, 0, 0, {0}},           // all zero: the root 0
      {0, 0, 0, 1e-8, {0}},        // |d| at the bound still counts as zero
      {0, 0, 0, 2e-8, {}},         // a non-zero constant has no root
      {0, 0, 2, -3, {1.5}},        // linear
      {5e-9, 0, 2, -3, {1.5}},     // a below 1e-8 is dropped
      {0, 5e-9, 2, -3, {1.5}},     // so is b
      {0, 1, -3, 2, {2, 1}},       // quadratic: (√D − b)/2a first
      {0, -1, 3, -2, {1, 2}},      // the order follows the sign of a
      {0, 1, -2, 1, {1, 1}},       // double root listed twice
      {0, 1, 0, 1, {}},            // negative discriminant
      {1, 0, 0, -1, {1}},          // t³ − 1: p = 0
      {1, 0, 0, 8, {-2}},          // t³ + 8: p = 0, q > 0
      {1, 0, 3, 0, {0}},           // p > 0, q = 0
      {2, 0, 0, -2, {1}},          // scaled leading coefficient
      {1, -6, 11, -6, {1, 3, 2}},  // (t−1)(t−2)(t−3): trigonometric order
      {1, 0, -3, 2, {-2, 1, 1}},   // double root at the boundary p³ + q² = 0
      {1, -3, 3, -1, {1}},         // triple root: p = q = 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c << " " << c.d);
    const std::vector<double> roots = solvePolynomial3(c.a, c.b, c.c, c.d);
    ASSERT_EQ(roots.size(), c.roots.size());
    for (std::size_t i = 0; i < roots.size(); ++i) {
      EXPECT_NEAR(roots[i], c.roots[i], 1e-7) << i;
    }
  }
}

// Coefficients whose p³ + q² rounds to a tiny non-positive value while q/r³
// rounds past 1: without the clamp arccos gives NaN roots.
TEST(PolynomialRootsTest, DoubleRootsNeverGiveNaN) {
  std::mt19937 random(27);
  std::uniform_real_distribution<double> root(-50, 50);
  std::uniform_real_distribution<double> lead(0.1, 10);
  int three_real = 0;
  for (int i = 0; i < 20000; ++i) {
    // (t − u)²(t − v)·a: a double root u.
    const double u = root(random), v = root(random), a = lead(random);
    const double b = -a * (2 * u + v), c = a * (u * u + 2 * u * v), d = -a * u * u * v;
    const std::vector<double> roots = solveCubic(a, b, c, d);
    if (roots.size() == 3) ++three_real;
    for (double t : roots) {
      ASSERT_TRUE(std::isfinite(t)) << a << " " << b << " " << c << " " << d;
      // Near a double root the roots are only good to about √ε.
      EXPECT_LT(std::min(std::fabs(t - u), std::fabs(t - v)),
                1e-4 * (1 + std::fabs(u) + std::fabs(v)));
    }
  }
  EXPECT_GT(three_real, 0);
}

// The matching of the known roots to the computed ones: each known root has
// a computed one within 1e-9 relative to the roots' magnitude.
::testing::AssertionResult RecoversRoots(const std::vector<double>& known,
                                         const std::vector<double>& found) {
  if (known.size() != found.size()) {
    return ::testing::AssertionFailure() << known.size() << " roots, found " << found.size();
  }
  double scale = 1;
  for (double t : known) scale = std::max(scale, std::fabs(t));
  const std::vector<double> a = Sorted(known), b = Sorted(found);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(std::fabs(a[i] - b[i]) <= 1e-9 * scale)) {
      return ::testing::AssertionFailure() << "root " << a[i] << " found as " << b[i];
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(PolynomialRootsTest, SeededCubicsFromKnownRoots) {
  std::mt19937_64 random(1207);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_real_distribution<double> magnitude(-2, 3);  // roots up to 1e3
  for (int i = 0; i < 100000; ++i) {
    const double scale = std::pow(10.0, magnitude(random));
    double a = unit(random) * 10;
    if (std::fabs(a) < 0.01) a = 0.01;
    std::vector<double> known;
    double b, c, d;
    if (i % 2 == 0) {
      // Three real roots at least a tenth of the scale apart.
      double r1 = unit(random) * scale, r2 = unit(random) * scale, r3 = unit(random) * scale;
      if (std::fabs(r1 - r2) < 0.1 * scale || std::fabs(r2 - r3) < 0.1 * scale ||
          std::fabs(r1 - r3) < 0.1 * scale) {
        continue;
      }
      known = {r1, r2, r3};
      b = -a * (r1 + r2 + r3);
      c = a * (r1 * r2 + r2 * r3 + r1 * r3);
      d = -a * r1 * r2 * r3;
    } else {
      // One real root r and the pair m ± i·w (w not tiny).
      const double r = unit(random) * scale, m = unit(random) * scale;
      const double w = (0.1 + std::fabs(unit(random))) * scale;
      known = {r};
      const double s = m * m + w * w;
      b = -a * (r + 2 * m);
      c = a * (2 * m * r + s);
      d = -a * r * s;
    }
    ASSERT_TRUE(RecoversRoots(known, solvePolynomial3(a, b, c, d)))
        << "cubic " << i << ": " << a << " " << b << " " << c << " " << d;
  }
}

TEST(PolynomialRootsTest, RandomCubicsAgreeWithEigen) {
  std::mt19937_64 random(70003);
  std::uniform_real_distribution<double> coefficient(-10, 10);
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    Eigen::Vector4d coefficients;  // ascending powers for Eigen
    for (int k = 0; k < 4; ++k) coefficients[k] = coefficient(random);
    if (std::fabs(coefficients[3]) < 0.01) continue;
    Eigen::PolynomialSolver<double, 3> solver(coefficients);
    std::vector<double> expected;
    bool ambiguous = false;
    for (int k = 0; k < 3; ++k) {
      const std::complex<double> z = solver.roots()[k];
      const double size = std::max(1.0, std::abs(z));
      if (std::fabs(z.imag()) <= 1e-10 * size) {
        expected.push_back(z.real());
      } else if (std::fabs(z.imag()) < 1e-3 * size) {
        ambiguous = true;  // a near-double root: real or not is a matter of rounding
      }
    }
    if (ambiguous) continue;
    const std::vector<double> found =
        solvePolynomial3(coefficients[3], coefficients[2], coefficients[1], coefficients[0]);
    ASSERT_EQ(found.size(), expected.size()) << i;
    const std::vector<double> a = Sorted(expected), b = Sorted(found);
    for (std::size_t k = 0; k < a.size(); ++k) {
      EXPECT_NEAR(b[k], a[k], 1e-8 * std::max(1.0, std::fabs(a[k]))) << i;
    }
    ++compared;
  }
  EXPECT_GT(compared, 19000);
}

TEST(PolynomialRootsTest, LinearSolveRefusesNearSingularMatrices) {
  Vector3d x(7, 7, 7);
  const Matrix3d regular(Vector3d(2, 0, 0), Vector3d(1, 1, 0), Vector3d(0, 0, 4));
  ASSERT_TRUE(solveLinear3(regular, Vector3d(3, 1, 8), x));
  EXPECT_NEAR(x.x(), 1, 1e-15);
  EXPECT_NEAR(x.y(), 1, 1e-15);
  EXPECT_NEAR(x.z(), 2, 1e-15);
  // Determinant 1e-7 (below the bound) is refused and leaves x alone.
  const Matrix3d tiny(Vector3d(1e-7, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
  x = Vector3d(7, 7, 7);
  EXPECT_FALSE(solveLinear3(tiny, Vector3d(1, 1, 1), x));
  EXPECT_EQ(x, Vector3d(7, 7, 7));
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSSkin
}  // namespace NSCommonCode
