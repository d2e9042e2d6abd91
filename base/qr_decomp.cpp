// Householder QR decomposition and least squares.
#include "base/qr_decomp.h"

#include "base/memory.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <cmath>
#include <new>
#include <vector>

namespace ublas = boost::numeric::ublas;

namespace {

// Memory of this module comes from the tracked allocator under its name.
constexpr const char* kSource = "qr_decomp";
// A size of zero is raised to one byte, so that a zero m or n still asks for a real block and a
// null result can be read as memory having run out.
#define NUM_ALLOC0(size) MemAlloc0F2((size) == 0 ? 1 : (size), kSource, __LINE__)
#define NUM_FREE(p) MemFreeF2(&(p), kSource, __LINE__)

// Zero counts as positive. Giving the norm the sign of the pivot makes the later sum norm + pivot
// add two magnitudes: no digits cancel, and the sum is zero only when the norm is.
double SignOf(double magnitude, double of) { return of >= 0.0 ? magnitude : -magnitude; }

// Solves one right-hand side with the rank-revealing HFTI algorithm on work
// copies (W is the caller's copy of A and is overwritten).  Returns the rank.
int Hfti(ublas::matrix<double>& W, ublas::vector<double>& b, double tol, ublas::vector<double>& x,
         double* res) {
  const std::size_t m = W.size1();
  const std::size_t n = W.size2();
  const std::size_t k = m < n ? m : n;
  std::vector<std::size_t> perm(n);
  for (std::size_t j = 0; j < n; ++j) perm[j] = j;
  ublas::vector<double> h(k == 0 ? 1 : k);

  std::size_t r = k;
  for (std::size_t i = 0; i < k; ++i) {
    std::size_t best = i;
    double best_sum = -1.0;
    for (std::size_t j = i; j < n; ++j) {
      double sum = 0.0;
      for (std::size_t l = i; l < m; ++l) sum += W(l, j) * W(l, j);
      if (sum > best_sum) {
        best_sum = sum;
        best = j;
      }
    }
    if (best != i) {
      // Whole columns are swapped, rows above i included, because those rows already hold finished
      // parts of R that must follow perm.
      for (std::size_t l = 0; l < m; ++l) std::swap(W(l, i), W(l, best));
      std::swap(perm[i], perm[best]);
    }
    double sigma = std::sqrt(best_sum);
    // At step 0 W(0, 0) is still a raw entry of the pivot column and no larger than sigma, so with
    // tol below 1 only a zero column stops here. From step 1 on it holds R's first diagonal entry
    // and the test is relative to that.
    if (sigma <= std::fabs(W(0, 0)) * tol) {
      r = i;
      break;
    }
    sigma = SignOf(sigma, W(i, i));
    // Dividing by f gives the reflection vector unit length. A column (3, 4) has sigma 5 and f =
    // sqrt(80) ≈ 8.944, so the vector is (8, 4) / f ≈ (0.894, 0.447) and the diagonal entry
    // becomes -5.
    const double f = std::sqrt(2.0 * sigma * (sigma + W(i, i)));
    h(i) = (sigma + W(i, i)) / f;
    for (std::size_t l = i + 1; l < m; ++l) W(l, i) /= f;
    // R's diagonal takes the place of the vector's head, so h keeps the head. MAT_HouseholderQR
    // stores the two the other way round.
    W(i, i) = -sigma;
    for (std::size_t c = i + 1; c < n; ++c) {
      double s = h(i) * W(i, c);
      for (std::size_t l = i + 1; l < m; ++l) s += W(l, i) * W(l, c);
      W(i, c) -= 2.0 * s * h(i);
      for (std::size_t l = i + 1; l < m; ++l) W(l, c) -= 2.0 * s * W(l, i);
    }
  }

  for (std::size_t i = 0; i < r; ++i) {
    double c = h(i) * b(i);
    for (std::size_t l = i + 1; l < m; ++l) c += W(l, i) * b(l);
    b(i) -= 2.0 * c * h(i);
    for (std::size_t l = i + 1; l < m; ++l) b(l) -= 2.0 * c * W(l, i);
  }

  // With deficient rank, the r×n trapezoid is brought to triangular form by
  // reflections from the right; they map the triangular solution to the one
  // of minimum norm.
  ublas::vector<double> g(r == 0 ? 1 : r);
  if (r < n) {
    // Rows are cleared from the last one up. The reflection for row pp mixes column pp with
    // columns r to n-1, where the rows below count as zero by then, so only the rows above need
    // the update.
    for (std::size_t pp = r; pp-- > 0;) {
      double s = 0.0;
      for (std::size_t j = r; j < n; ++j) s += W(pp, j) * W(pp, j);
      const double e = SignOf(std::sqrt(s + W(pp, pp) * W(pp, pp)), W(pp, pp));
      const double t = std::sqrt(2.0 * e * (W(pp, pp) + e));
      g(pp) = (W(pp, pp) + e) / t;
      for (std::size_t j = r; j < n; ++j) W(pp, j) /= t;
      W(pp, pp) = -e;
      for (std::size_t q = 0; q < pp; ++q) {
        double u = W(q, pp) * g(pp);
        for (std::size_t j = r; j < n; ++j) u += W(q, j) * W(pp, j);
        W(q, pp) -= 2.0 * u * g(pp);
        for (std::size_t j = r; j < n; ++j) W(q, j) -= 2.0 * u * W(pp, j);
      }
    }
  }
  ublas::vector<double> xp(n);
  for (std::size_t j = 0; j < n; ++j) xp(j) = 0.0;
  for (std::size_t i = r; i-- > 0;) {
    double sum = b(i);
    for (std::size_t j = i + 1; j < r; ++j) sum -= W(i, j) * xp(j);
    xp(i) = sum / W(i, i);
  }
  if (r < n) {
    // The reflections were made from row r-1 down to 0, so mapping the solution back applies them
    // from 0 up.
    for (std::size_t pp = 0; pp < r; ++pp) {
      double u = xp(pp) * g(pp);
      for (std::size_t j = r; j < n; ++j) u += W(pp, j) * xp(j);
      xp(pp) -= 2.0 * u * g(pp);
      for (std::size_t j = r; j < n; ++j) xp(j) -= 2.0 * u * W(pp, j);
    }
  }
  for (std::size_t j = 0; j < n; ++j) x(perm[j]) = xp(j);
  // No choice of x reaches entries r to m-1 of the transformed b, so their squares make up the
  // residual: with m = 3 and r = 2 it is b(2) squared.
  double rss = 0.0;
  if (r != m)
    for (std::size_t l = r; l < m; ++l) rss += b(l) * b(l);
  *res = rss;
  return static_cast<int>(r);
}

}  // namespace

