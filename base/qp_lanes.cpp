// Matrix-vector sums of the QP solver, several rows at a time in lanes.
#include "base/qp_internal.h"

namespace {

// Doubles side by side, loaded at any address: every lane takes the same
// IEEE operations as the scalar code (a multiplication and an addition,
// never fused), so a result computed lane-wise is the same to the bit.
typedef double Lanes2u __attribute__((vector_size(16), aligned(8)));
typedef double Lanes4u __attribute__((vector_size(32), aligned(8)));

// R vectors of rows from row i on; false when fewer rows are left.
template <typename V, int R>
inline __attribute__((always_inline)) bool RowBlock(int& i, int rows, int cols, const double* m,
                                                    int ld, const double* x, double* out) {
  constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(double));
  if (i + R * kLanes > rows) return false;
  V s[R];
  _Pragma("GCC unroll 8") for (int r = 0; r < R; ++r) s[r] = V{};
  for (int k = 0; k < cols; ++k) {
    const V xk = x[k] - V{};  // x[k] in every lane, a −0 kept
    const double* mk = m + i + static_cast<long>(k) * ld;
    _Pragma("GCC unroll 8") for (int r = 0; r < R; ++r) {
      V a;
      __builtin_memcpy(&a, mk + r * kLanes, sizeof(V));
      s[r] += a * xk;
    }
  }
  _Pragma("GCC unroll 8") for (int r = 0; r < R; ++r) {
    __builtin_memcpy(out + i + r * kLanes, &s[r], sizeof(V));
  }
  i += R * kLanes;
  return true;
}

template <typename V>
inline __attribute__((always_inline)) void RowSums(int rows, int cols, const double* m, int ld,
                                                   const double* x, double* out) {
  int i = 0;
  while (RowBlock<V, 4>(i, rows, cols, m, ld, x, out)) {
  }
  while (RowBlock<V, 1>(i, rows, cols, m, ld, x, out)) {
  }
  // The last rows (fewer than a vector) side by side, so that their sums
  // do not wait on each other.
  if (rows - i == 3) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0;
    for (int k = 0; k < cols; ++k) {
      const double* mk = m + i + static_cast<long>(k) * ld;
      s0 += mk[0] * x[k];
      s1 += mk[1] * x[k];
      s2 += mk[2] * x[k];
    }
    out[i] = s0;
    out[i + 1] = s1;
    out[i + 2] = s2;
    return;
  }
  for (; i + 1 < rows; i += 2) {
    double s0 = 0.0, s1 = 0.0;
    for (int k = 0; k < cols; ++k) {
      const double* mk = m + i + static_cast<long>(k) * ld;
      s0 += mk[0] * x[k];
      s1 += mk[1] * x[k];
    }
    out[i] = s0;
    out[i + 1] = s1;
  }
  for (; i < rows; ++i) {
    double s = 0.0;
    for (int k = 0; k < cols; ++k) s += m[i + static_cast<long>(k) * ld] * x[k];
    out[i] = s;
  }
}

// Rows [i, i + F·lanes + T) in one pass: F vectors of rows and T single
// rows, every row's sum from 0 in the order of k, all of them side by side.
template <typename V, int F, int T>
inline __attribute__((always_inline)) void RowRest(int i, int cols, const double* m, int ld,
                                                   const double* x, double* out) {
  constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(double));
  V s[F > 0 ? F : 1];
  double t[T > 0 ? T : 1];
  _Pragma("GCC unroll 8") for (int r = 0; r < F; ++r) s[r] = V{};
  _Pragma("GCC unroll 8") for (int q = 0; q < T; ++q) t[q] = 0.0;
  for (int k = 0; k < cols; ++k) {
    const double xs = x[k];
    const V xk = xs - V{};  // x[k] in every lane, a −0 kept
    const double* mk = m + i + static_cast<long>(k) * ld;
    _Pragma("GCC unroll 8") for (int r = 0; r < F; ++r) {
      V a;
      __builtin_memcpy(&a, mk + r * kLanes, sizeof(V));
      s[r] += a * xk;
    }
    _Pragma("GCC unroll 8") for (int q = 0; q < T; ++q) t[q] += mk[F * kLanes + q] * xs;
  }
  _Pragma("GCC unroll 8") for (int r = 0; r < F; ++r) {
    __builtin_memcpy(out + i + r * kLanes, &s[r], sizeof(V));
  }
  _Pragma("GCC unroll 8") for (int q = 0; q < T; ++q) out[i + F * kLanes + q] = t[q];
}

// Four lanes: blocks of sixteen rows while twenty or more are left, then
// the last rows (fewer than twenty) in one pass, so that their sums do not
// wait on each other.
__attribute__((target("avx2"))) void RowSumsWide(int rows, int cols, const double* m, int ld,
                                                 const double* x, double* out) {
  int i = 0;
  while (rows - i >= 20 && RowBlock<Lanes4u, 4>(i, rows, cols, m, ld, x, out)) {
  }
  switch (rows - i) {
#define KV_REST(count) \
  case count:          \
    RowRest<Lanes4u, (count) / 4, (count) % 4>(i, cols, m, ld, x, out); \
    break;
    KV_REST(1) KV_REST(2) KV_REST(3) KV_REST(4) KV_REST(5) KV_REST(6) KV_REST(7)
    KV_REST(8) KV_REST(9) KV_REST(10) KV_REST(11) KV_REST(12) KV_REST(13) KV_REST(14)
    KV_REST(15) KV_REST(16) KV_REST(17) KV_REST(18) KV_REST(19)
#undef KV_REST
    default:
      break;
  }
}
void RowSumsNarrow(int rows, int cols, const double* m, int ld, const double* x, double* out) {
  RowSums<Lanes2u>(rows, cols, m, ld, x, out);
}
const bool g_wideLanes = __builtin_cpu_supports("avx2");

}  // namespace

void QpRowSums(int rows, int cols, const double* m, int ld, const double* x, double* out) {
  if (g_wideLanes) {
    RowSumsWide(rows, cols, m, ld, x, out);
  } else {
    RowSumsNarrow(rows, cols, m, ld, x, out);
  }
}
