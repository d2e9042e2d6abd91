/*
 * Exercises dense n-by-m matrices held on the heap: allocation, LU factorisation, solving,
 * inversion, determinants, products and least squares. Matrices come from the allocator or a small
 * literal builder and sit in owning pointers, so an early exit from a failed ASSERT still frees
 * them. Results are compared with hand-worked values, residuals or a second route to the same
 * answer. Status codes are part of the contract: 0 is success, 1 a singular matrix, 2 a shape
 * mismatch, 6 a refused least-squares problem. Solving overwrites its matrix, so tests clone or
 * rebuild whatever they need afterwards.
 */
#include "base/matrix_NxM.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

namespace KORVEL_UNITY_ID {

struct MatrixDeleter {
  void operator()(tMatrixNxM* A) const { MAT_FreeMatrixNxM(A); }
};
using Matrix = std::unique_ptr<tMatrixNxM, MatrixDeleter>;

// The first row fixes the column count, so the list must hold at least one row and no later row
// may be longer. {{1, 2, 3}, {4, 5, 6}} gives n = 2, m = 3 and a[1][0] = 4.
Matrix Make(std::initializer_list<std::initializer_list<double>> rows) {
  const int n = static_cast<int>(rows.size());
  const int m = static_cast<int>(rows.begin()->size());
  Matrix A(MAT_AllocMatrixNxM(n, m));
  int i = 0;
  for (const auto& row : rows) {
    int j = 0;
    for (double v : row) A->a[i][j++] = v;
    ++i;
  }
  return A;
}

// A random, strongly diagonally dominant (hence well-conditioned) matrix.
Matrix RandomWellConditioned(int n, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Matrix A(MAT_AllocMatrixNxM(n, n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) A->a[i][j] = u(rng);
    // Adding n + 1 with a random sign makes the diagonal at least n in magnitude, while the other
    // n - 1 elements of the row sum to at most n - 1. For n = 3 that is at least 3 against at most
    // 2, so no draw can be singular.
    A->a[i][i] += (u(rng) < 0 ? -1 : 1) * (n + 1.0);
  }
  return A;
}

TEST(MatrixNxM, AllocCloneAndFree) {
  Matrix A(MAT_AllocMatrixNxM(3, 2));
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(A->n, 3);
  EXPECT_EQ(A->m, 2);
  // Zeroed storage is relied on elsewhere: products and sums are accumulated straight into fresh
  // matrices.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_EQ(A->a[i][j], 0.0);
  A->a[2][1] = 7.5;
  Matrix C(MAT_CloneMatrixNxM(A.get()));
  ASSERT_NE(C, nullptr);
  // The clone needs its own row table, because both owners free what they hold.
  EXPECT_NE(C->a, A->a);
  EXPECT_EQ(C->a[2][1], 7.5);
  EXPECT_EQ(MAT_FreeMatrixNxM(nullptr), 0);
  EXPECT_EQ(MAT_AllocMatrixNxM(-1, 2), nullptr);
}

TEST(MatrixNxM, LinSolveExampleLeavesLUFactors) {
  Matrix A = Make({{2, 1}, {1, 3}});
  const double b[2] = {3, 5};
  double x[2] = {0, 0};
  // Elimination takes 0.5 times row 0 from row 1, leaving the pivot 3 - 0.5 = 2.5 and the right
  // side 5 - 1.5 = 3.5. Back substitution gives x[1] = 3.5 / 2.5 = 1.4 and x[0] = (3 - 1.4) / 2 =
  // 0.8.
  ASSERT_EQ(MAT_LinSolve(A.get(), b, x), 0);
  EXPECT_NEAR(x[0], 0.8, 1e-15);
  EXPECT_NEAR(x[1], 1.4, 1e-15);
  // L = ((1, 0), (0.5, 1)), U = ((2, 1), (0, 2.5)) share the storage of A.
  EXPECT_DOUBLE_EQ(A->a[0][0], 2);
  EXPECT_DOUBLE_EQ(A->a[0][1], 1);
  EXPECT_DOUBLE_EQ(A->a[1][0], 0.5);
  EXPECT_DOUBLE_EQ(A->a[1][1], 2.5);
}

TEST(MatrixNxM, SingularMatrixIsFactorisedButNotSolved) {
  Matrix A = Make({{1, 2}, {2, 4}});
  int index[2];
  double d = 0;
  Matrix F(MAT_CloneMatrixNxM(A.get()));
  // Row 1 is twice row 0, so the last pivot vanishes, yet factorising still reports 0. Only the
  // solver and the inverse turn that pivot into status 1; a caller of the factorisation alone must
  // look at the pivots.
  EXPECT_EQ(MAT_LU_Decomposition(F.get(), index, &d), 0);
  // Starts at 1 so that the check below fails if the determinant is never written.
  double det = 1;
  EXPECT_EQ(MAT_DeterminantNxM(A.get(), &det), 0);
  EXPECT_LT(std::fabs(det), 1e-15);

  const double b[2] = {1, 1};
  double x[2] = {-7, -7};
  EXPECT_EQ(MAT_LinSolve(A.get(), b, x), 1);
  EXPECT_EQ(x[0], -7);  // no garbage solution handed out
  Matrix Tiny = Make({{1e-30, 2e-30}, {2e-30, 4e-30}});
  EXPECT_EQ(MAT_LinSolve(Tiny.get(), b, x), 1);
  Matrix A2 = Make({{1, 2}, {2, 4}});
  Matrix R(MAT_AllocMatrixNxM(2, 2));
  EXPECT_EQ(MAT_InverseNxM(A2.get(), R.get()), 1);
}

// Rows of very different scale do not make a regular matrix singular: the
// singularity test measures each pivot against its own row, as the scaled
// pivot choice does.  Solutions are checked by their residuals row by row
// (relative to the row's own terms), inverses by A·R = I column by column;
// truly singular matrices, also scaled ones and ones only rounding keeps
// from being exactly singular, are refused with x and R unwritten.
TEST(MatrixNxM, BadlyScaledRegularSystemsAreSolvedSingularOnesRefused) {
  using Rows = std::vector<std::vector<double>>;
  // Builds a fresh square matrix on each call, since solving destroys its input while the row
  // lists stay intact for the residuals.
  auto build = [](const Rows& rows) {
    const int n = static_cast<int>(rows.size());
    Matrix A(MAT_AllocMatrixNxM(n, n));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) A->a[i][j] = rows[i][j];
    return A;
  };
  Rows hilbert(5, std::vector<double>(5));
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) hilbert[i][j] = 1.0 / (i + j + 1);
  // In the (1 2; 1 3) case the last pivot is 3e-10 - 1e-20 * 2e10 = 1e-10. That is a third of its
  // own row's largest element, but only 5e-21 of the matrix's largest, so a threshold taken over
  // the whole matrix would wrongly refuse it.
  const std::vector<Rows> regular = {
      {{1e6, 0}, {0, 1e-10}},
      {{1e10, 0}, {0, 1e-10}},
      {{1, 0}, {0, 1e-15}},
      {{1e-15, 1}, {1, 1}},
      {{1e-8, 1}, {1e-8, -1}},         // a small column
      {{1e10, 2e10}, {1e-10, 3e-10}},  // rows of (1 2; 1 3) scaled
      {{4e8, 1e8, 2e8}, {1, 5, 1}, {2e-12, 1e-12, 6e-12}},
      {{1e-18, 0, 0}, {0, 1, 0}, {0, 0, 1e18}},
      hilbert,
  };
  for (size_t c = 0; c < regular.size(); ++c) {
    const int n = static_cast<int>(regular[c].size());
    std::vector<double> b(n), x(n, -7.0);
    // The right side belongs to the solution (1, -2, 3, -4, 5), cut to n elements. The solution
    // itself is not compared: for an ill-conditioned matrix such as the Hilbert one, x can be off
    // by far more than the residual shows.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) b[i] += regular[c][i][j] * (j + 1.0) * (j % 2 ? -1 : 1);
    Matrix A = build(regular[c]);
    ASSERT_EQ(MAT_LinSolve(A.get(), b.data(), x.data()), 0) << "regular case " << c;
    Matrix A0 = build(regular[c]);
    Matrix R(MAT_AllocMatrixNxM(n, n));
    ASSERT_EQ(MAT_InverseNxM(A0.get(), R.get()), 0) << "regular case " << c;
    for (int i = 0; i < n; ++i) {
      double r = b[i], size = std::fabs(b[i]);
      for (int j = 0; j < n; ++j) {
        r -= regular[c][i][j] * x[j];
        size += std::fabs(regular[c][i][j] * x[j]);
      }
      EXPECT_LE(std::fabs(r), 8 * n * DBL_EPSILON * size) << "regular case " << c << " row " << i;
      for (int j = 0; j < n; ++j) {
        // Starting at -1 on the diagonal makes the sum end as the element of A·R - I, and esize
        // counts that 1 among the terms the rounding bound scales with.
        double e = i == j ? -1.0 : 0.0, esize = i == j ? 1.0 : 0.0;
        for (int k = 0; k < n; ++k) {
          e += regular[c][i][k] * R->a[k][j];
          esize += std::fabs(regular[c][i][k] * R->a[k][j]);
        }
        EXPECT_LE(std::fabs(e), 8 * n * DBL_EPSILON * esize)
            << "regular case " << c << " (A·R - I)(" << i << ", " << j << ")";
      }
    }
  }

  Rows outer(3, std::vector<double>(3));  // rank 1 up to the rounding of its elements
  const double u[3] = {0.1, 0.7, 1.3}, v[3] = {0.3, 1.1, 0.2};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) outer[i][j] = u[i] * v[j];
  // The dependence is not always between two rows: 7 8 9 is twice the second row minus the first,
  // and 5 7 9 is the sum of the two above it. In the case with 2e13, the second row is 2e13 times
  // the first. {{1, 0}, {2, 0}} has a zero column but no zero row.
  const std::vector<Rows> singular = {
      {{1, 2}, {2, 4}},
      {{1e10, 2e10}, {1e-10, 2e-10}},
      {{1e-30, 2e-30}, {2e-30, 4e-30}},
      {{1, 0}, {2, 0}},
      {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
      {{1, 2, 3}, {4, 5, 6}, {5, 7, 9}},
      {{1e-5, 3e-5, 1}, {2e8, 6e8, 2e13}, {1, 1, 1}},
      outer,
  };
  for (size_t c = 0; c < singular.size(); ++c) {
    const int n = static_cast<int>(singular[c].size());
    std::vector<double> b(n, 1.0), x(n, -7.0);
    Matrix A = build(singular[c]);
    EXPECT_EQ(MAT_LinSolve(A.get(), b.data(), x.data()), 1) << "singular case " << c;
    for (double xi : x) EXPECT_EQ(xi, -7.0) << "singular case " << c;
    Matrix A0 = build(singular[c]);
    Matrix R(MAT_AllocMatrixNxM(n, n));
    EXPECT_EQ(MAT_InverseNxM(A0.get(), R.get()), 1) << "singular case " << c;
  }
}

