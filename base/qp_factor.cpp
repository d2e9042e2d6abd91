// Factorisations of the QP solver and their updates: Q·Aₐ = R of the active
// normals (Householder from scratch, plane rotations on additions and
// deletions) and L·D·Lᵀ = Zᵀ·G·Z of the projected Hessian.
#include <cmath>

#include "base/cholesky.h"
#include "base/householder.h"
#include "base/iput.h"
#include "base/qp_internal.h"
#include "base/refroutines.h"
#include "base/wrunit.h"

namespace {

constexpr double kCondLimit = 1e19;  // √QPBIG

// Doubles side by side: every lane takes the same IEEE operations as the
// scalar code (a multiplication and an addition, never fused), so a result
// computed lane-wise is the same to the bit.
typedef double Lanes2 __attribute__((vector_size(16)));
typedef double Lanes4 __attribute__((vector_size(32)));
typedef double Lanes8 __attribute__((vector_size(64)));

// The lanes of vectors a and b picked by constant indices, b's lanes
// numbered after a's.  A macro, not a function: a function taking the
// four-lane vectors by value would pass them as the processor without AVX
// does.  Each compiler spells the builtin its own way.
#if defined(__clang__)
#define KV_SHUFFLE(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#else
typedef long long Select2 __attribute__((vector_size(16)));
typedef long long Select4 __attribute__((vector_size(32)));
template <unsigned long Bytes>
struct SelectFor;
template <>
struct SelectFor<16> {
  typedef Select2 type;
};
template <>
struct SelectFor<32> {
  typedef Select4 type;
};
#define KV_SHUFFLE(a, b, ...) \
  __builtin_shuffle(a, b, typename SelectFor<sizeof(a)>::type{__VA_ARGS__})
#endif

// Columns j0 .. j0 + R·lanes − 1 (from 0) of Q = H_NACT ··· H_1 at once.
// The columns are kept interleaved row by row, so the sums of a reflection
// run as R vectors of lanes; each column's sum keeps the order of the
// one-column loop.
// Only the first `count` columns are stored (the lanes beyond them hold
// zero columns, which no live lane reads).
template <typename V, int R>
inline __attribute__((always_inline)) void ReflectColumns(int nn, int na, int ld, const double* t,
                                                          const double* alpha, int j0, double* q,
                                                          int count = R * static_cast<int>(
                                                                              sizeof(V) /
                                                                              sizeof(double))) {
  constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(double));
  V w[kQpLdm][R];
  // The unit columns: zeros, then the ones.
  for (int i = 0; i < nn; ++i) {
    _Pragma("GCC unroll 8") for (int r = 0; r < R; ++r) w[i][r] = V{};
  }
  for (int c = 0; c < R * kLanes && j0 + c < nn; ++c) w[j0 + c][c / kLanes][c % kLanes] = 1.0;
  for (int k = 1; k <= na; ++k) {
    const double* tk = t + static_cast<long>(k - 1) * ld;
    V g[R];
    _Pragma("GCC unroll 8") for (int r = 0; r < R; ++r) g[r] = V{};
    for (int i = k - 1; i < nn; ++i) {
      const V ti = tk[i] - V{};  // tk[i] in every lane, a −0 kept
      _Pragma("GCC unroll 8") for (int r = 0; r < R; ++r) g[r] += ti * w[i][r];
    }
    const V d = alpha[k - 1] * tk[k - 1] - V{};
    _Pragma("GCC unroll 8") for (int r = 0; r < R; ++r) g[r] /= d;
    for (int i = k - 1; i < nn; ++i) {
      const V ti = tk[i] - V{};  // tk[i] in every lane, a −0 kept
      _Pragma("GCC unroll 8") for (int r = 0; r < R; ++r) w[i][r] += g[r] * ti;
    }
  }
  int i0 = 0;
  if constexpr (kLanes == 8) {
    // Four rows of four columns at a time (each half of a vector's lanes),
    // transposed in registers.
    for (; i0 + 4 <= nn; i0 += 4) {
      _Pragma("GCC unroll 8") for (int h = 0; h < 2 * R; ++h) {
        Lanes4 a, b, c, d;
        __builtin_memcpy(&a, reinterpret_cast<const double*>(w[i0]) + 4 * h, sizeof(Lanes4));
        __builtin_memcpy(&b, reinterpret_cast<const double*>(w[i0 + 1]) + 4 * h, sizeof(Lanes4));
        __builtin_memcpy(&c, reinterpret_cast<const double*>(w[i0 + 2]) + 4 * h, sizeof(Lanes4));
        __builtin_memcpy(&d, reinterpret_cast<const double*>(w[i0 + 3]) + 4 * h, sizeof(Lanes4));
        const Lanes4 t0 = KV_SHUFFLE(a, b, 0, 4, 1, 5);
        const Lanes4 t1 = KV_SHUFFLE(a, b, 2, 6, 3, 7);
        const Lanes4 t2 = KV_SHUFFLE(c, d, 0, 4, 1, 5);
        const Lanes4 t3 = KV_SHUFFLE(c, d, 2, 6, 3, 7);
        const Lanes4 out[4] = {KV_SHUFFLE(t0, t2, 0, 1, 4, 5), KV_SHUFFLE(t0, t2, 2, 3, 6, 7),
                               KV_SHUFFLE(t1, t3, 0, 1, 4, 5), KV_SHUFFLE(t1, t3, 2, 3, 6, 7)};
        for (int l = 0; l < 4 && 4 * h + l < count; ++l) {
          double* column = q + static_cast<long>(j0 + 4 * h + l) * ld + i0;
          __builtin_memcpy(column, &out[l], sizeof(Lanes4));
        }
      }
    }
  }
  if constexpr (kLanes == 4) {
    // Four rows of four columns at a time, transposed in registers.
    for (; i0 + 4 <= nn; i0 += 4) {
      _Pragma("GCC unroll 8") for (int r = 0; r < R; ++r) {
        const V a = w[i0][r], b = w[i0 + 1][r], c = w[i0 + 2][r], d = w[i0 + 3][r];
        const V t0 = KV_SHUFFLE(a, b, 0, 4, 1, 5);
        const V t1 = KV_SHUFFLE(a, b, 2, 6, 3, 7);
        const V t2 = KV_SHUFFLE(c, d, 0, 4, 1, 5);
        const V t3 = KV_SHUFFLE(c, d, 2, 6, 3, 7);
        const V out[4] = {KV_SHUFFLE(t0, t2, 0, 1, 4, 5), KV_SHUFFLE(t0, t2, 2, 3, 6, 7),
                          KV_SHUFFLE(t1, t3, 0, 1, 4, 5), KV_SHUFFLE(t1, t3, 2, 3, 6, 7)};
        for (int l = 0; l < 4 && r * kLanes + l < count; ++l) {
          double* column = q + static_cast<long>(j0 + r * kLanes + l) * ld + i0;
          __builtin_memcpy(column, &out[l], sizeof(V));
        }
      }
    }
  }
  for (int c = 0; c < count; ++c) {
    double* column = q + static_cast<long>(j0 + c) * ld;
    for (int i = i0; i < nn; ++i) column[i] = w[i][c / kLanes][c % kLanes];
  }
}

