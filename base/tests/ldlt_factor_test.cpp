/*
 * Checks the LDLᵀ solvers and the in-place changes to a factor against plain computations on the
 * full matrix. Problem supplies a random positive definite A, its factor F and a vector w. Each
 * test changes a copy of F, multiplies it out with Rebuild and compares the product with A changed
 * directly. A factor keeps D on its diagonal and L below it; the ones on L's diagonal are not
 * stored.
 */
#include "base/ldlt_factor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace KORVEL_UNITY_ID {

using NSModelFoundation::LdltMatrix;
using NSModelFoundation::LdltVector;

// Plain LDLᵀ factorisation, the reference the modified factors must match.
LdltMatrix Factor(const LdltMatrix& A) {
  const std::size_t n = A.size1();
  LdltMatrix F(n, n);
  for (std::size_t j = 0; j < n; ++j) {
    double d = A(j, j);
    // Columns are worked from left to right, because column j needs the finished columns k < j of
    // L and D.
    for (std::size_t k = 0; k < j; ++k) d -= F(j, k) * F(j, k) * F(k, k);
    F(j, j) = d;
    for (std::size_t i = j + 1; i < n; ++i) {
      double s = A(i, j);
      for (std::size_t k = 0; k < j; ++k) s -= F(i, k) * F(j, k) * F(k, k);
      F(i, j) = s / d;
      F(j, i) = 0.0;
    }
  }
  return F;
}

// L·D·Lᵀ from a factor (upper triangle ignored).
LdltMatrix Rebuild(const LdltMatrix& F) {
  const std::size_t n = F.size1();
  LdltMatrix A(n, n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      double s = 0;
      // L is lower triangular, so terms beyond the smaller of i and j are zero; at k = i or k = j
      // the unstored unit diagonal stands in.
      for (std::size_t k = 0; k <= std::min(i, j); ++k) {
        const double li = i == k ? 1.0 : F(i, k);
        const double lj = j == k ? 1.0 : F(j, k);
        s += li * F(k, k) * lj;
      }
      A(i, j) = s;
    }
  return A;
}

// Compares only the lower triangle with the diagonal, since a factor's upper part carries no
// meaning. A tolerance of 0.0 demands equal values.
void ExpectNear(const LdltMatrix& A, const LdltMatrix& B, double tol) {
  ASSERT_EQ(A.size1(), B.size1());
  for (std::size_t i = 0; i < A.size1(); ++i)
    for (std::size_t j = 0; j <= i; ++j) EXPECT_NEAR(A(i, j), B(i, j), tol) << i << "," << j;
}

struct Problem {
  explicit Problem(unsigned seed, std::size_t n = 6) : A(n, n), w(n) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    LdltMatrix B(n, n);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) B(i, j) = u(rng);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        double s = i == j ? 0.5 : 0.0;
        for (std::size_t k = 0; k < n; ++k) s += B(i, k) * B(j, k);
        A(i, j) = s;
      }
    for (std::size_t i = 0; i < n; ++i) w(i) = u(rng);
    F = Factor(A);
  }
  LdltMatrix A, F;
  LdltVector w;
};

TEST(LdltFactor, Solves) {
  Problem p(1);
  const std::size_t n = p.A.size1();
  const LdltVector x = NSModelFoundation::solveFactored(p.F, p.w);
  for (std::size_t i = 0; i < n; ++i) {
    double s = 0;
    for (std::size_t j = 0; j < n; ++j) s += p.A(i, j) * x(j);
    EXPECT_NEAR(s, p.w(i), 1e-10);
  }
  const LdltVector q = NSModelFoundation::solveUnitLower(p.F, p.w);
  for (std::size_t i = 0; i < n; ++i) {
    // The unit diagonal of L contributes q(i) itself; only the entries left of it are read from
    // the factor.
    double s = q(i);
    for (std::size_t j = 0; j < i; ++j) s += p.F(i, j) * q(j);
    EXPECT_NEAR(s, p.w(i), 1e-12);
  }
  EXPECT_EQ(NSModelFoundation::solveFactored(LdltMatrix(0, 0), LdltVector(0)).size(), 0u);
}

TEST(LdltFactor, UpdateAndDowndateMatchTheModifiedMatrix) {
  for (unsigned seed = 2; seed < 6; ++seed) {
    Problem p(seed);
    LdltMatrix F = p.F;
    ASSERT_EQ(NSModelFoundation::rankOneUpdate(F, p.w, 1e-12), 0);
    LdltMatrix plus = p.A + boost::numeric::ublas::outer_prod(p.w, p.w);
    ExpectNear(Rebuild(F), plus, 1e-12);
    // Removing the same w·wᵀ that was just added must bring back the first factor.
    ASSERT_EQ(NSModelFoundation::rankOneDowndate(F, p.w, 1e-12), 0);
    ExpectNear(F, p.F, 1e-12);  // back to the first factor

    const LdltVector small = 0.3 * p.w;
    ASSERT_EQ(NSModelFoundation::rankOneDowndate(F, small, 1e-12), 0);
    LdltMatrix minus = p.A - boost::numeric::ublas::outer_prod(small, small);
    ExpectNear(Rebuild(F), minus, 1e-11);
  }
}

