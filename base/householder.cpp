#include "base/householder.h"

#include <cmath>

#include "base/refroutines.h"

namespace {

constexpr int kWork = 100;            // order of the static work matrices
constexpr double kColumnTol = 1e-12;  // sum of squares that ends HHDECO
constexpr double kDefaultTol = 1e-12;

inline double& At(double* a, int lda, int i, int j) {
  return a[(i - 1) + static_cast<long>(j - 1) * lda];
}
inline double At(const double* a, int lda, int i, int j) {
  return a[(i - 1) + static_cast<long>(j - 1) * lda];
}

void DefaultTol(double* tol) {
  if (*tol >= 1.0) *tol = kDefaultTol;
}

// Static work storage of the routines that copy their input.
double g_dect_work[kWork * kWork];
double g_lsov_w[kWork * kWork], g_lsov_t[kWork * kWork];
double g_lsun_w[kWork * kWork], g_lsun_t[kWork * kWork];
double g_vec1[kWork + 1], g_vec2[kWork + 1], g_vec3[kWork + 1], g_vec4[kWork + 1];
std::int32_t g_piv1[kWork + 1], g_piv2[kWork + 1];

// Doubles side by side: every lane takes the same IEEE operations as the
// scalar code (a multiplication and an addition, never fused), so a result
// computed lane-wise is the same to the bit.
typedef double Lanes2 __attribute__((vector_size(16)));
typedef double Lanes4 __attribute__((vector_size(32)));
typedef double Lanes8 __attribute__((vector_size(64)));

// Sizes up to which HHDECO works on a copy stored by rows.
constexpr int kRowsMax = 128;
constexpr int kColumnsMax = 128;

// Reflection k (from 1; its vector in ak, its factor beta) of the columns
// j .. j + R·lanes − 1 (from 0) of the copy stored by rows, and their
// remaining sums of squares: each column's sums in the order of rows.
template <typename V, int R>
inline __attribute__((always_inline)) void ReflectBlock(int k, int mm, int j, int stride, double* r,
                                                        const double* ak, double beta, double* s) {
  constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(double));
  const auto row = [r, stride](int i) { return r + static_cast<long>(i) * stride; };
  V y[R];
  _Pragma("GCC unroll 8") for (int v = 0; v < R; ++v) y[v] = V{};
  for (int i = k - 1; i < mm; ++i) {
    const V t = ak[i] - V{};  // ak[i] in every lane, a −0 kept
    const double* ri = row(i) + j;
    _Pragma("GCC unroll 8") for (int v = 0; v < R; ++v) {
      V x;
      __builtin_memcpy(&x, ri + v * kLanes, sizeof(V));
      y[v] += t * x;
    }
  }
  const V vb = beta - V{};
  _Pragma("GCC unroll 8") for (int v = 0; v < R; ++v) y[v] *= vb;
  for (int i = k - 1; i < mm; ++i) {
    const V t = ak[i] - V{};
    double* ri = row(i) + j;
    _Pragma("GCC unroll 8") for (int v = 0; v < R; ++v) {
      V x;
      __builtin_memcpy(&x, ri + v * kLanes, sizeof(V));
      x -= y[v] * t;
      __builtin_memcpy(ri + v * kLanes, &x, sizeof(V));
    }
  }
  const double* rk = row(k - 1) + j;
  _Pragma("GCC unroll 8") for (int v = 0; v < R; ++v) {
    V a, sv;
    __builtin_memcpy(&a, rk + v * kLanes, sizeof(V));
    __builtin_memcpy(&sv, s + j + v * kLanes, sizeof(V));
    sv -= a * a;
    __builtin_memcpy(s + j + v * kLanes, &sv, sizeof(V));
  }
}