// Sixteen columns: four lanes where the processor has them, else two.
__attribute__((target("avx2"))) void ReflectSixteenWide(int nn, int na, int ld, const double* t,
                                                        const double* alpha, int j0, double* q) {
  ReflectColumns<Lanes4, 4>(nn, na, ld, t, alpha, j0, q);
}
// Up to 24 columns (`count`) in one pass with four lanes.
__attribute__((target("avx2"))) void ReflectUpTo24Wide(int nn, int na, int ld, const double* t,
                                                       const double* alpha, int j0, int count,
                                                       double* q) {
  switch ((count + 3) / 4) {
    case 6:
      ReflectColumns<Lanes4, 6>(nn, na, ld, t, alpha, j0, q, count);
      break;
    case 5:
      ReflectColumns<Lanes4, 5>(nn, na, ld, t, alpha, j0, q, count);
      break;
    case 4:
      ReflectColumns<Lanes4, 4>(nn, na, ld, t, alpha, j0, q, count);
      break;
    case 3:
      ReflectColumns<Lanes4, 3>(nn, na, ld, t, alpha, j0, q, count);
      break;
    case 2:
      ReflectColumns<Lanes4, 2>(nn, na, ld, t, alpha, j0, q, count);
      break;
    default:
      ReflectColumns<Lanes4, 1>(nn, na, ld, t, alpha, j0, q, count);
      break;
  }
}
// Eight lanes.  GCC forms fused multiply-adds in a function whose target
// has them, also where the translation unit says otherwise; clang keeps to
// the build's -ffp-contract=off (and knows no optimize attribute).
#if defined(__clang__)
#define KORVEL_EIGHT_LANES __attribute__((target("avx512f")))
#else
#define KORVEL_EIGHT_LANES __attribute__((target("avx512f"), optimize("fp-contract=off")))
#endif
// Up to 24 columns (`count`) in one pass with eight lanes.  (The target
// offers fused multiply-adds: none may be formed.)
KORVEL_EIGHT_LANES void ReflectUpTo24Widest(int nn, int na, int ld,
                                                            const double* t, const double* alpha,
                                                            int j0, int count, double* q) {
  switch ((count + 7) / 8) {
    case 3:
      ReflectColumns<Lanes8, 3>(nn, na, ld, t, alpha, j0, q, count);
      break;
    case 2:
      ReflectColumns<Lanes8, 2>(nn, na, ld, t, alpha, j0, q, count);
      break;
    default:
      ReflectColumns<Lanes8, 1>(nn, na, ld, t, alpha, j0, q, count);
      break;
  }
}
// The last 4, 8 or 12 columns with four lanes.
__attribute__((target("avx2"))) void ReflectRestWide(int nn, int na, int ld, const double* t,
                                                     const double* alpha, int j0, int count,
                                                     double* q) {
  if (count == 12) {
    ReflectColumns<Lanes4, 3>(nn, na, ld, t, alpha, j0, q);
  } else if (count == 8) {
    ReflectColumns<Lanes4, 2>(nn, na, ld, t, alpha, j0, q);
  } else {
    ReflectColumns<Lanes4, 1>(nn, na, ld, t, alpha, j0, q);
  }
}
void ReflectSixteenNarrow(int nn, int na, int ld, const double* t, const double* alpha, int j0,
                          double* q) {
  ReflectColumns<Lanes2, 8>(nn, na, ld, t, alpha, j0, q);
}
void ReflectEight(int nn, int na, int ld, const double* t, const double* alpha, int j0, double* q) {
  ReflectColumns<Lanes2, 4>(nn, na, ld, t, alpha, j0, q);
}
const bool g_wideLanes = __builtin_cpu_supports("avx2");
const bool g_widestLanes = __builtin_cpu_supports("avx512f");