int MAT_HouseholderQR(int m, int n, double** A, double* diag, int* perm, double tol) {
  const int k = m < n ? m : n;
  for (int j = 0; j < n; ++j) perm[j] = j;
  for (int i = 0; i < k; ++i) diag[i] = 0.0;
  if (k > 0) diag[0] = 1.0;
  for (int i = 0; i < k; ++i) {
    int best = i;
    double best_sum = -1.0;
    for (int j = i; j < n; ++j) {
      double sum = 0.0;
      for (int l = i; l < m; ++l) sum += A[l][j] * A[l][j];
      if (sum > best_sum) {
        best_sum = sum;
        best = j;
      }
    }
    if (best != i) {
      for (int l = 0; l < m; ++l) {
        const double t = A[l][i];
        A[l][i] = A[l][best];
        A[l][best] = t;
      }
      const int t = perm[i];
      perm[i] = perm[best];
      perm[best] = t;
    }
    double sigma = std::sqrt(best_sum);
    // The column swap of step i is already done, so on this early return perm and A still agree,
    // and the rows from i on hold the remainder after i reflections.
    if (sigma <= std::fabs(diag[0]) * tol) return i;
    sigma = SignOf(sigma, A[i][i]);
    const double f = std::sqrt(2.0 * sigma * (sigma + A[i][i]));
    diag[i] = -sigma;
    A[i][i] = (sigma + A[i][i]) / f;
    for (int l = i + 1; l < m; ++l) A[l][i] /= f;
    for (int c = i + 1; c < n; ++c) {
      double s = 0.0;
      // The sum starts at row i because A[i][i] now holds the vector's head; R's entry is already
      // in diag[i].
      for (int l = i; l < m; ++l) s += A[l][i] * A[l][c];
      for (int l = i; l < m; ++l) A[l][c] -= 2.0 * s * A[l][i];
    }
  }
  return k;
}

void MAT_InverseHouseholderTransformation(int m, int /*n*/, int r, double** A, double* b) {
  for (int i = 0; i < r; ++i) {
    double s = 0.0;
    for (int l = i; l < m; ++l) s += b[l] * A[l][i];
    for (int l = i; l < m; ++l) b[l] -= 2.0 * s * A[l][i];
  }
}

void MAT_ComputeSolutionUpper(int /*m*/, int n, int r, double** A, const double* diag,
                              const double* b, double* x) {
  // Row i needs the unknowns after it, hence the upward walk. Each diag[i] is a divisor, so r must
  // not exceed the rank MAT_HouseholderQR returned.
  for (int i = r - 1; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < r; ++j) sum -= A[i][j] * x[j];
    x[i] = sum / diag[i];
  }
  for (int j = r; j < n; ++j) x[j] = 0.0;
}

void MAT_ComputeSolutionUpperNS(int /*m*/, int n, int r, double** A, const double* diag,
                                const double* b, double* x, const int* perm) {
  for (int i = r - 1; i >= 0; --i) {
    double sum = b[i];
    // The given free variables move to the right-hand side here; the basic ones read next were
    // written by earlier passes of the outer loop.
    for (int j = r; j < n; ++j) sum -= A[i][j] * x[perm[j]];
    for (int j = i + 1; j < r; ++j) sum -= A[i][j] * x[perm[j]];
    x[perm[i]] = sum / diag[i];
  }
}