TEST(MatrixNxM, ZeroRowAndShapeErrors) {
  Matrix Z = Make({{1, 2}, {0, 0}});
  int index[2];
  double d, det, x[2];
  const double b[2] = {1, 1};
  Matrix R(MAT_AllocMatrixNxM(2, 2));
  // A row of zeros fails already in the factorisation, so even the determinant reports 1 here,
  // whereas the dependent rows 1 2 and 2 4 give status 0 and a determinant near zero.
  EXPECT_EQ(MAT_DeterminantNxM(Z.get(), &det), 1);
  EXPECT_EQ(MAT_InverseNxM(Z.get(), R.get()), 1);
  EXPECT_EQ(MAT_LinSolve(Z.get(), b, x), 1);
  Matrix Z2 = Make({{1, 2}, {0, 0}});
  EXPECT_EQ(MAT_LU_Decomposition(Z2.get(), index, &d), 1);

  Matrix NS = Make({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(MAT_LinSolve(NS.get(), b, x), 2);
  EXPECT_EQ(MAT_InverseNxM(NS.get(), R.get()), 2);
  Matrix C(MAT_AllocMatrixNxM(2, 2));
  // Both factors are 2 by 3, so the inner dimensions 3 and 2 disagree.
  EXPECT_EQ(MAT_MulMatNxM(NS.get(), NS.get(), C.get()), 2);
}

TEST(MatrixNxM, Determinants) {
  struct Case {
    Matrix A;
    double det;
  };
  // The first matrix has a zero in the leading position and needs a row exchange, so its -1 also
  // checks that the exchange flips the sign. The third gives 1 * 2 - 2 * (-2) + 3 * (-3) = -3.
  Case cases[] = {
      {Make({{0, 1}, {1, 0}}), -1.0},
      {Make({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}), 24.0},
      {Make({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}), -3.0},
      {Make({{5}}), 5.0},
  };
  for (auto& c : cases) {
    double det = 0;
    ASSERT_EQ(MAT_DeterminantNxM(c.A.get(), &det), 0);
    EXPECT_NEAR(det, c.det, 1e-12);
  }
}

TEST(MatrixNxM, RandomWellConditionedSystemsAndInverses) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> u(-10.0, 10.0);
  for (int n = 1; n <= 12; ++n) {
    for (int trial = 0; trial < 5; ++trial) {
      Matrix A = RandomWellConditioned(n, rng);
      // Taken before the solve, which leaves LU factors in A. The product below also depends on
      // the inversion leaving this copy unchanged.
      Matrix keep(MAT_CloneMatrixNxM(A.get()));
      std::vector<double> want(n), b(n), x(n);
      for (auto& v : want) v = u(rng);
      MAT_MulMatrixNxM_Vector(b.data(), A.get(), want.data());
      ASSERT_EQ(MAT_LinSolve(A.get(), b.data(), x.data()), 0);
      for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], want[i], 1e-10);

      Matrix R(MAT_AllocMatrixNxM(n, n));
      ASSERT_EQ(MAT_InverseNxM(keep.get(), R.get()), 0);
      Matrix P(MAT_AllocMatrixNxM(n, n));
      ASSERT_EQ(MAT_MulMatNxM(keep.get(), R.get(), P.get()), 0);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) EXPECT_NEAR(P->a[i][j], i == j ? 1.0 : 0.0, 1e-12);
    }
  }
}