// Doubles side by side, loaded and stored at any address.
typedef double Lanes2u __attribute__((vector_size(16), aligned(8)));
typedef double Lanes4u __attribute__((vector_size(32), aligned(8)));

// The plane rotation of two columns x and y, entries [i, m) (from 0):
// x(r) = c·x(r) + s·y(r), y(r) = c·y(r) − s·x(r) with the old values, each
// entry in its own lane.  Returns the first entry not done.
template <typename V>
inline __attribute__((always_inline)) int RotateLanes(int i, int m, double* x, double* y, double c,
                                                      double s) {
  constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(double));
  const V cv = c - V{}, sv = s - V{};  // in every lane, a −0 kept
  for (; i + kLanes <= m; i += kLanes) {
    V a, b;
    __builtin_memcpy(&a, x + i, sizeof(V));
    __builtin_memcpy(&b, y + i, sizeof(V));
    const V nx = cv * a + sv * b;
    const V ny = cv * b - sv * a;
    __builtin_memcpy(x + i, &nx, sizeof(V));
    __builtin_memcpy(y + i, &ny, sizeof(V));
  }
  return i;
}
__attribute__((target("avx2"))) int RotateWide(int i, int m, double* x, double* y, double c,
                                               double s) {
  return RotateLanes<Lanes4u>(i, m, x, y, c, s);
}
// The same rotation of all m entries, the same to the bit as one entry at
// a time.
void RotateColumns(int m, double* x, double* y, double c, double s) {
  int i = g_wideLanes ? RotateWide(0, m, x, y, c, s) : 0;
  i = RotateLanes<Lanes2u>(i, m, x, y, c, s);
  for (; i < m; ++i) {
    const double a = x[i], b = y[i];
    x[i] = c * a + s * b;
    y[i] = c * b - s * a;
  }
}

// The plane rotation of two adjacent rows over `columns` columns (p the
// first row's entry in column 1, ld the leading dimension): a = p[0],
// b = p[1] become c·a + s·b and c·b − s·a, the pair in two lanes
// (c·b + (−s)·a is c·b − s·a to the bit).
void RotateRowPair(int columns, double* p, int ld, double c, double s) {
  const Lanes2u cv = c - Lanes2u{}, sv = {s, -s};
  for (int j = 0; j < columns; ++j, p += ld) {
    Lanes2u ab;
    __builtin_memcpy(&ab, p, sizeof(ab));
    const Lanes2u ba = KV_SHUFFLE(ab, ab, 1, 0);
    const Lanes2u r = cv * ab + sv * ba;
    __builtin_memcpy(p, &r, sizeof(r));
  }
}