// HHDECO on r, a copy of A stored by rows (row stride `stride`, at least
// N + 8, the columns beyond N zero), with the column sums s.  A reflection then runs
// over the remaining columns lane by lane: each column's sums keep the
// order of the one-column loop, so the factors are the same to the bit.
// alpha gets its entries as in HHDECO; ipivot and s are swapped alike.
template <typename V>
inline __attribute__((always_inline)) void DecomposeByRows(int mm, int nn, int stride, double* r,
                                                           double* alpha, std::int32_t* ipivot,
                                                           double* s, double* ak) {
  constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(double));
  const auto row = [r, stride](int i) { return r + static_cast<long>(i) * stride; };
  for (int k = 1; k <= nn; ++k) {
    int jbar = k;
    double best = s[k - 1];
    for (int j = k + 1; j <= nn; ++j) {
      if (s[j - 1] > best) {
        best = s[j - 1];
        jbar = j;
      }
    }
    if (jbar != k) {
      const std::int32_t ip = ipivot[k - 1];
      ipivot[k - 1] = ipivot[jbar - 1];
      ipivot[jbar - 1] = ip;
      s[jbar - 1] = s[k - 1];
      s[k - 1] = best;
      for (int i = 0; i < mm; ++i) {
        double* ri = row(i);
        const double t = ri[k - 1];
        ri[k - 1] = ri[jbar - 1];
        ri[jbar - 1] = t;
      }
    }
    double sigma = 0.0;
    for (int i = k - 1; i < mm; ++i) {
      ak[i] = row(i)[k - 1];
      sigma += ak[i] * ak[i];
    }
    if (sigma < kColumnTol) {
      for (int j = k; j <= nn; ++j) alpha[j - 1] = 0.0;
      return;
    }
    const double akk = ak[k - 1];
    const double al = akk >= 0.0 ? -std::sqrt(sigma) : std::sqrt(sigma);
    alpha[k - 1] = al;
    const double beta = 1.0 / (sigma - akk * al);
    ak[k - 1] = akk - al;
    row(k - 1)[k - 1] = akk - al;
    // Columns k+1 .. N (from 1), up to six vectors of lanes at a time: the
    // columns' sums are independent chains, as many side by side as the
    // processor keeps in flight.
    for (int j = k; j < nn;) {
      const int vectors = (nn - j + kLanes - 1) / kLanes;
      switch (vectors >= 6 ? 6 : vectors) {
        case 6:
          ReflectBlock<V, 6>(k, mm, j, stride, r, ak, beta, s);
          j += 6 * kLanes;
          break;
        case 5:
          ReflectBlock<V, 5>(k, mm, j, stride, r, ak, beta, s);
          j += 5 * kLanes;
          break;
        case 4:
          ReflectBlock<V, 4>(k, mm, j, stride, r, ak, beta, s);
          j += 4 * kLanes;
          break;
        case 3:
          ReflectBlock<V, 3>(k, mm, j, stride, r, ak, beta, s);
          j += 3 * kLanes;
          break;
        case 2:
          ReflectBlock<V, 2>(k, mm, j, stride, r, ak, beta, s);
          j += 2 * kLanes;
          break;
        default:
          ReflectBlock<V, 1>(k, mm, j, stride, r, ak, beta, s);
          j += kLanes;
          break;
      }
    }
  }
}

__attribute__((target("avx2"))) void DecomposeWide(int mm, int nn, int stride, double* r,
                                                   double* alpha, std::int32_t* ipivot, double* s,
                                                   double* ak) {
  DecomposeByRows<Lanes4>(mm, nn, stride, r, alpha, ipivot, s, ak);
}
void DecomposeNarrow(int mm, int nn, int stride, double* r, double* alpha, std::int32_t* ipivot,
                     double* s, double* ak) {
  DecomposeByRows<Lanes2>(mm, nn, stride, r, alpha, ipivot, s, ak);
}
// Eight lanes.  GCC forms fused multiply-adds in a function whose target
// has them, also where the translation unit says otherwise; clang keeps to
// the build's -ffp-contract=off (and knows no optimize attribute).
#if defined(__clang__)
#define KORVEL_HH_EIGHT_LANES __attribute__((target("avx512f")))
#else
#define KORVEL_HH_EIGHT_LANES __attribute__((target("avx512f"), optimize("fp-contract=off")))
#endif
KORVEL_HH_EIGHT_LANES void DecomposeWidest(int mm, int nn, int stride, double* r, double* alpha,
                                           std::int32_t* ipivot, double* s, double* ak) {
  DecomposeByRows<Lanes8>(mm, nn, stride, r, alpha, ipivot, s, ak);
}
const bool g_wideLanes = __builtin_cpu_supports("avx2");
const bool g_widestLanes = __builtin_cpu_supports("avx512f");