TEST(MatrixNxM, MulAccumulatesIntoC) {
  Matrix A = Make({{1, 2}, {3, 4}, {5, 6}});
  Matrix B = Make({{1, 0, 2}, {0, 1, 3}});
  Matrix C(MAT_AllocMatrixNxM(3, 3));
  ASSERT_EQ(MAT_MulMatNxM(A.get(), B.get(), C.get()), 0);
  // The second call adds to the first result, hence the factor 2 below. Callers wanting a plain
  // product must pass a zeroed C.
  ASSERT_EQ(MAT_MulMatNxM(A.get(), B.get(), C.get()), 0);
  const double want[3][3] = {{1, 2, 8}, {3, 4, 18}, {5, 6, 28}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(C->a[i][j], 2 * want[i][j]);

  // The bare-array product clears its target.
  dmat_mul(3, 2, 3, A->a, B->a, C->a);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(C->a[i][j], want[i][j]);
  Matrix T(MAT_AllocMatrixNxM(2, 3));
  dmat_trans(2, 3, A->a, T->a);
  EXPECT_EQ(T->a[1][2], 6);
  EXPECT_EQ(T->a[0][1], 3);
}

TEST(MatrixNxM, LeastSquares) {
  Matrix A = Make({{1, 0}, {0, 1}, {1, 1}});
  Matrix B = Make({{1}, {1}, {3}});
  // X is laid out transposed: one row per right-hand side, one column per unknown. Here AᵀA = (2
  // 1; 1 2) and Aᵀb = (4, 4), so both unknowns are 4/3.
  Matrix X(MAT_AllocMatrixNxM(1, 2));
  ASSERT_EQ(MAT_LeastSquares(A.get(), B.get(), X.get()), 0);
  EXPECT_NEAR(X->a[0][0], 4.0 / 3.0, 1e-14);
  EXPECT_NEAR(X->a[0][1], 4.0 / 3.0, 1e-14);

  Matrix Wide(MAT_AllocMatrixNxM(3, 4));
  Matrix B3(MAT_AllocMatrixNxM(3, 1));
  Matrix X4(MAT_AllocMatrixNxM(1, 4));
  // Three equations cannot determine four unknowns, so the shape alone rules out a unique
  // solution; the next case has enough rows but two equal columns, and gets the same code.
  EXPECT_EQ(MAT_LeastSquares(Wide.get(), B3.get(), X4.get()), 6);

  Matrix Deficient = Make({{1, 1}, {1, 1}, {1, 1}});
  Matrix Bd = Make({{1}, {2}, {3}});
  EXPECT_EQ(MAT_LeastSquares(Deficient.get(), Bd.get(), X.get()), 6);
}

TEST(MatrixNxM, LeastSquaresMatchesNormalEquations) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int n = 9, m = 4, k = 2;
  Matrix A(MAT_AllocMatrixNxM(n, m)), B(MAT_AllocMatrixNxM(n, k));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) A->a[i][j] = u(rng);
    for (int j = 0; j < k; ++j) B->a[i][j] = u(rng);
  }
  // Reference: (AᵀA) x = Aᵀb, solved by LU.
  Matrix AtA(MAT_AllocMatrixNxM(m, m));
  std::vector<std::vector<double>> atb(k, std::vector<double>(m, 0.0));
  for (int r = 0; r < m; ++r)
    for (int c = 0; c < m; ++c)
      for (int i = 0; i < n; ++i) AtA->a[r][c] += A->a[i][r] * A->a[i][c];
  for (int col = 0; col < k; ++col)
    for (int r = 0; r < m; ++r)
      for (int i = 0; i < n; ++i) atb[col][r] += A->a[i][r] * B->a[i][col];

  Matrix X(MAT_AllocMatrixNxM(k, m));
  ASSERT_EQ(MAT_LeastSquares(A.get(), B.get(), X.get()), 0);
  for (int col = 0; col < k; ++col) {
    // Each right-hand side needs its own clone, because the solve replaces the matrix with its
    // factors.
    Matrix M(MAT_CloneMatrixNxM(AtA.get()));
    std::vector<double> ref(m);
    ASSERT_EQ(MAT_LinSolve(M.get(), atb[col].data(), ref.data()), 0);
    for (int j = 0; j < m; ++j) EXPECT_NEAR(X->a[col][j], ref[j], 1e-10);
  }
}