TEST(LdltFactor, RefusalsLeaveTheFactorAlone) {
  Problem p(7);
  LdltMatrix F = p.F;
  LdltVector zero(6);
  for (std::size_t i = 0; i < 6; ++i) zero(i) = 0;
  EXPECT_EQ(NSModelFoundation::rankOneUpdate(F, zero, 1e-12), 0);
  ExpectNear(F, p.F, 0.0);

  double dmin = F(0, 0);
  for (std::size_t i = 0; i < 6; ++i) dmin = std::min(dmin, F(i, i));
  // The limit is set to twice the smallest pivot, so the factor already violates it. Both calls
  // must return 4 and change nothing.
  EXPECT_EQ(NSModelFoundation::rankOneUpdate(F, p.w, 2 * dmin), 4);
  EXPECT_EQ(NSModelFoundation::rankOneDowndate(F, p.w, 2 * dmin), 4);
  ExpectNear(F, p.F, 0.0);

  const LdltVector big = 100.0 * p.w;  // A − w·wᵀ is indefinite
  EXPECT_EQ(NSModelFoundation::rankOneDowndate(F, big, 1e-12), 3);
  ExpectNear(F, p.F, 0.0);
}

TEST(LdltFactor, NearlySingularDowndateStartsFromTheMinimum) {
  LdltMatrix F(1, 1);
  F(0, 0) = 4;
  LdltVector w(1);
  w(0) = 2;  // 1 − wᵀA⁻¹w = 0
  const double m = 1e-6;
  ASSERT_EQ(NSModelFoundation::rankOneDowndate(F, w, m), 0);
  // The vanishing value 1 − wᵀA⁻¹w is replaced by 1.01·m, so the pivot ends near 4.04e-6 instead
  // of 0.
  EXPECT_NEAR(F(0, 0), 4 * 1.01 * m / (1 + 1.01 * m), 1e-18);
}

TEST(LdltFactor, AddToDiagonal) {
  Problem p(8);
  LdltMatrix F = p.F;
  LdltVector q(6);
  for (std::size_t i = 0; i < 6; ++i) q(i) = 0;
  NSModelFoundation::addToDiagonal(F, q);
  ExpectNear(F, p.F, 0.0);
  // The first entry stays zero, so zero and positive additions are mixed in one call.
  for (std::size_t i = 0; i < 6; ++i) q(i) = 0.25 * i;
  NSModelFoundation::addToDiagonal(F, q);
  LdltMatrix want = p.A;
  for (std::size_t i = 0; i < 6; ++i) want(i, i) += q(i);
  ExpectNear(Rebuild(F), want, 1e-12);
}

TEST(LdltFactor, RemoveRowAndColumn) {
  Problem p(9);
  for (int k = 0; k < 6; ++k) {
    LdltMatrix F = p.F;
    NSModelFoundation::removeMatrixRowColumn(F, k, 1e-12);
    ASSERT_EQ(F.size1(), 5u);
    ASSERT_EQ(F.size2(), 5u);
    LdltMatrix want(5, 5);
    for (std::size_t i = 0, si = 0; i < 6; ++i) {
      if (static_cast<int>(i) == k) continue;
      for (std::size_t j = 0, sj = 0; j < 6; ++j) {
        if (static_cast<int>(j) == k) continue;
        // si and sj count only the kept rows and columns: with k = 2, old row 3 becomes row 2.
        want(si, sj++) = p.A(i, j);
      }
      ++si;
    }
    ExpectNear(Rebuild(F), want, 1e-12);
    // No earlier entry of the factor depends on the last row, so removing it must leave the rest
    // exactly equal.
    if (k == 5) {
      for (std::size_t i = 0; i < 5; ++i)
        for (std::size_t j = 0; j <= i; ++j) EXPECT_EQ(F(i, j), p.F(i, j));
    }
  }
  LdltMatrix one(1, 1);
  one(0, 0) = 3;
  NSModelFoundation::removeMatrixRowColumn(one, 0, 1e-12);
  EXPECT_EQ(one.size1(), 0u);
  EXPECT_EQ(one.size2(), 0u);
}

}  // namespace KORVEL_UNITY_ID
