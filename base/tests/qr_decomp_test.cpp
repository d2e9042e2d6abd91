/*
 * Checks two least-squares solvers and the separate QR steps against hand-computed answers, the
 * normal equations and each other. Helpers build matrices owned by smart pointers and run
 * MAT_HouseHolder_LSP on them, while MAT_LSP_Householder is called directly on raw row pointers.
 * Both solvers report the residual as a sum of squares, not as a norm. Where the steps are called
 * one by one, the order is factorization, then the transformation of b, then back substitution,
 * because each works on what the one before left in its arrays.
 */
#include "base/qr_decomp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace KORVEL_UNITY_ID {

// Lets unique_ptr release matrices through the library's own free routine, also when an ASSERT
// leaves a test early. unique_ptr does not call the deleter for a null pointer.
struct MatrixDeleter {
  void operator()(tMatrixNxM* A) const { MAT_FreeMatrixNxM(A); }
};
using Matrix = std::unique_ptr<tMatrixNxM, MatrixDeleter>;

// The first row fixes the column count, so rows must be non-empty and no later row may be shorter
// than the first.
Matrix FromRows(const std::vector<std::vector<double>>& rows) {
  Matrix A(MAT_AllocMatrixNxM(static_cast<int>(rows.size()), static_cast<int>(rows[0].size())));
  for (int i = 0; i < A->n; ++i)
    for (int j = 0; j < A->m; ++j) A->a[i][j] = rows[i][j];
  return A;
}

Matrix Column(const std::vector<double>& v) {
  Matrix B(MAT_AllocMatrixNxM(static_cast<int>(v.size()), 1));
  for (int i = 0; i < B->n; ++i) B->a[i][0] = v[i];
  return B;
}

// Residual of the normal equations, ‖Aᵀ(A·x − b)‖∞: zero exactly at a
// least-squares solution.
double NormalEquationResidual(const Matrix& A, const std::vector<double>& x,
                              const std::vector<double>& b) {
  // r = A·x − b is formed first, so A is read twice and AᵀA is never built. A must still hold the
  // original entries here, not a factorization.
  std::vector<double> r(A->n);
  for (int i = 0; i < A->n; ++i) {
    r[i] = -b[i];
    for (int j = 0; j < A->m; ++j) r[i] += A->a[i][j] * x[j];
  }
  double worst = 0;
  for (int j = 0; j < A->m; ++j) {
    double s = 0;
    for (int i = 0; i < A->n; ++i) s += A->a[i][j] * r[i];
    worst = std::fmax(worst, std::fabs(s));
  }
  return worst;
}

std::vector<double> SolveHfti(const Matrix& A, const std::vector<double>& b, double* res,
                              double tol = 1e-10) {
  Matrix B = Column(b);
  Matrix X(MAT_AllocMatrixNxM(A->m, 1));
  Matrix R(MAT_AllocMatrixNxM(1, 1));
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. After
  // a failure the helper still copies out whatever X and R hold.
  EXPECT_EQ(MAT_HouseHolder_LSP(A.get(), B.get(), X.get(), R.get(), tol), 0);
  std::vector<double> x(A->m);
  for (int j = 0; j < A->m; ++j) x[j] = X->a[j][0];
  *res = R->a[0][0];
  return x;
}

TEST(QrDecomp, OverdeterminedExampleBothSolvers) {
  // Here AᵀA = [[2,1],[1,2]] and Aᵀb = (4,4), so both unknowns are 4/3. The residuals are 1/3, 1/3
  // and -1/3, whose squares add up to 1/3.
  Matrix A = FromRows({{1, 0}, {0, 1}, {1, 1}});
  std::vector<double> b = {1, 1, 3};
  double res = -1;
  std::vector<double> x = SolveHfti(A, b, &res);
  EXPECT_NEAR(x[0], 4.0 / 3.0, 1e-14);
  EXPECT_NEAR(x[1], 4.0 / 3.0, 1e-14);
  EXPECT_NEAR(res, 1.0 / 3.0, 1e-14);

  double y[2] = {0, 0};
  // A sum of squares cannot be negative, so -1 shows whether the solver wrote its result.
  double res2 = -1;
  ASSERT_EQ(MAT_LSP_Householder(3, 2, A->a, b.data(), y, &res2, 1), 0);
  EXPECT_NEAR(y[0], 4.0 / 3.0, 1e-14);
  EXPECT_NEAR(y[1], 4.0 / 3.0, 1e-14);
  EXPECT_NEAR(res2, 1.0 / 3.0, 1e-14);
}

TEST(QrDecomp, SquareRegularSystemHasZeroResidual) {
  Matrix A = FromRows({{4, 1, 0}, {1, 3, 1}, {0, 2, 5}});
  std::vector<double> b = {1, 2, 3};
  double res = -1;
  std::vector<double> x = SolveHfti(A, b, &res);
  // Exact comparison is intended: at full rank with m = n no rows are left over to contribute to
  // the residual.
  EXPECT_EQ(res, 0.0);
  EXPECT_LT(NormalEquationResidual(A, x, b), 1e-13);
  double y[3], res2 = -1;
  ASSERT_EQ(MAT_LSP_Householder(3, 3, A->a, b.data(), y, &res2, 1), 0);
  EXPECT_EQ(res2, 0.0);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(y[j], x[j], 1e-13);
}