// Column k of D belongs to the free variable at pivoted position r + k. With r = 1, n = 2, diag[0]
// = -5 and A[0][1] = 2, D[0][0] is -2 / -5 = 0.4.
void MAT_ComputeDerSolutionUpperNS(int /*m*/, int n, int r, double** A, const double* diag,
                                   const void* /*p6*/, const void* /*p7*/, double** D) {
  for (int i = r - 1; i >= 0; --i)
    for (int k = 0; k < n - r; ++k) {
      double sum = A[i][r + k];
      for (int l = i + 1; l < r; ++l) sum += A[i][l] * D[l][k];
      D[i][k] = -sum / diag[i];
    }
}

int MAT_LSP_Householder(int m, int n, double** A, double* b, double* x, double* res, int copy) {
  const int k = m < n ? m : n;
  auto* perm = static_cast<int*>(NUM_ALLOC0(sizeof(int) * n));
  auto* diag = static_cast<double*>(NUM_ALLOC0(sizeof(double) * k));
  auto* w = static_cast<double*>(NUM_ALLOC0(sizeof(double) * n));
  double** a = A;
  double* bb = b;
  bool ok = perm != nullptr && diag != nullptr && w != nullptr;
  if (ok && copy != 0) {
    a = static_cast<double**>(NUM_ALLOC0(sizeof(double*) * m));
    bb = static_cast<double*>(NUM_ALLOC0(sizeof(double) * m));
    ok = a != nullptr && bb != nullptr;
    for (int i = 0; ok && i < m; ++i) {
      a[i] = static_cast<double*>(NUM_ALLOC0(sizeof(double) * n));
      if (a[i] == nullptr) {
        ok = false;
        break;
      }
      for (int j = 0; j < n; ++j) a[i][j] = A[i][j];
      bb[i] = b[i];
    }
  }
  int rc = 1;
  if (ok) {
    const int r = MAT_HouseholderQR(m, n, a, diag, perm, 1e-8);
    MAT_InverseHouseholderTransformation(m, n, r, a, bb);
    // This needs m >= n: with m = 2 and n = 3 the rank is at most 2, so such a system ends with 6.
    if (r == n) {
      MAT_ComputeSolutionUpper(m, n, r, a, diag, bb, w);
      for (int j = 0; j < n; ++j) x[perm[j]] = w[j];
      rc = 0;
    } else {
      rc = 6;  // deficient rank: no solution is handed out
    }
    double rss = 0.0;
    if (r != m)
      for (int l = r; l < m; ++l) rss += bb[l] * bb[l];
    *res = rss;
  }
  if (copy != 0) {
    // a still equals A when one of the first three allocations failed, and the caller's rows must
    // not be freed.
    if (a != nullptr && a != A) {
      for (int i = 0; i < m; ++i) NUM_FREE(a[i]);
      NUM_FREE(a);
    }
    if (bb != b) NUM_FREE(bb);
  }
  NUM_FREE(w);
  NUM_FREE(diag);
  NUM_FREE(perm);
  return rc;
}

int MAT_MinimumNormLeastSquares(ublas::matrix<double>& W, ublas::vector<double>& b, double tol,
                                ublas::vector<double>& x, double* res) {
  return Hfti(W, b, tol, x, res);
}

int MAT_HouseHolder_LSP(const tMatrixNxM* A, const tMatrixNxM* B, tMatrixNxM* X, tMatrixNxM* R,
                        double tol) {
  if (A == nullptr || B == nullptr || X == nullptr || R == nullptr) return 4;
  // In tMatrixNxM n counts the rows and m the columns, the reverse of the local names.
  const int m = A->n;
  const int n = A->m;
  if (B->n != m || X->n != n || X->m != B->m || R->n != 1 || R->m != X->m) return 2;
  try {
    ublas::matrix<double> A0(m, n);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) A0(i, j) = A->a[i][j];
    ublas::vector<double> b(m), x(n);
    for (int c = 0; c < B->m; ++c) {
      // Hfti overwrites its matrix, so each right-hand side starts from a fresh copy and repeats
      // the decomposition.
      ublas::matrix<double> W(A0);
      for (int i = 0; i < m; ++i) b(i) = B->a[i][c];
      double res = 0.0;
      // The rank is dropped here: a rank-deficient A still ends with 0 and the minimum-norm
      // solution.
      Hfti(W, b, tol, x, &res);
      for (int j = 0; j < n; ++j) X->a[j][c] = x(j);
      R->a[0][c] = res;
    }
  } catch (const std::bad_alloc&) {
    // Columns solved before the failure stay written in X and R.
    return 1;
  }
  return 0;
}