// The projections of four vectors at once: out(4·r + l) = Σₖ m(r, k)·p(4·k + l)
// for rows r = r0 .. r0 + R − 1 (from 0) and k = 0 .. cols − 1 (m by columns
// with leading dimension ld, the four vectors interleaved in p): each sum
// from 0 in the order of k, as QpRowSums takes it for one vector.
template <int R>
inline __attribute__((always_inline)) void ProjectRows(int r0, int cols, const double* m, int ld,
                                                       const double* p, double* out) {
  Lanes4u s[R];
  _Pragma("GCC unroll 8") for (int r = 0; r < R; ++r) s[r] = Lanes4u{};
  for (int k = 0; k < cols; ++k) {
    Lanes4u pk;
    __builtin_memcpy(&pk, p + 4 * k, sizeof(pk));
    const double* mk = m + r0 + static_cast<long>(k) * ld;
    _Pragma("GCC unroll 8") for (int r = 0; r < R; ++r) s[r] += (mk[r] - Lanes4u{}) * pk;
  }
  _Pragma("GCC unroll 8") for (int r = 0; r < R; ++r) {
    __builtin_memcpy(out + 4 * (r0 + r), &s[r], sizeof(s[r]));
  }
}
__attribute__((target("avx2"))) void ProjectFourWide(int rows, int cols, const double* m, int ld,
                                                     const double* p, double* out) {
  int r = 0;
  for (; r + 4 <= rows; r += 4) ProjectRows<4>(r, cols, m, ld, p, out);
  switch (rows - r) {
    case 3:
      ProjectRows<3>(r, cols, m, ld, p, out);
      break;
    case 2:
      ProjectRows<2>(r, cols, m, ld, p, out);
      break;
    case 1:
      ProjectRows<1>(r, cols, m, ld, p, out);
      break;
    default:
      break;
  }
}

// The four-vector form of one Hessian routine (QpSetHessianBlock), set per
// thread as the solver's other state.
thread_local QpHessFn g_blockOf = nullptr;
thread_local QpHessFn4 g_block = nullptr;

}  // namespace

