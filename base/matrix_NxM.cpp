// General matrices and linear systems.
#include "base/matrix_NxM.h"

#include "base/memory.h"

#include <cblas.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Memory of this module comes from the tracked allocator under its name.
constexpr const char* kSource = "matrix_NxM";
#define NUM_ALLOC0(size) MemAlloc0F2((size) == 0 ? 1 : (size), kSource, __LINE__)
#define NUM_FREE(p) MemFreeF2(&(p), kSource, __LINE__)

constexpr double kTinyPivot = 1e-20;

bool IsSquare(const tMatrixNxM* A) { return A != nullptr && A->n == A->m && A->n >= 0; }

// Largest magnitude of each row of A: the scale the factorisation measures
// its pivot candidates by.
std::vector<double> RowMaxima(const tMatrixNxM* A) {
  std::vector<double> big(static_cast<size_t>(A->n), 0.0);
  for (int i = 0; i < A->n; ++i)
    for (int j = 0; j < A->m; ++j) big[i] = std::fmax(big[i], std::fabs(A->a[i][j]));
  return big;
}

// True when a diagonal element of the LU factors is indistinguishable from
// zero, so that a solution would be garbage.  Each pivot is measured against
// its own row, as the factorisation with its scaled row choice sees it: the
// row's largest original element (rows follow the interchanges in index) and
// the size of the products eliminated from the pivot, whose rounding alone
// can leave a pivot of n·eps times their size where the exact one is zero.
// A pivot at the 1e-20 floor was put there by the factorisation and counts as
// zero too.  A regular system with rows of very different scale (diag(1e10,
// 1e-10)) is therefore solved, while a rank-deficient one is refused.
bool FactorsSingular(const tMatrixNxM* LU, const int* index, std::vector<double> row_max) {
  const int n = LU->n;
  for (int j = 0; j < n; ++j) {
    std::swap(row_max[j], row_max[index[j] - 1]);
    double size = row_max[j];
    for (int k = 0; k < j; ++k) size = std::fmax(size, std::fabs(LU->a[j][k] * LU->a[k][j]));
    const double pivot = std::fabs(LU->a[j][j]);
    if (pivot <= kTinyPivot || pivot <= n * DBL_EPSILON * size) return true;
  }
  return false;
}

}  // namespace

tMatrixNxM* MAT_AllocMatrixNxM(int n, int m) {
  if (n < 0 || m < 0) return nullptr;
  auto* A = static_cast<tMatrixNxM*>(NUM_ALLOC0(sizeof(tMatrixNxM)));
  if (A == nullptr) return nullptr;
  A->n = n;
  A->m = m;
  if (n > 0) {
    A->a = static_cast<double**>(NUM_ALLOC0(sizeof(double*) * n));
    if (A->a == nullptr) {
      MAT_FreeMatrixNxM(A);
      return nullptr;
    }
    for (int i = 0; i < n; ++i) {
      A->a[i] = static_cast<double*>(NUM_ALLOC0(sizeof(double) * (m > 0 ? m : 1)));
      if (A->a[i] == nullptr) {
        MAT_FreeMatrixNxM(A);
        return nullptr;
      }
    }
  }
  return A;
}

int MAT_FreeMatrixNxM(tMatrixNxM* A) {
  if (A == nullptr) return 0;
  if (A->a != nullptr) {
    for (int i = 0; i < A->n; ++i) NUM_FREE(A->a[i]);
    NUM_FREE(A->a);
  }
  NUM_FREE(A);
  return 0;
}

tMatrixNxM* MAT_CloneMatrixNxM(const tMatrixNxM* A) {
  if (A == nullptr) return nullptr;
  tMatrixNxM* C = MAT_AllocMatrixNxM(A->n, A->m);
  if (C == nullptr) return nullptr;
  for (int i = 0; i < A->n; ++i) cblas_dcopy(A->m, A->a[i], 1, C->a[i], 1);
  return C;
}

int MAT_MulMatNxM(const tMatrixNxM* A, const tMatrixNxM* B, tMatrixNxM* C) {
  if (A == nullptr || B == nullptr || C == nullptr || A->m != B->n || A->n != C->n || B->m != C->m)
    return 2;
  for (int i = 0; i < A->n; ++i)
    for (int j = 0; j < B->m; ++j) {
      double sum = 0.0;
      for (int k = 0; k < A->m; ++k) sum += A->a[i][k] * B->a[k][j];
      C->a[i][j] += sum;
    }
  return 0;
}

