#include "base/sym_eigen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace KORVEL_UNITY_ID {

// Square matrix with row-pointer access.
struct Square {
  explicit Square(int n) : n(n), data(n * n, 0.0), rows(n) {
    for (int i = 0; i < n; ++i) rows[i] = &data[i * n];
  }
  double** a() { return rows.data(); }
  int n;
  std::vector<double> data;
  std::vector<double*> rows;
};

TEST(SymEigen, RandomSymmetricEigenpairsAreOrthonormal) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> u(-5, 5);
  for (int n = 1; n <= 10; ++n) {
    for (int trial = 0; trial < 4; ++trial) {
      Square A(n), V(n);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) A.a()[i][j] = A.a()[j][i] = u(rng);
      V.data = A.data;
      std::vector<double> d(n), e(n);
      ASSERT_EQ(Diag_SymMat(n, V.a(), d.data(), e.data()), 0);
      for (int k = 0; k < n; ++k) {
        for (int i = 0; i < n; ++i) {
          double av = 0;
          for (int j = 0; j < n; ++j) av += A.a()[i][j] * V.a()[j][k];
          EXPECT_NEAR(av, d[k] * V.a()[i][k], 1e-10) << "n=" << n << " k=" << k;
        }
        for (int l = 0; l < n; ++l) {
          double dot = 0;
          for (int i = 0; i < n; ++i) dot += V.a()[i][k] * V.a()[i][l];
          EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, 1e-12);
        }
      }
    }
  }
}

TEST(SymEigen, DiagonalMatrixKeepsOrderAndIdentity) {
  Square A(3);
  A.a()[0][0] = 3;
  A.a()[1][1] = -1;
  A.a()[2][2] = 7;
  std::vector<double> d(3), e(3);
  ASSERT_EQ(Diag_SymMat(3, A.a(), d.data(), e.data()), 0);
  EXPECT_EQ(d, (std::vector<double>{3, -1, 7}));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(A.a()[i][j], i == j ? 1.0 : 0.0);

  Square One(1);
  One.a()[0][0] = 4.5;
  ASSERT_EQ(Diag_SymMat(1, One.a(), d.data(), e.data()), 0);
  EXPECT_EQ(d[0], 4.5);
  EXPECT_EQ(One.a()[0][0], 1.0);
}

TEST(SymEigen, ScatterOfPointsOnALine) {
  const double dir[3] = {1 / 3.0, 2 / 3.0, 2 / 3.0};
  Square S(3);
  for (double t : {-2.0, -0.5, 1.0, 3.0})
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) S.a()[i][j] += t * dir[i] * t * dir[j];
  std::vector<double> d(3), e(3);
  ASSERT_EQ(Diag_SymMat(3, S.a(), d.data(), e.data()), 0);
  int big = 0;
  for (int k = 1; k < 3; ++k)
    if (std::fabs(d[k]) > std::fabs(d[big])) big = k;
  EXPECT_NEAR(d[big], 4 + 0.25 + 1 + 9, 1e-12);
  for (int k = 0; k < 3; ++k)
    if (k != big) {
      EXPECT_NEAR(d[k], 0, 1e-12);
    }
  const double dot = dir[0] * S.a()[0][big] + dir[1] * S.a()[1][big] + dir[2] * S.a()[2][big];
  EXPECT_NEAR(std::fabs(dot), 1, 1e-12);
}

}  // namespace KORVEL_UNITY_ID