extern "C" {

void QpSetHessianBlock(QpHessFn hessfn, QpHessFn4 hess4) {
  g_blockOf = hess4 != nullptr ? hessfn : nullptr;
  g_block = hess4;
}

double QPCOND(const i32* lda, const i32* n, const double* a, double* xmin, double* xmax,
              const i32* mode) {
  const int ld = *lda, nn = *n;
  if (nn < 1) {
    *xmin = *xmax = 1.0;
    return 1.0;
  }
  if (*mode == 1 && nn > 1) {
    const double d = QpAt(a, ld, nn, nn);
    if (std::fabs(*xmax) < std::fabs(d)) {
      *xmax = d;
    } else if (std::fabs(*xmin) > std::fabs(d)) {
      *xmin = d;
    }
  } else {
    *xmax = *xmin = QpAt(a, ld, 1, 1);
    for (int i = 2; i <= nn; ++i) {
      const double d = QpAt(a, ld, i, i);
      if (std::fabs(*xmax) < std::fabs(d)) {
        *xmax = d;
      } else if (std::fabs(*xmin) > std::fabs(d)) {
        *xmin = d;
      }
    }
  }
  const double big = QpShared().qpbig;
  if (std::fabs(big * *xmin) <= std::fabs(*xmax)) return big;
  return *xmax / *xmin;
}

void QPCALQ(const i32* msglvl, const i32* n, const i32* m, i32* nact, i32* nfre, const i32* lda,
            double* q, double* t, double* alpha, i32* kact, i32* kfre, i32* istate, i32* ipiv,
            double* sum, i32* iw, i32* ifail) {
  QpShare& sh = QpShared();
  const int level = *msglvl, nn = *n, ld = *lda;
  *ifail = 0;
  if (level >= 50) wrunit::Text("START OF QPCALQ : GENERATES HOUSEHOLDER PRODUCT QA=R");
  const i32 cap = *n + *m;
  if (*nact >= 1) {
    i32 ierr = 0;
    HHDECO(lda, n, nact, t, alpha, ipiv, sum, &ierr);
    if (ierr != 0) {
      if (level > 0) wrunit::Int("ERROR :- IN HOUSEHOLDER ROUTINE, FLAG =", ierr, 5);
      *ifail = 1;
      if (level >= 50) wrunit::Text("END OF QPCALQ :");
      return;
    }
    // Active list in pivot order.
    for (int k = 1; k <= *nact; ++k) iw[k - 1] = kact[ipiv[k - 1] - 1];
    for (int k = 1; k <= *nact; ++k) kact[k - 1] = iw[k - 1];
    // Drop the dependent constraints from the end.
    for (i32 k = *nact; k >= 1; --k) {
      if (std::fabs(alpha[k - 1]) > sh.toleps) break;
      const i32 j = kact[k - 1];
      if (level >= 21) wrunit::Int("LINEARLY DEPENDENT CONSTRAINT DELETED FROM BASIS =", j, 5);
      istate[j - 1] = 0;
      i32 err = 0;
      IGET(&cap, nact, kact, &k, &err);
      IPUT(&cap, nfre, kfre, &j, &err);
    }
  }
  const int na = *nact;
  // Q = H_NACT ··· H_1, column by column.  Four columns go through the
  // reflections side by side: each column's sums keep their order (so Q is
  // the same to the last bit), but the four independent sums hide the
  // latency of the additions.
  int j = 1;
  // With four lanes: passes of up to 24 columns, the last one as wide as
  // the columns left (its spare lanes carry zero columns, not stored).
  for (; g_wideLanes && j <= nn; j += 24) {
    const int count = nn - j + 1 < 24 ? nn - j + 1 : 24;
    if (g_widestLanes) {
      ReflectUpTo24Widest(nn, na, ld, t, alpha, j - 1, count, q);
    } else {
      ReflectUpTo24Wide(nn, na, ld, t, alpha, j - 1, count, q);
    }
  }
  for (; j + 15 <= nn; j += 16) {
    if (g_wideLanes) {
      ReflectSixteenWide(nn, na, ld, t, alpha, j - 1, q);
    } else {
      ReflectSixteenNarrow(nn, na, ld, t, alpha, j - 1, q);
    }
  }
  if (g_wideLanes && j + 3 <= nn) {
    const int count = (nn - j + 1) / 4 * 4;
    ReflectRestWide(nn, na, ld, t, alpha, j - 1, count, q);
    j += count;
  }
  for (; j + 7 <= nn; j += 8) ReflectEight(nn, na, ld, t, alpha, j - 1, q);
  for (; j + 3 <= nn; j += 4) {
    double* q0 = q + static_cast<long>(j - 1) * ld;
    double* q1 = q0 + ld;
    double* q2 = q1 + ld;
    double* q3 = q2 + ld;
    for (int i = 0; i < nn; ++i) q0[i] = q1[i] = q2[i] = q3[i] = 0.0;
    q0[j - 1] = q1[j] = q2[j + 1] = q3[j + 2] = 1.0;
    for (int k = 1; k <= na; ++k) {
      const double* tk = t + static_cast<long>(k - 1) * ld;
      double g0 = 0.0, g1 = 0.0, g2 = 0.0, g3 = 0.0;
      for (int i = k - 1; i < nn; ++i) {
        g0 += tk[i] * q0[i];
        g1 += tk[i] * q1[i];
        g2 += tk[i] * q2[i];
        g3 += tk[i] * q3[i];
      }
      const double d = alpha[k - 1] * tk[k - 1];
      g0 /= d;
      g1 /= d;
      g2 /= d;
      g3 /= d;
      for (int i = k - 1; i < nn; ++i) {
        q0[i] += g0 * tk[i];
        q1[i] += g1 * tk[i];
        q2[i] += g2 * tk[i];
        q3[i] += g3 * tk[i];
      }
    }
  }
  for (; j <= nn; ++j) {
    for (int i = 1; i <= nn; ++i) QpAt(q, ld, i, j) = (i == j) ? 1.0 : 0.0;
    for (int k = 1; k <= na; ++k) {
      double g = 0.0;
      for (int i = k; i <= nn; ++i) g += QpAt(t, ld, i, k) * QpAt(q, ld, i, j);
      g /= alpha[k - 1] * QpAt(t, ld, k, k);
      for (int i = k; i <= nn; ++i) QpAt(q, ld, i, j) += g * QpAt(t, ld, i, k);
    }
  }
  for (int j = 1; j <= na; ++j) {
    QpAt(t, ld, j, j) = alpha[j - 1];
    for (int i = j + 1; i <= nn; ++i) QpAt(t, ld, i, j) = 0.0;
  }
  if (na == 0) {
    sh.tdmin = sh.tdmax = sh.condq = 1.0;
  } else {
    sh.tdmin = alpha[na - 1];
    sh.tdmax = alpha[0];
    sh.condq =
        std::fabs(sh.tdmax) > std::fabs(sh.tdmin * sh.qpbig) ? sh.qpbig : sh.tdmax / sh.tdmin;
    if (sh.condq >= kCondLimit) {
      if (level > 0) wrunit::Text("WARNING : CONDITION OF STARTING QR IS BAD ");
      *ifail = -1;
    }
  }
  if (level >= 50) wrunit::Text("END OF QPCALQ :");
}

void QPCALL(const i32* msglvl, const i32* n, const i32* nact, const i32* lda, const double* q,
            double* ld, double* z, double* x, double* y, void* p7, void* p8, void* p9,
            QpHessFn hessfn, i32* ifail) {
  QpShare& sh = QpShared();
  const int level = *msglvl, nn = *n, ldd = *lda;
  const i32 nz = nn - *nact;
  *ifail = 0;
  if (level >= 50) wrunit::Text("START OF QPCALL : GENARATE GA MATRIX AND FACTORISE IT");
  if (nz > 0) {
    // Column i of Z is row N+1−i of Q, read from Q where a product needs
    // it (z is not needed): columns 1 .. nz4 four at a time where the
    // routine has a four-vector form, the others one at a time.
    (void)z;
    const QpHessFn4 four = hessfn == g_blockOf ? g_block : nullptr;
    const int nz4 = four != nullptr ? nz / 4 * 4 : 0;
    const i32 k0 = 0;
    // The factorisation reads the lower triangle only; the whole matrix is
    // formed when a trace prints it.
    i32 traced = 0, status = 0;
    INQMSL(&traced, &status);
    const bool whole = level >= 40 || (status == 0 && traced >= 100);
    // Column i's Hessian product into y, four at a time where the routine
    // has a four-vector form.
    double across[4 * kQpLdm], products[4 * kQpLdm], projFour[4 * kQpLdm];
    for (int i = 1; i <= nz; ++i) {
      const int lane = (i - 1) % 4;
      if (i <= nz4) {
        if (lane == 0) {
          // Columns i .. i+3 of Z are rows N+1−i down to N−2−i of Q: in
          // each column of Q four adjacent entries, the last row first.
          for (int j = 1; j <= nn; ++j) {
            const double* qj = q + static_cast<long>(j - 1) * ldd + (nn - i - 3);
            double* aj = across + 4 * (j - 1);
            aj[0] = qj[3];
            aj[1] = qj[2];
            aj[2] = qj[1];
            aj[3] = qj[0];
          }
          four(n, p7, p8, p9, across, products);
          sh.nhess += 4;
          if (g_wideLanes) {
            // The four columns' projections in one pass over Q's rows
            // NACT+1 .. N+1−first (the rows above a column's own first
            // are formed and not stored).
            const int first = whole ? 1 : i;
            ProjectFourWide(nz - first + 1, nn, q + (nn - nz), ldd, products, projFour);
            for (int l = 0; l < 4; ++l) {
              for (int k = whole ? 1 : i + l; k <= nz; ++k)
                QpAt(ld, ldd, k, i + l) = projFour[4 * (nz - k) + l];
            }
          }
        }
        for (int j = 0; j < nn; ++j) y[j] = products[4 * j + lane];
        if (g_wideLanes) continue;
      } else {
        for (int j = 1; j <= nn; ++j) x[j - 1] = QpAt(q, ldd, nn + 1 - i, j);
        hessfn(n, p7, p8, &k0, p9, x, y);
        ++sh.nhess;
      }
      // The projections zₖᵀ·y, k = first..NZ: zₖ is row N+1−k of Q, so
      // they are the row sums of Q's rows NACT+1 .. N+1−first, each summed
      // in its own order (z·y, the same products as y·z).
      const int first = whole ? 1 : i;
      double proj[kQpLdm];
      QpRowSums(nz - first + 1, nn, q + (nn - nz), ldd, y, proj);
      for (int k = first; k <= nz; ++k) QpAt(ld, ldd, k, i) = proj[nz - k];
    }
    if (level >= 40) wrunit::DblMat("MATRIX Z**T G Z", ldd, nz, nz, ld, 9, 3);
    i32 flag = 0;
    CHZ01(lda, &nz, ld, &flag);
    if (flag == 1) {
      *ifail = 1;
    } else {
      const i32 mode = 2;
      QPCOND(lda, &nz, ld, &sh.ddmin, &sh.ddmax, &mode);
      sh.condzhz =
          std::fabs(sh.ddmin * sh.qpbig) < std::fabs(sh.ddmax) ? sh.qpbig : sh.ddmax / sh.ddmin;
      if (sh.condzhz >= kCondLimit && level > 0)
        wrunit::Text("WARNING : CONDITION OF PROJ. HESSIAN IS BAD ");
    }
  }
  if (level >= 50) wrunit::Text("END OF QPCALL :");
}

void QPAQR(const i32* msglvl, const i32* n, const i32* nact, const i32* lda, double* q, double* t,
           const double* anew, double* w, double* rot, i32* ifail) {
  QpShare& sh = QpShared();
  const int level = *msglvl, nn = *n, na = *nact, ld = *lda;
  *ifail = 0;
  if (level >= 50) wrunit::Text("START OF QPAQR : UPDATE Q & R AFTER ADDING CONSTRAINT");
  QpRowSums(nn, nn, q, ld, anew, w);
  double wmax = 0.0;
  for (int i = na; i <= nn; ++i) wmax = std::fmax(wmax, std::fabs(w[i - 1]));
  if (wmax < sh.toleps) {
    *ifail = 1;
    if (level > 0) wrunit::Text("NOT ADDING CONSTRAINT");
    if (level >= 50) wrunit::Text("END OF QPAQR :");
    return;
  }
  for (int i = nn - 1; i >= na; --i) {
    const int p = i - na + 1;
    const double x = w[i - 1], y = w[i];
    const double r = std::sqrt(x * x + y * y);
    if (r >= sh.toleps) {
      double s = y / r, c;
      if (std::fabs(s) >= sh.toleps) {
        c = x / r;
      } else {
        c = x >= 0.0 ? 1.0 : -1.0;
        s = 0.0;
      }
      w[i - 1] = r;
      rot[2 * p - 2] = c;
      rot[2 * p - 1] = s;
      RotateRowPair(nn, q + (i - 1), ld, c, s);
    } else {
      rot[2 * p - 2] = 1.0;
      rot[2 * p - 1] = 0.0;
      w[i - 1] = 0.0;
    }
  }
  for (int k = 1; k <= na; ++k) QpAt(t, ld, k, na) = w[k - 1];
  const i32 mode = 1;
  sh.condq = QPCOND(lda, nact, t, &sh.tdmin, &sh.tdmax, &mode);
  if (sh.condq > kCondLimit) {
    if (level > 0) wrunit::Text("WARNING : CONDITION OF QR FACTORS IS BAD AFTER ADDITION");
    *ifail = -1;
  }
  if (level >= 50) wrunit::Text("END OF QPAQR :");
}

void QPALD(const i32* msglvl, const i32* n, const i32* nact, const i32* lda, double* ld,
           const double* q, double* rot, void* p7, void* p8, void* p9, QpHessFn hessfn, double* h,
           double* y, i32* ifail) {
  QpShare& sh = QpShared();
  const int level = *msglvl, nn = *n, na = *nact, ldd = *lda;
  const int m = nn - na + 1;
  const i32 nz = m - 1;
  *ifail = 0;
  if (level >= 50) wrunit::Text("START OF QPALD : UPDATE L & D AFTER ADDITION");
  // H = D^½·Lᵀ of the old factors, columns in reverse order.
  for (int j = 1; j <= m; ++j) {
    const double root = std::sqrt(std::fabs(QpAt(ld, ldd, j, j)));
    for (int i = 1; i < j; ++i) QpAt(h, ldd, j, m + 1 - i) = 0.0;
    QpAt(h, ldd, j, m + 1 - j) = root;
    for (int i = j + 1; i <= m; ++i) QpAt(h, ldd, j, m + 1 - i) = QpAt(ld, ldd, i, j) * root;
  }
  // The rotations of the addition, in the order they were made.
  for (int k = nz; k >= 1; --k) {
    double* hk = h + static_cast<long>(k - 1) * ldd;
    RotateColumns(m, hk, hk + ldd, rot[2 * k - 2], rot[2 * k - 1]);
  }
  if (level >= 80) {
    wrunit::DblMat("HESSENBERG MATRIX H (WITH COLUMNS IN REVERSE ORDER) ::", ldd, m, m, h, 9, 3);
  }
  // Eliminate row 1 against the other rows.
  for (int c = m; c >= 2; --c) {
    const int r = m + 2 - c;
    const double a = QpAt(h, ldd, r, c), b = QpAt(h, ldd, 1, c);
    const double rho = std::sqrt(a * a + b * b);
    if (rho == 0.0) continue;  // nothing to eliminate
    const double c1 = a / rho, s1 = b / rho;
    for (int qq = 2; qq <= c - 1; ++qq) {
      const double hr = QpAt(h, ldd, r, qq), h1 = QpAt(h, ldd, 1, qq);
      QpAt(h, ldd, r, qq) = c1 * hr + s1 * h1;
      QpAt(h, ldd, 1, qq) = c1 * h1 - s1 * hr;
    }
    QpAt(h, ldd, r, c) = rho;
    QpAt(h, ldd, 1, c) = 0.0;
  }
  if (level >= 60) {
    wrunit::DblMat("REDUCED H (N IS SUB-MATRIX) (COLUMNS IN REVERSE ORDER) ::", ldd, m, m, h, 9, 3);
  }
  for (int j = 1; j <= nz; ++j) {
    const double p = QpAt(h, ldd, j + 1, m + 1 - j);
    QpAt(ld, ldd, j, j) = p * p;
    for (int i = j + 1; i <= nz; ++i) QpAt(ld, ldd, i, j) = QpAt(h, ldd, j + 1, m + 1 - i) / p;
  }
  if (nn == na) sh.hflag2 = false;
  if (sh.hflag2) {
    QPDLD(msglvl, n, nact, lda, q, ld, p7, p8, p9, hessfn, y, rot, ifail);
    if (*ifail == 1) {
      if (level >= 50) wrunit::Text("END OF QPALD :");
      return;
    }
  }
  const i32 mode = 2;
  sh.condzhz = QPCOND(lda, &nz, ld, &sh.ddmin, &sh.ddmax, &mode);
  if (sh.condzhz > kCondLimit) {
    if (level > 0) wrunit::Text("WARNING : CONDITION OF PROJ. HESSIAN IS BAD AFTER ADDITION");
    *ifail = -1;
  }
  if (nn == na || QpAt(ld, ldd, nz, nz) > epsmch()) sh.hindef = false;
  if (level >= 50) wrunit::Text("END OF QPALD :");
}

void QPDQR(const i32* msglvl, const i32* n, const i32* nact, const i32* lda, double* q, double* t,
           const i32* kdel, i32* ifail) {
  QpShare& sh = QpShared();
  const int level = *msglvl, nn = *n, na = *nact, ld = *lda;
  *ifail = 0;
  if (level >= 50) wrunit::Text("START OF QPDQR : UPDATE Q AND R ARTER DELETION");
  for (int j = *kdel; j <= na; ++j)
    for (int i = 1; i <= j + 1; ++i) QpAt(t, ld, i, j) = QpAt(t, ld, i, j + 1);
  for (int j = *kdel; j <= na; ++j) {
    const double x = QpAt(t, ld, j, j), y = QpAt(t, ld, j + 1, j);
    const double r = std::sqrt(x * x + y * y);
    if (r == 0.0) continue;  // nothing to reduce in this column
    const double c = x / r, s = y / r;
    QpAt(t, ld, j, j) = r;
    QpAt(t, ld, j + 1, j) = 0.0;
    for (int k = j + 1; k <= na; ++k) {
      const double a = QpAt(t, ld, j, k), b = QpAt(t, ld, j + 1, k);
      QpAt(t, ld, j, k) = c * a + s * b;
      QpAt(t, ld, j + 1, k) = s * a - c * b;
    }
    for (int k = 1; k <= nn; ++k) {
      const double a = QpAt(q, ld, j, k), b = QpAt(q, ld, j + 1, k);
      QpAt(q, ld, j, k) = c * a + s * b;
      QpAt(q, ld, j + 1, k) = s * a - c * b;
    }
  }
  const i32 mode = 2;
  sh.condq = QPCOND(lda, nact, t, &sh.tdmin, &sh.tdmax, &mode);
  if (sh.condq >= kCondLimit) {
    if (level > 0) wrunit::Text("WARNING : CONDITION OF QR FACTORS IS BAD AFTER DELETION");
    *ifail = -1;
  }
  if (level >= 50) wrunit::Text("END OF QPDQR :");
}

void QPDLD(const i32* msglvl, const i32* n, const i32* nact, const i32* lda, const double* q,
           double* ld, void* p7, void* p8, void* p9, QpHessFn hessfn, double* y, double* w,
           i32* ifail) {
  QpShare& sh = QpShared();
  const int level = *msglvl, nn = *n, na = *nact, ldd = *lda;
  const i32 nz = nn - na;
  *ifail = 0;
  if (level >= 50) wrunit::Text("START OF QPDLD : UPDATE L & D AFTER DELETION ");
  for (int i = 1; i <= nn; ++i) w[i - 1] = QpAt(q, ldd, na + 1, i);
  const i32 k0 = 0;
  hessfn(n, p7, p8, &k0, p9, w, y);
  ++sh.nhess;
  double s = 0.0;
  for (int i = 0; i < nn; ++i) s += w[i] * y[i];
  // Zᵀ·y: rows NACT+1..N of Q, the last first.
  double zty[kQpLdm];
  QpRowSums(nz, nn, q + na, ldd, y, zty);
  for (int j = na + 1; j <= nn; ++j) w[nn - j] = zty[j - na - 1];
  auto lij = [&](int i, int j) -> double& { return QpAt(ld, ldd, i, j); };
  for (int k = 1; k <= nz - 1; ++k) {
    const double dk = lij(k, k);
    if (std::fabs(dk) < epsmch()) {
      *ifail = 1;
      if (level >= 50) wrunit::Text("END OF QPDLD : ");
      return;
    }
    double v = w[k - 1];
    for (int qq = 1; qq < k; ++qq) v -= lij(k, qq) * lij(qq, qq) * lij(nz, qq);
    lij(nz, k) = v / dk;
  }
  double d = s;
  for (int qq = 1; qq < nz; ++qq) d -= lij(nz, qq) * lij(nz, qq) * lij(qq, qq);
  lij(nz, nz) = d;
  sh.hindef = d < epsmch();
  if (d < sh.toleps) sh.hflag2 = true;
  const i32 mode = 2;
  sh.condzhz = QPCOND(lda, &nz, ld, &sh.ddmin, &sh.ddmax, &mode);
  if (sh.condzhz >= kCondLimit) {
    if (level > 0) wrunit::Text("WARNING : CONDITION OF PROJ. HESSIAN BAD AFTER DELETION");
    *ifail = -1;
  }
  if (level >= 50) wrunit::Text("END OF QPDLD : ");
}

}  // extern "C"