TEST(QrDecomp, RankDeficient) {
  Matrix A = FromRows({{1, 1}, {1, 1}, {1, 1}});
  std::vector<double> b = {1, 2, 3};
  double res = -1;
  std::vector<double> x = SolveHfti(A, b, &res);
  EXPECT_NEAR(x[0], 1.0, 1e-14);  // minimum norm among all x0 + x1 = 2
  EXPECT_NEAR(x[1], 1.0, 1e-14);
  EXPECT_NEAR(res, 2.0, 1e-13);  // (1-2)² + 0 + (3-2)²

  // This solver reports rank deficiency with code 6 instead of choosing a solution: y must keep
  // its -5 markers, yet the residual is still delivered.
  double y[2] = {-5, -5}, res2 = -1;
  EXPECT_EQ(MAT_LSP_Householder(3, 2, A->a, b.data(), y, &res2, 1), 6);
  EXPECT_EQ(y[0], -5);
  EXPECT_EQ(y[1], -5);
  EXPECT_NEAR(res2, 2.0, 1e-13);

  // Nothing fills Z, so the expected rank 0 relies on the allocation returning zeroed entries.
  Matrix Z(MAT_AllocMatrixNxM(3, 2));
  double diag[2];
  int perm[2];
  EXPECT_EQ(MAT_HouseholderQR(3, 2, Z->a, diag, perm, 1e-8), 0);
}

// A = U·V with U 7×2 and V 2×5 has rank 2; the minimum-norm least-squares
// solution solves the normal equations and lies in the row space of V.
TEST(QrDecomp, HftiMinimumNormOnRandomRankTwo) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> u(-1, 1);
  const int m = 7, n = 5, r = 2;
  double U[m][r], V[r][n];
  for (auto& row : U)
    for (auto& v : row) v = u(rng);
  for (auto& row : V)
    for (auto& v : row) v = u(rng);
  Matrix A(MAT_AllocMatrixNxM(m, n));
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) A->a[i][j] = U[i][0] * V[0][j] + U[i][1] * V[1][j];
  std::vector<double> b(m);
  for (auto& v : b) v = u(rng);

  double res;
  std::vector<double> x = SolveHfti(A, b, &res, 1e-10);
  EXPECT_LT(NormalEquationResidual(A, x, b), 1e-12);
  // Project x onto span(V rows) by the 2×2 Gram system; nothing may remain.
  double G[2][2] = {}, c[2] = {};
  // G = V·Vᵀ and c = V·x. Solving G·a = c by Cramer's rule gives the coefficients of the
  // projection, which needs the two rows of V to be linearly independent. The normal equations
  // alone would accept any least-squares solution; this part pins down the one of minimum norm.
  for (int p = 0; p < 2; ++p) {
    for (int q = 0; q < 2; ++q)
      for (int j = 0; j < n; ++j) G[p][q] += V[p][j] * V[q][j];
    for (int j = 0; j < n; ++j) c[p] += V[p][j] * x[j];
  }
  const double det = G[0][0] * G[1][1] - G[0][1] * G[1][0];
  const double a0 = (c[0] * G[1][1] - c[1] * G[0][1]) / det;
  const double a1 = (G[0][0] * c[1] - G[1][0] * c[0]) / det;
  for (int j = 0; j < n; ++j) EXPECT_NEAR(x[j], a0 * V[0][j] + a1 * V[1][j], 1e-12);
}

TEST(QrDecomp, RandomFullRankSolversAgree) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int trial = 0; trial < 10; ++trial) {
    // m runs from 6 to 15 while n cycles through 3, 4 and 5, so every system has more rows than
    // columns; trial 2, for example, is 8×5.
    const int m = 6 + trial, n = 3 + trial % 3;
    Matrix A(MAT_AllocMatrixNxM(m, n));
    std::vector<double> b(m);
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < n; ++j) A->a[i][j] = u(rng);
      b[i] = u(rng);
    }
    double res;
    std::vector<double> x = SolveHfti(A, b, &res);
    EXPECT_LT(NormalEquationResidual(A, x, b), 1e-12);
    std::vector<double> y(n);
    double res2;
    ASSERT_EQ(MAT_LSP_Householder(m, n, A->a, b.data(), y.data(), &res2, 1), 0);
    for (int j = 0; j < n; ++j) EXPECT_NEAR(y[j], x[j], 1e-10);
    EXPECT_NEAR(res2, res, 1e-12);
  }
}

