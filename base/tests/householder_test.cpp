#include "base/householder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace KORVEL_UNITY_ID {

using Mat = std::vector<double>;

TEST(Householder, DecompositionReproducesPermutedMatrix) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-2, 2);
  const std::int32_t ld = 9, m = 7, n = 4;
  Mat a(ld * n);
  for (auto& x : a) x = u(rng);
  Mat qr = a;
  std::vector<double> alpha(n), sum(n);
  std::vector<std::int32_t> piv(n);
  std::int32_t ierr = 9;
  HHDECO(&ld, &m, &n, qr.data(), alpha.data(), piv.data(), sum.data(), &ierr);
  ASSERT_EQ(ierr, 0);
  // Qᵀ applied to each original column IPIVOT(k) gives column k of [R; 0].
  for (int k = 0; k < n; ++k) {
    std::vector<double> col(m), y(m);
    for (int i = 0; i < m; ++i) col[i] = a[i + (piv[k] - 1) * ld];
    HHQTB(&ld, &m, &n, qr.data(), alpha.data(), col.data(), y.data(), &ierr);
    for (int i = 0; i < m; ++i) {
      const double r = i < k ? qr[i + k * ld] : (i == k ? alpha[k] : 0.0);
      EXPECT_NEAR(y[i], r, 1e-12) << i << "," << k;
    }
  }
  // Diagonal magnitudes decrease under the pivoting.
  for (int k = 1; k < n; ++k) EXPECT_GE(std::fabs(alpha[k - 1]), std::fabs(alpha[k]) - 1e-12);
  // M < N is refused without change.
  const std::int32_t m2 = 3;
  Mat before = qr;
  HHDECO(&ld, &m2, &n, qr.data(), alpha.data(), piv.data(), sum.data(), &ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(qr, before);
}