// Scratch of HHDECO's copy stored by rows, one per thread.
struct RowScratch {
  double rows[kRowsMax * (kColumnsMax + 8)];
  double sums[kColumnsMax];
  double column[kRowsMax];
};

// HHDECO on a copy of A stored by rows in `rows` (the column sums in
// `sums`, taken during the copy; `column` the reflection's vector), copied
// back to A and sum.
// Kept out of line and out of interprocedural propagation, so that the
// scratch pointers stay plain arguments: GCC treats the address of a
// thread-local as a constant, and a clone specialised on it would look the
// storage up again inside the loops.
#if defined(__clang__)
__attribute__((noinline))
#else
__attribute__((noipa))
#endif
void DecomposeOnRowCopy(int ld, int mm, int nn, double* a, double* alpha, std::int32_t* ipivot,
                        double* sum, double* rows, double* sums, double* column) {
  const int width = nn + 8;  // the lanes beyond N hold zeros
  // Rows a little apart from a power of two, so that they spread over
  // the cache's sets.
  const int stride = (width + 3) / 4 * 4 + 4;
  // Column by column: each column's sum of squares taken as it is copied,
  // in the order of rows.
  for (int j = 0; j < nn; ++j) {
    const double* aj = a + static_cast<long>(j) * ld;
    double* rj = rows + j;
    double s = 0.0;
#pragma GCC unroll 4
    for (int i = 0; i < mm; ++i) {
      const double v = aj[i];
      rj[static_cast<long>(i) * stride] = v;
      s += v * v;
    }
    sums[j] = s;
  }
  for (int i = 0; i < mm; ++i) {
    double* ri = rows + static_cast<long>(i) * stride;
    for (int j = nn; j < width; ++j) ri[j] = 0.0;
  }
  for (int j = nn; j < width; ++j) sums[j] = 0.0;
  if (g_widestLanes) {
    DecomposeWidest(mm, nn, stride, rows, alpha, ipivot, sums, column);
  } else if (g_wideLanes) {
    DecomposeWide(mm, nn, stride, rows, alpha, ipivot, sums, column);
  } else {
    DecomposeNarrow(mm, nn, stride, rows, alpha, ipivot, sums, column);
  }
  for (int j = 0; j < nn; ++j) {
    double* aj = a + static_cast<long>(j) * ld;
    const double* rj = rows + j;
#pragma GCC unroll 4
    for (int i = 0; i < mm; ++i) aj[i] = rj[static_cast<long>(i) * stride];
    sum[j] = sums[j];
  }
}

}  // namespace