TEST(QrDecomp, CopyFlagControlsOverwriting) {
  Matrix A = FromRows({{1, 0}, {0, 1}, {1, 1}});
  std::vector<double> b = {1, 1, 3};
  double x[2], res;
  ASSERT_EQ(MAT_LSP_Householder(3, 2, A->a, b.data(), x, &res, 1), 0);
  EXPECT_EQ(A->a[2][0], 1);
  EXPECT_EQ(A->a[2][1], 1);
  EXPECT_EQ(b, (std::vector<double>{1, 1, 3}));

  // Flag 0 lets the solver work in place, so this call comes after the checks that A and b were
  // preserved.
  ASSERT_EQ(MAT_LSP_Householder(3, 2, A->a, b.data(), x, &res, 0), 0);
  // b now holds Qᵀ·b: its length is kept and its tail carries the residual.
  EXPECT_NEAR(b[0] * b[0] + b[1] * b[1] + b[2] * b[2], 11.0, 1e-13);
  EXPECT_NEAR(b[2] * b[2], 1.0 / 3.0, 1e-13);
  EXPECT_NE(A->a[2][1], 1);
}

// With rank r, the basic variables for given free ones make every choice a
// least-squares solution, and they move with the free ones by D.
TEST(QrDecomp, BasicVariablesForGivenFreeOnes) {
  // The second column is twice the first and the third is independent of them, which leaves one
  // free variable.
  Matrix A = FromRows({{1, 2, 3}, {2, 4, 6.5}, {1, 2, 2}, {0, 0, 1}});  // rank 2
  std::vector<double> b = {1, 0, 2, 1};
  const int m = 4, n = 3;
  // The factorization overwrites its input, so it gets a clone and A stays intact for the residual
  // checks.
  Matrix W(MAT_CloneMatrixNxM(A.get()));
  double diag[3];
  int perm[3];
  const int r = MAT_HouseholderQR(m, n, W->a, diag, perm, 1e-10);
  ASSERT_EQ(r, 2);
  std::vector<double> qtb = b;
  MAT_InverseHouseholderTransformation(m, n, r, W->a, qtb.data());
  Matrix D(MAT_AllocMatrixNxM(r, n - r));
  MAT_ComputeDerSolutionUpperNS(m, n, r, W->a, diag, nullptr, nullptr, D->a);

  std::vector<double> x0(n, 0.0), x1(n, 0.0);
  // perm maps pivoted positions to original columns. Positions from r on are free, so perm[2] is
  // the variable whose value the caller sets before the solve.
  x0[perm[2]] = 0.0;
  x1[perm[2]] = 0.75;
  MAT_ComputeSolutionUpperNS(m, n, r, W->a, diag, qtb.data(), x0.data(), perm);
  MAT_ComputeSolutionUpperNS(m, n, r, W->a, diag, qtb.data(), x1.data(), perm);
  EXPECT_LT(NormalEquationResidual(A, x0, b), 1e-12);
  EXPECT_LT(NormalEquationResidual(A, x1, b), 1e-12);
  // D holds the derivatives of the basic variables with respect to the free one, in pivoted order.
  // Raising the free variable from 0 to 0.75 must therefore shift basic variable i by
  // 0.75·D[i][0].
  for (int i = 0; i < r; ++i) EXPECT_NEAR(x1[perm[i]] - x0[perm[i]], 0.75 * D->a[i][0], 1e-12);

  // With zero free variables the plain back substitution gives the same.
  std::vector<double> w(n);
  // This variant takes no permutation and returns w in pivoted order, hence the comparison with
  // x0[perm[j]].
  MAT_ComputeSolutionUpper(m, n, r, W->a, diag, qtb.data(), w.data());
  for (int j = 0; j < n; ++j) EXPECT_NEAR(w[j], x0[perm[j]], 1e-14);
}

// Code 2 answers wrong dimensions and code 4 a null matrix. For the 3×2 system X needs two rows
// and the residual matrix one; the 42 shows that a refused call leaves X alone.
TEST(QrDecomp, HouseHolderLspRefusesBadArguments) {
  Matrix A = FromRows({{1, 0}, {0, 1}, {1, 1}});
  Matrix B = Column({1, 1, 3});
  Matrix X(MAT_AllocMatrixNxM(2, 1));
  Matrix R2(MAT_AllocMatrixNxM(2, 1));
  X->a[0][0] = 42;
  EXPECT_EQ(MAT_HouseHolder_LSP(A.get(), B.get(), X.get(), R2.get(), 1e-10), 2);
  EXPECT_EQ(X->a[0][0], 42);
  EXPECT_EQ(R2->a[0][0], 0);
  Matrix R(MAT_AllocMatrixNxM(1, 1));
  Matrix Xbad(MAT_AllocMatrixNxM(3, 1));
  EXPECT_EQ(MAT_HouseHolder_LSP(A.get(), B.get(), Xbad.get(), R.get(), 1e-10), 2);
  EXPECT_EQ(MAT_HouseHolder_LSP(nullptr, B.get(), X.get(), R.get(), 1e-10), 4);
  EXPECT_EQ(MAT_HouseHolder_LSP(A.get(), B.get(), X.get(), nullptr, 1e-10), 4);
}

}  // namespace KORVEL_UNITY_ID