TEST(Householder, EqualColumnsPivotLastWithZeroDiagonal) {
  const std::int32_t ld = 3, m = 3, n = 3;
  Mat a = {1, 2, 3, 0, 1, 0, 1, 2, 3};  // columns 1 and 3 equal
  std::vector<double> alpha(n), sum(n);
  std::vector<std::int32_t> piv(n);
  std::int32_t ierr = 9;
  HHDECO(&ld, &m, &n, a.data(), alpha.data(), piv.data(), sum.data(), &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(piv[0], 1);
  EXPECT_EQ(piv[2], 3);
  EXPECT_EQ(alpha[2], 0.0);
}

// Up to 128 rows the decomposition runs on a copy stored by rows, beyond
// that on the columns in place.  Zero rows below A change no sum, so A and
// [A; 0] with more than 128 rows must give the same factors to the bit.
TEST(Householder, RowCopyAndInPlaceDecompositionsAgreeToTheBit) {
  struct Case {
    std::int32_t m, n;
    bool dependent;  // the last column a copy of the first: the early end
  };
  for (const Case c : {Case{100, 30, false}, Case{44, 21, false}, Case{9, 7, true},
                       Case{128, 120, false}, Case{60, 13, true}}) {
    std::mt19937 rng(11 + c.m);
    std::uniform_real_distribution<double> u(-2, 2);
    const std::int32_t mBig = 140, ld = mBig;
    Mat a(static_cast<std::size_t>(ld) * c.n, 0.0);
    for (int j = 0; j < c.n; ++j) {
      for (int i = 0; i < c.m; ++i) a[i + j * ld] = u(rng) * (1 + j % 5);
    }
    if (c.dependent) {
      for (int i = 0; i < c.m; ++i) a[i + (c.n - 1) * ld] = a[i];
    }
    Mat small = a, big = a;
    std::vector<double> alphaS(c.n), alphaB(c.n), sumS(c.n), sumB(c.n);
    std::vector<std::int32_t> pivS(c.n), pivB(c.n);
    std::int32_t errS = 9, errB = 9;
    HHDECO(&ld, &c.m, &c.n, small.data(), alphaS.data(), pivS.data(), sumS.data(), &errS);
    HHDECO(&ld, &mBig, &c.n, big.data(), alphaB.data(), pivB.data(), sumB.data(), &errB);
    ASSERT_EQ(errS, 0);
    ASSERT_EQ(errB, 0);
    EXPECT_EQ(pivS, pivB) << c.m << "x" << c.n;
    EXPECT_EQ(alphaS, alphaB) << c.m << "x" << c.n;
    EXPECT_EQ(sumS, sumB) << c.m << "x" << c.n;
    EXPECT_EQ(small, big) << c.m << "x" << c.n;
    if (c.dependent) {
      EXPECT_EQ(alphaS[c.n - 1], 0.0);
    }
  }
}

TEST(Householder, RankRevealingSolves) {
  struct Case {
    std::int32_t m, n;
    Mat a;  // by columns, ld = m
    std::vector<double> b, x;
    std::int32_t krank;
  } cases[] = {
      {3, 2, {1, 0, 1, 0, 1, 1}, {1, 2, 3}, {1, 2}, 2},              // consistent, full rank
      {2, 2, {1, 1, 1, 1}, {2, 2}, {1, 1}, 1},                       // rank 1, minimum norm
      {2, 3, {1, 1, 1, -1, 1, 0}, {3, 0}, {1, 1, 1}, 2},             // underdetermined
      {3, 3, {1, 1, 0, 1, 1, 0, 0, 0, 0}, {2, 2, 0}, {1, 1, 0}, 1},  // rank 1 of 3
      {2, 4, {1, 2, 1, 2, 1, 2, 1, 2}, {4, 8}, {1, 1, 1, 1}, 1},     // dependent rows
  };
  for (const auto& c : cases) {
    std::vector<double> x(c.n, -7.0);
    std::int32_t krank = -1, ierr = -1;
    double tol = 5.0;
    HHLSQR(&c.m, &c.m, &c.n, &krank, c.a.data(), c.b.data(), x.data(), &tol, &ierr);
    EXPECT_EQ(ierr, 0) << c.m << "x" << c.n;
    EXPECT_EQ(tol, 1e-12);
    EXPECT_EQ(krank, c.krank) << c.m << "x" << c.n;
    for (int j = 0; j < c.n; ++j) EXPECT_NEAR(x[j], c.x[j], 1e-12) << c.m << "x" << c.n << " " << j;
  }
  // Zero matrix: rank 0, x cleared.
  const std::int32_t two = 2;
  Mat z(4, 0.0);
  std::vector<double> b = {1, 1}, x = {5, 5};
  std::int32_t krank = 9, ierr = 0;
  double tol = 1e-12;
  HHLSQR(&two, &two, &two, &krank, z.data(), b.data(), x.data(), &tol, &ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(krank, 0);
  EXPECT_EQ(x, (std::vector<double>{0, 0}));
  // More than 100 rows is refused at once.
  const std::int32_t m101 = 101, one = 1;
  Mat big(101, 1.0);
  std::vector<double> bb(101, 1.0), xx(1, 3.0);
  HHLSOV(&m101, &m101, &one, &krank, big.data(), bb.data(), xx.data(), &tol, &ierr);
  EXPECT_EQ(ierr, 10);
  EXPECT_EQ(xx[0], 3.0);
}

TEST(Householder, FullRankSolverAndInverse) {
  // Least squares of an overdetermined system against the normal equations.
  const std::int32_t ld = 4, m = 4, n = 2;
  Mat a = {1, 1, 1, 1, 0, 1, 2, 3};
  std::vector<double> b = {1, 2, 2, 4}, x(2);
  double tol = 1e-12;
  std::int32_t ierr = 9;
  HHLSQ(&ld, &m, &n, a.data(), b.data(), x.data(), &tol, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(x[0], 0.9, 1e-12);  // line fit y = 0.9 + 0.9 t
  EXPECT_NEAR(x[1], 0.9, 1e-12);
  // Singular square matrix: rank below full.
  Mat s = {1, 2, 2, 4};
  const std::int32_t two = 2;
  HHLSQ(&two, &two, &two, s.data(), b.data(), x.data(), &tol, &ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(x, (std::vector<double>{0, 0}));
  // Inverse of a diagonal and of a general matrix.
  const std::int32_t three = 3;
  Mat d = {2, 0, 0, 0, -4, 0, 0, 0, 0.5}, inv(9);
  HHINV(&three, &three, d.data(), &tol, inv.data(), &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(inv[0], 0.5, 1e-15);
  EXPECT_NEAR(inv[4], -0.25, 1e-15);
  EXPECT_NEAR(inv[8], 2.0, 1e-15);
  EXPECT_NEAR(inv[1], 0.0, 1e-15);
  Mat g = {4, 1, 0, 1, 3, 1, 0, 1, 2}, g0 = g;
  HHINV(&three, &three, g.data(), &tol, inv.data(), &ierr);
  EXPECT_EQ(ierr, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s2 = 0;
      for (int k = 0; k < 3; ++k) s2 += g0[i + k * 3] * inv[k + j * 3];
      EXPECT_NEAR(s2, i == j ? 1.0 : 0.0, 1e-14);
    }
  const std::int32_t ld101 = 101;
  HHINV(&ld101, &three, g.data(), &tol, inv.data(), &ierr);
  EXPECT_EQ(ierr, 4);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

TEST(Householder, TransposedDecompositionAndRefusals) {
  // Minimum-norm solution of one equation through HHLSQ (M < N).
  const std::int32_t one = 1, three = 3;
  Mat row = {1, 2, 2};
  std::vector<double> b = {9}, x(3);
  double tol = 1e-12;
  std::int32_t ierr = 9;
  HHLSQ(&one, &one, &three, row.data(), b.data(), x.data(), &tol, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(x[0], 1.0, 1e-14);
  EXPECT_NEAR(x[1], 2.0, 1e-14);
  EXPECT_NEAR(x[2], 2.0, 1e-14);
  // Shape and size refusals.
  std::vector<double> alpha(101), sum(101);
  std::vector<std::int32_t> piv(101);
  Mat sq(9, 1.0);
  HHDECT(&three, &three, &three, sq.data(), alpha.data(), piv.data(), sum.data(), &ierr);
  EXPECT_EQ(ierr, 2);
  const std::int32_t n101 = 101;
  Mat wide(101, 1.0);
  HHDECT(&one, &one, &n101, wide.data(), alpha.data(), piv.data(), sum.data(), &ierr);
  EXPECT_EQ(ierr, 1);
  std::vector<double> y(3);
  HHQVEC(&three, &three, &three, sq.data(), alpha.data(), b.data(), y.data(), &ierr);
  EXPECT_EQ(ierr, 1);
  HHMNSO(&three, &three, &three, sq.data(), alpha.data(), piv.data(), b.data(), x.data(), y.data(),
         &ierr);
  EXPECT_EQ(ierr, 1);
  // A singular square matrix has no inverse.
  Mat s = {1, 2, 2, 4}, inv(4, -1.0);
  const std::int32_t two = 2;
  HHINV(&two, &two, s.data(), &tol, inv.data(), &ierr);
  EXPECT_EQ(ierr, 1);
}

}  // namespace KORVEL_UNITY_ID