extern "C" {

void HHDECO(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n, double* a,
            double* alpha, std::int32_t* ipivot, double* sum, std::int32_t* ierr) {
  *ierr = 0;
  const int ld = *lda, mm = *m, nn = *n;
  if (mm < nn) {
    *ierr = 1;
    return;
  }
  for (int j = 1; j <= nn; ++j) ipivot[j - 1] = j;
  if (mm <= kRowsMax && nn <= kColumnsMax - 8) {
    // The same decomposition on a copy stored by rows (the reflections
    // lane by lane), copied back.  The thread's storage is looked up once
    // here: the loops work on the pointers passed in.
    thread_local RowScratch scratch;
    DecomposeOnRowCopy(ld, mm, nn, a, alpha, ipivot, sum, scratch.rows, scratch.sums,
                       scratch.column);
    return;
  }
  for (int j = 1; j <= nn; ++j) {
    double s = 0.0;
    for (int i = 1; i <= mm; ++i) s += At(a, ld, i, j) * At(a, ld, i, j);
    sum[j - 1] = s;
  }
  for (int k = 1; k <= nn; ++k) {
    // Pivot: the first column with the largest remaining sum of squares.
    int jbar = k;
    double best = sum[k - 1];
    for (int j = k + 1; j <= nn; ++j) {
      if (sum[j - 1] > best) {
        best = sum[j - 1];
        jbar = j;
      }
    }
    if (jbar != k) {
      const std::int32_t ip = ipivot[k - 1];
      ipivot[k - 1] = ipivot[jbar - 1];
      ipivot[jbar - 1] = ip;
      sum[jbar - 1] = sum[k - 1];
      sum[k - 1] = best;
      for (int i = 1; i <= mm; ++i) {
        const double t = At(a, ld, i, k);
        At(a, ld, i, k) = At(a, ld, i, jbar);
        At(a, ld, i, jbar) = t;
      }
    }
    double sigma = 0.0;
    for (int i = k; i <= mm; ++i) sigma += At(a, ld, i, k) * At(a, ld, i, k);
    if (sigma < kColumnTol) {
      for (int j = k; j <= nn; ++j) alpha[j - 1] = 0.0;
      return;
    }
    const double akk = At(a, ld, k, k);
    const double al = akk >= 0.0 ? -std::sqrt(sigma) : std::sqrt(sigma);
    alpha[k - 1] = al;
    const double beta = 1.0 / (sigma - akk * al);
    At(a, ld, k, k) = akk - al;
    // The reflection applied to the remaining columns, two side by side:
    // each column's sums keep their order (the same result to the last
    // bit), the two independent sums hide the latency of the additions.
    const double* ak = a + static_cast<long>(k - 1) * ld;
    int j = k + 1;
    for (; j + 1 <= nn; j += 2) {
      double* a0 = a + static_cast<long>(j - 1) * ld;
      double* a1 = a0 + ld;
      double y0 = 0.0, y1 = 0.0;
      for (int i = k - 1; i < mm; ++i) {
        y0 += ak[i] * a0[i];
        y1 += ak[i] * a1[i];
      }
      y0 *= beta;
      y1 *= beta;
      for (int i = k - 1; i < mm; ++i) {
        a0[i] -= y0 * ak[i];
        a1[i] -= y1 * ak[i];
      }
      sum[j - 1] -= a0[k - 1] * a0[k - 1];
      sum[j] -= a1[k - 1] * a1[k - 1];
    }
    for (; j <= nn; ++j) {
      double y = 0.0;
      for (int i = k; i <= mm; ++i) y += At(a, ld, i, k) * At(a, ld, i, j);
      y *= beta;
      for (int i = k; i <= mm; ++i) At(a, ld, i, j) -= y * At(a, ld, i, k);
      sum[j - 1] -= At(a, ld, k, j) * At(a, ld, k, j);
    }
  }
}

void HHQTB(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n, const double* qr,
           const double* alpha, const double* b, double* y, std::int32_t* ierr) {
  *ierr = 0;
  const int ld = *lda, mm = *m, nn = *n;
  if (mm < nn) {
    *ierr = 1;
    return;
  }
  for (int i = 0; i < mm; ++i) y[i] = b[i];
  for (int k = 1; k <= nn; ++k) {
    double g = 0.0;
    for (int i = k; i <= mm; ++i) g += At(qr, ld, i, k) * y[i - 1];
    g /= alpha[k - 1] * At(qr, ld, k, k);
    for (int i = k; i <= mm; ++i) y[i - 1] += g * At(qr, ld, i, k);
  }
}

void HHSOLV(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n, const double* qr,
            const double* alpha, const std::int32_t* ipivot, const double* b, double* x, double* y,
            std::int32_t* ierr) {
  HHQTB(lda, m, n, qr, alpha, b, y, ierr);
  if (*ierr != 0) return;
  const int ld = *lda, nn = *n;
  if (nn < 1) return;
  y[nn - 1] /= alpha[nn - 1];
  for (int i = nn - 1; i >= 1; --i) {
    double s = y[i - 1];
    for (int j = i + 1; j <= nn; ++j) s -= At(qr, ld, i, j) * y[j - 1];
    y[i - 1] = s / alpha[i - 1];
  }
  for (int j = 1; j <= nn; ++j) x[ipivot[j - 1] - 1] = y[j - 1];
}

void HHDECT(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n, double* a,
            double* alpha, std::int32_t* ipivot, double* sum, std::int32_t* ierr) {
  *ierr = 0;
  if (*m >= *n) {
    *ierr = 2;
    return;
  }
  if (*n > kWork) {
    *ierr = 1;
    return;
  }
  const std::int32_t ldw = kWork;
  dtrans(lda, &ldw, m, n, a, g_dect_work);
  std::int32_t f = 0;
  HHDECO(&ldw, n, m, g_dect_work, alpha, ipivot, sum, &f);
  if (f != 0) {
    *ierr = f + 10;
    return;
  }
  dtrans(&ldw, lda, n, m, g_dect_work, a);
}

void HHQVEC(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n, const double* qr,
            const double* alpha, const double* b, double* y, std::int32_t* ierr) {
  *ierr = 0;
  const int ld = *lda, mm = *m, nn = *n;
  if (mm >= nn) {
    *ierr = 1;
    return;
  }
  for (int j = 0; j < nn; ++j) y[j] = b[j];
  for (int k = mm; k >= 1; --k) {
    if (alpha[k - 1] == 0.0) continue;
    double g = 0.0;
    for (int j = k; j <= nn; ++j) g += At(qr, ld, k, j) * y[j - 1];
    g /= alpha[k - 1] * At(qr, ld, k, k);
    for (int j = k; j <= nn; ++j) y[j - 1] += g * At(qr, ld, k, j);
  }
}

void HHMNSO(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n, const double* qr,
            const double* alpha, const std::int32_t* ipivot, const double* b, double* x, double* y,
            std::int32_t* ierr) {
  *ierr = 0;
  const int ld = *lda, mm = *m, nn = *n;
  if (nn <= mm) {
    *ierr = 1;
    return;
  }
  for (int j = 1; j <= mm; ++j) y[j - 1] = b[ipivot[j - 1] - 1];
  y[0] /= alpha[0];
  for (int k = 2; k <= mm; ++k) {
    double s = y[k - 1];
    for (int j = 1; j < k; ++j) s -= At(qr, ld, k, j) * y[j - 1];
    y[k - 1] = s / alpha[k - 1];
  }
  for (int j = mm + 1; j <= nn; ++j) y[j - 1] = 0.0;
  HHQVEC(lda, m, n, qr, alpha, y, x, ierr);
}

void HHLSQ(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n, double* a,
           const double* b, double* x, double* tol, std::int32_t* ierr) {
  *ierr = 0;
  if (*lda > kWork) {
    *ierr = 4;
    return;
  }
  DefaultTol(tol);
  const int mm = *m, nn = *n;
  std::int32_t f = 0;
  if (mm < nn) {
    HHDECT(lda, m, n, a, g_vec1, g_piv1, g_vec2, &f);
    if (f != 0) {
      *ierr = 2;
      return;
    }
    if (std::fabs(g_vec1[mm - 1]) >= std::fabs(g_vec1[0]) * *tol) {
      HHMNSO(lda, m, n, a, g_vec1, g_piv1, b, x, g_vec3, &f);
      if (f != 0) *ierr = 3;
    } else {
      *ierr = 1;
      for (int j = 0; j < nn; ++j) x[j] = 0.0;
    }
    return;
  }
  HHDECO(lda, m, n, a, g_vec1, g_piv1, g_vec2, &f);
  if (f != 0) {
    *ierr = 2;
    return;
  }
  if (std::fabs(g_vec1[nn - 1]) >= std::fabs(g_vec1[0]) * *tol) {
    HHSOLV(lda, m, n, a, g_vec1, g_piv1, b, x, g_vec3, &f);
    if (f != 0) *ierr = 3;
  } else {
    *ierr = 1;
    for (int j = 0; j < nn; ++j) x[j] = 0.0;
  }
}

void HHLSQR(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n,
            std::int32_t* krank, const double* a, const double* b, double* x, double* tol,
            std::int32_t* ierr) {
  if (*m >= *n) {
    HHLSOV(lda, m, n, krank, a, b, x, tol, ierr);
  } else {
    HHLSUN(lda, m, n, krank, a, b, x, tol, ierr);
  }
  if (*ierr >= 2 && *ierr <= 7) {
    *ierr = 2;
  } else if (*ierr == 8) {
    *ierr = 3;
  }
}

// Numerical rank from a decomposition's diagonal: the largest k in count..2
// with |alpha(k)| > |alpha(1)|·tol, else 1, or 0 when |alpha(1)| <= tol.
static int NumericalRank(const double* alpha, int count, double tol) {
  for (int k = count; k >= 2; --k) {
    if (std::fabs(alpha[k - 1]) > std::fabs(alpha[0]) * tol) return k;
  }
  return std::fabs(alpha[0]) <= tol ? 0 : 1;
}

static bool SecondRankBad(const double* alpha2, int krank, double tol) {
  if (krank >= 2) return std::fabs(alpha2[krank - 1]) <= std::fabs(alpha2[0]) * tol;
  return std::fabs(alpha2[0]) <= tol;
}

void HHLSOV(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n,
            std::int32_t* krank, const double* a, const double* b, double* x, double* tol,
            std::int32_t* ierr) {
  if (*m > kWork) {
    *ierr = 10;
    return;
  }
  *ierr = 0;
  DefaultTol(tol);
  const int ld = *lda, mm = *m, nn = *n;
  const std::int32_t ldw = kWork;
  double* w = g_lsov_w;
  double* t = g_lsov_t;
  for (int j = 1; j <= nn; ++j) {
    for (int i = 1; i <= mm; ++i) At(w, kWork, i, j) = At(a, ld, i, j);
  }
  std::int32_t f = 0;
  HHDECO(&ldw, m, n, w, g_vec1, g_piv1, g_vec2, &f);
  if (f != 0) {
    *ierr = 3;
    return;
  }
  *krank = NumericalRank(g_vec1, nn, *tol);
  if (*krank == 0) {
    *ierr = 1;
    for (int j = 0; j < nn; ++j) x[j] = 0.0;
    return;
  }
  if (*krank == nn) {
    HHSOLV(&ldw, m, n, w, g_vec1, g_piv1, b, x, g_vec3, &f);
    if (f != 0) *ierr = 4;
    return;
  }
  const int kr = *krank;
  for (int i = 1; i <= kr; ++i) {
    for (int j = 1; j <= nn; ++j) {
      At(t, kWork, i, j) = j < i ? 0.0 : (j == i ? g_vec1[i - 1] : At(w, kWork, i, j));
    }
  }
  HHDECT(&ldw, krank, n, t, g_vec2, g_piv2, g_vec3, &f);
  if (f != 0) {
    *ierr = 5;
    return;
  }
  if (SecondRankBad(g_vec2, kr, *tol)) *ierr = 8;
  HHQTB(&ldw, m, krank, w, g_vec1, b, g_vec3, &f);
  if (f != 0) {
    *ierr = 6;
    return;
  }
  double work[kWork + 1];
  HHMNSO(&ldw, krank, n, t, g_vec2, g_piv2, g_vec3, g_vec4, work, &f);
  if (f != 0) {
    *ierr = 7;
    return;
  }
  for (int j = 1; j <= nn; ++j) x[g_piv1[j - 1] - 1] = g_vec4[j - 1];
}

void HHLSUN(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n,
            std::int32_t* krank, const double* a, const double* b, double* x, double* tol,
            std::int32_t* ierr) {
  if (*n > kWork) {
    *ierr = 10;
    return;
  }
  *ierr = 0;
  DefaultTol(tol);
  const int ld = *lda, mm = *m, nn = *n;
  const std::int32_t ldw = kWork;
  double* w = g_lsun_w;
  double* t = g_lsun_t;
  for (int j = 1; j <= nn; ++j) {
    for (int i = 1; i <= mm; ++i) At(w, kWork, i, j) = At(a, ld, i, j);
  }
  std::int32_t f = 0;
  HHDECT(&ldw, m, n, w, g_vec1, g_piv1, g_vec2, &f);
  if (f != 0) {
    *ierr = 2;
    return;
  }
  *krank = NumericalRank(g_vec1, mm, *tol);
  if (*krank == 0) {
    *ierr = 1;
    for (int j = 0; j < nn; ++j) x[j] = 0.0;
    return;
  }
  if (*krank == mm) {
    HHMNSO(&ldw, m, n, w, g_vec1, g_piv1, b, x, g_vec3, &f);
    if (f != 0) *ierr = 3;
    return;
  }
  const int kr = *krank;
  for (int i = 1; i <= mm; ++i) {
    for (int j = 1; j <= kr; ++j) {
      double v = At(w, kWork, i, j);
      if (i <= kr) v = j < i ? At(w, kWork, i, j) : (j == i ? g_vec1[i - 1] : 0.0);
      At(t, kWork, i, j) = v;
    }
  }
  for (int i = 1; i <= mm; ++i) g_vec3[i - 1] = b[g_piv1[i - 1] - 1];
  HHDECO(&ldw, m, krank, t, g_vec2, g_piv2, g_vec4, &f);
  if (f != 0) {
    *ierr = 4;
    return;
  }
  if (SecondRankBad(g_vec2, kr, *tol)) *ierr = 8;
  // Z: KRANK values, then zeros up to N.
  double z[kWork + 1];
  double work[kWork + 1];
  HHSOLV(&ldw, m, krank, t, g_vec2, g_piv2, g_vec3, z, work, &f);
  if (f != 0) {
    *ierr = 5;
    return;
  }
  for (int j = kr + 1; j <= nn; ++j) z[j - 1] = 0.0;
  HHQVEC(&ldw, m, n, w, g_vec1, z, x, &f);
  if (f != 0) *ierr = 6;
}

void HHINV(const std::int32_t* lda, const std::int32_t* n, double* a, double* tol, double* ainv,
           std::int32_t* ierr) {
  *ierr = 0;
  if (*lda > kWork || *n > *lda) {
    *ierr = 4;
    return;
  }
  DefaultTol(tol);
  const int ld = *lda, nn = *n;
  std::int32_t f = 0;
  HHDECO(lda, n, n, a, g_vec1, g_piv1, g_vec2, &f);
  if (f != 0) {
    *ierr = 2;
    return;
  }
  if (nn < 1) return;
  if (std::fabs(g_vec1[nn - 1]) < std::fabs(g_vec1[0]) * *tol) {
    *ierr = 1;
    return;
  }
  double e[kWork + 1];
  const std::int32_t count = kWork + 1, one = 1;
  const double zero = 0.0;
  for (int j = 1; j <= nn; ++j) {
    dset(&count, &zero, e, &one);
    e[j - 1] = 1.0;
    HHSOLV(lda, n, n, a, g_vec1, g_piv1, e, &ainv[static_cast<long>(j - 1) * ld], g_vec3, &f);
    if (f != 0) {
      *ierr = 3;
      return;
    }
  }
}

}  // extern "C"