void MAT_MulMatrixNxM_Vector(double* y, const tMatrixNxM* A, const double* x) {
  for (int i = 0; i < A->n; ++i) y[i] = cblas_ddot(A->m, A->a[i], 1, x, 1);
}

int MAT_LU_Decomposition(tMatrixNxM* A, int* index, double* d) {
  if (!IsSquare(A)) return 2;
  const int n = A->n;
  double** a = A->a;
  auto* scale = static_cast<double*>(NUM_ALLOC0(sizeof(double) * (n > 0 ? n : 1)));
  if (scale == nullptr) return 1;
  *d = 1.0;
  for (int i = 0; i < n; ++i) {
    double big = 0.0;
    for (int j = 0; j < n; ++j) big = std::fmax(big, std::fabs(a[i][j]));
    if (big == 0.0) {
      NUM_FREE(scale);
      return 1;
    }
    scale[i] = 1.0 / big;
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = a[i][j];
      for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0.0;
    int imax = j;
    for (int i = j; i < n; ++i) {
      double sum = a[i][j];
      for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const double merit = scale[i] * std::fabs(sum);
      if (merit >= big) {  // the later row wins on equal merit
        big = merit;
        imax = i;
      }
    }
    if (imax != j) {
      double* row = a[imax];
      for (int k = 0; k < n; ++k) {
        const double t = row[k];
        row[k] = a[j][k];
        a[j][k] = t;
      }
      *d = -*d;
      scale[imax] = scale[j];
    }
    index[j] = imax + 1;
    if (std::fabs(a[j][j]) < kTinyPivot) a[j][j] = kTinyPivot;
    if (j != n - 1) {
      const double inv = 1.0 / a[j][j];
      for (int i = j + 1; i < n; ++i) a[i][j] *= inv;
    }
  }
  NUM_FREE(scale);
  return 0;
}

int MAT_LinSolveLU(const tMatrixNxM* A, const int* index, double* b) {
  const int n = A->n;
  double** a = A->a;
  int first = -1;  // first non-zero element of the permuted right-hand side
  for (int i = 0; i < n; ++i) {
    const int ip = index[i] - 1;
    double sum = b[ip];
    b[ip] = b[i];
    if (first >= 0) {
      for (int j = first; j < i; ++j) sum -= a[i][j] * b[j];
    } else if (sum != 0.0) {
      first = i;
    }
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < n; ++j) sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
  return 0;
}

int MAT_LinSolve(tMatrixNxM* A, const double* b, double* x) {
  if (!IsSquare(A)) return 2;
  const int n = A->n;
  auto* index = static_cast<int*>(NUM_ALLOC0(sizeof(int) * (n > 0 ? n : 1)));
  if (index == nullptr) return 1;
  const std::vector<double> row_max = RowMaxima(A);
  double d = 1.0;
  int rc = MAT_LU_Decomposition(A, index, &d);
  if (rc == 0 && FactorsSingular(A, index, row_max)) rc = 1;
  if (rc == 0) {
    cblas_dcopy(n, b, 1, x, 1);
    MAT_LinSolveLU(A, index, x);
  }
  NUM_FREE(index);
  return rc;
}

int MAT_DeterminantNxM(const tMatrixNxM* A, double* det) {
  if (!IsSquare(A)) return 2;
  tMatrixNxM* LU = MAT_CloneMatrixNxM(A);
  auto* index = static_cast<int*>(NUM_ALLOC0(sizeof(int) * (A->n > 0 ? A->n : 1)));
  int rc = 1;
  double d = 1.0;
  if (LU != nullptr && index != nullptr) rc = MAT_LU_Decomposition(LU, index, &d);
  if (rc == 0) {
    for (int i = 0; i < LU->n; ++i) d *= LU->a[i][i];
    *det = d;
  }
  NUM_FREE(index);
  MAT_FreeMatrixNxM(LU);
  return rc;
}