TEST(MatrixNxM, SmallRoutines) {
  const double d3[3] = {2, 3, 4}, d1[1] = {5};
  EXPECT_EQ(ddiagmat_det(3, d3), 24);
  EXPECT_EQ(ddiagmat_det(1, d1), 5);
  // With n = 0 the result is 5, the array's first element, not the empty product 1.
  EXPECT_EQ(ddiagmat_det(0, d1), 5);
  const double v[3] = {2, 3, 6};
  EXPECT_DOUBLE_EQ(dvec_norm(3, v), 7);

  // Squaring 3e200 directly would overflow a double, and squaring 3e-200 would underflow to 0, so
  // these cases pass only if the arguments are scaled first. Signs must not matter.
  EXPECT_DOUBLE_EQ(hypotenuse(3e200, 4e200), 5e200);
  EXPECT_DOUBLE_EQ(hypotenuse(-4e-200, 3e-200), 5e-200);
  EXPECT_EQ(hypotenuse(0, 0), 0);

  for (double x : {0.5, 1.0, 2.0, 3.7, 10.0, 100.5}) EXPECT_NEAR(logGamma(x), std::lgamma(x), 1e-9);
  EXPECT_NEAR(logGamma(1), 0, 1e-10);
  EXPECT_NEAR(logGamma(2), 0, 1e-10);
  // Γ(1/2) = √π gives an exact reference below 1, while Γ(1) = Γ(2) = 1 makes the two logarithms
  // above zero, where only an absolute tolerance makes sense.
  EXPECT_NEAR(logGamma(0.5), std::log(std::sqrt(M_PI)), 1e-10);
  EXPECT_EQ(largeValue(), 1e38);
}

}  // namespace KORVEL_UNITY_ID