int MAT_InverseNxM(const tMatrixNxM* A, tMatrixNxM* R) {
  if (!IsSquare(A) || R == nullptr || R->n != A->n || R->m != A->m) return 2;
  const int n = A->n;
  tMatrixNxM* LU = MAT_CloneMatrixNxM(A);
  auto* index = static_cast<int*>(NUM_ALLOC0(sizeof(int) * (n > 0 ? n : 1)));
  auto* col = static_cast<double*>(NUM_ALLOC0(sizeof(double) * (n > 0 ? n : 1)));
  int rc = 1;
  double d = 1.0;
  if (LU != nullptr && index != nullptr && col != nullptr) {
    rc = MAT_LU_Decomposition(LU, index, &d);
    if (rc == 0 && FactorsSingular(LU, index, RowMaxima(A))) rc = 1;
  }
  if (rc == 0) {
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) col[i] = (i == j) ? 1.0 : 0.0;
      MAT_LinSolveLU(LU, index, col);
      for (int i = 0; i < n; ++i) R->a[i][j] = col[i];
    }
  }
  NUM_FREE(col);
  NUM_FREE(index);
  MAT_FreeMatrixNxM(LU);
  return rc;
}

int MAT_LeastSquares(tMatrixNxM* A, tMatrixNxM* B, tMatrixNxM* X) {
  if (A == nullptr || B == nullptr || X == nullptr) return 2;
  const int n = A->n;
  const int m = A->m;
  if (n < m) return 6;
  const int k = B->m;
  if (B->n != n || X->n != k || X->m != m) return 2;
  double** a = A->a;
  double** b = B->a;
  for (int i = 1; i < n; ++i) {
    const int jend = i < m ? i : m;
    for (int j = 0; j < jend; ++j) {
      if (a[i][j] == 0.0) continue;
      const double r = std::sqrt(a[i][j] * a[i][j] + a[j][j] * a[j][j]);
      const double c = a[j][j] / r;
      const double s = a[i][j] / r;
      for (int l = j; l < m; ++l) {
        const double rj = a[j][l];
        const double ri = a[i][l];
        a[j][l] = c * rj + s * ri;
        a[i][l] = c * ri - s * rj;
      }
      for (int l = 0; l < k; ++l) {
        const double rj = b[j][l];
        const double ri = b[i][l];
        b[j][l] = c * rj + s * ri;
        b[i][l] = c * ri - s * rj;
      }
      a[i][j] = 0.0;
    }
  }
  int rank = 0;
  for (int i = 0; i < m; ++i)
    if (std::fabs(a[i][i]) > kTinyPivot) ++rank;
  if (rank != m) return 6;
  for (int c = 0; c < k; ++c) {
    for (int i = m - 1; i >= 0; --i) {
      double sum = b[i][c];
      for (int l = i + 1; l < m; ++l) sum -= a[i][l] * X->a[c][l];
      if (std::fabs(a[i][i]) < kTinyPivot) return 6;
      X->a[c][i] = sum / a[i][i];
    }
  }
  return 0;
}

void dmat_mul(int n, int m, int p, double** A, double** B, double** C) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < p; ++j) {
      C[i][j] = 0.0;
      for (int k = 0; k < m; ++k) C[i][j] += A[i][k] * B[k][j];
    }
}

void dmat_trans(int n, int m, double** A, double** B) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) B[i][j] = A[j][i];
}

double ddiagmat_det(int n, const double* d) {
  double p = d[0];
  for (int i = 1; i < n; ++i) p *= d[i];
  return p;
}

double dvec_norm(int n, const double* v) { return n > 0 ? cblas_dnrm2(n, v, 1) : 0.0; }

double logGamma(double x) {
  static const double kCoef[6] = {76.18009172947146,  -86.50532032941678,   24.01409824083091,
                                  -1.231739572450155, 0.001208650973866179, -5.395239384953e-06};
  double t = x + 5.5;
  t -= (x + 0.5) * std::log(t);
  double s = 1.000000000190015;
  for (int j = 0; j < 6; ++j) s += kCoef[j] / (x + j + 1);
  return std::log(2.5066282746310007 * s / x) - t;
}

double hypotenuse(double a, double b) {
  const double A = std::fabs(a);
  const double B = std::fabs(b);
  if (B < A) return A * std::sqrt(1.0 + (B / A) * (B / A));
  if (B != 0.0) return B * std::sqrt(1.0 + (A / B) * (A / B));
  return 0.0;
}

double largeValue() { return 1e38; }
