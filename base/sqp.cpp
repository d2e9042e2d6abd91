// Sequential quadratic programming: iteration, evaluations, quasi-Newton
// update, merit functions and line search, convergence test and report.
#include "base/sqp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <immintrin.h>

#include "base/brent_detail.h"
#include "base/cholesky.h"
#include "base/qp.h"
#include "base/refroutines.h"
#include "base/wrunit.h"

namespace {

using I32 = std::int32_t;

// The solver's state lives per thread: solvers on different threads are
// independent, and one thread's runs continue from its own last run.
thread_local SqpShare g_share{};

// The step length and the QP iteration count of the last QP: kept from one
// call of the solver to the next (merit function 0 reuses the step).
thread_local double g_step = 0.0;
thread_local I32 g_itqp = 0;
// Objective value at the last trial point of the line search.
thread_local double g_trialF = 0.0;
// Set by the merit evaluation when the trial point, g_trialF and the
// constraint values hold the values of one evaluation there; cleared before
// each line search.
thread_local bool g_trialValues = false;
// Set by SQPDIW around its line search when *f and c hold the values at x
// (its last evaluation was there): the search then takes the merit at the
// step 0 from them instead of asking the caller's routines again.
thread_local const double* g_fAtX = nullptr;
// Set when a run ended on convergence without the derivatives at its last
// point (SQPDIW): a warm start from there makes them first.
thread_local bool g_derivativesPending = false;

// The objective gradient and the QP matrix at the point before the step
// (scratch of the quasi-Newton update), and the point before a feasibility
// step, for taking it back: grow-only, sized at the entry of a run so that
// the iterations only copy into them.
thread_local std::vector<double> g_oldPoint, g_oldRows;
thread_local std::vector<double> g_polishPoint;
// The point and the nonlinear constraints' values before the line search
// (the stall test of the convergence check).
thread_local std::vector<double> g_stepStart, g_stepStartC;
// The QP's multipliers in problem order and the Lagrangian's gradients at
// the new and the old point with them (the check for stale multipliers in
// the quasi-Newton update).
thread_local std::vector<double> g_qpMultipliers, g_qpGradNew, g_qpGradOld;
// A correction of the step (see SQPDIW): the trial point and its nonlinear
// constraints' values, and the subproblem's results kept meanwhile.
thread_local std::vector<double> g_correctionPoint, g_correctionValues, g_correctionKept;
thread_local std::vector<I32> g_correctionStatus;

// Makes the scratch vector hold at least `count` entries; it never shrinks.
void Hold(std::vector<double>& v, std::size_t count) {
  if (v.size() < count) v.resize(count);
}

// Penalty state at the end of the last run; a warm start with merit
// functions 0 to 2 continues from it (the record itself is cleared at every
// entry, and a cleared penalty state could never grow).
thread_local double g_lastRho = 0.0;
thread_local double g_lastRhoFactor = 0.0;
thread_local double g_lastCurvatureMin = 0.0;

// Stale multipliers in the quasi-Newton update (see SQPDIW): this many
// successive updates damped with the line search's multipliers that the
// QP's own would not damp, while the largest multiplier of a nonlinear
// constraint in use is above kStaleRatio times the QP's largest.
constexpr int kStaleUpdates = 12;
constexpr double kStaleRatio = 30.0;

// Convergence tests passed on a stall that a run may go on past (see
// SQPDIW).
constexpr int kStallPasses = 4;

// A stalled relaxed phase (see SQPDIW): this many successive iterations on
// relaxed subproblems after the constraints' largest violation last fell
// below kRelaxedProgress times the least of the phase end the run.
constexpr int kRelaxedStalls = 30;
constexpr double kRelaxedProgress = 0.99;

// Steps cut short by the constraints' curvature (see SQPDIW): after this
// many successive iterations whose full step the penalty function rejected
// although the objective fell there, the full steps are corrected onto the
// constraints first, by up to kCorrectionRounds second-order corrections
// each, until this many corrections in a row have failed.
constexpr int kCurvedSteps = 12;
constexpr int kCorrectionRounds = 4;

// The penalty line search's trial at the full step (merit function 3):
// held when its merit is known, with the merit and the objective there and
// at the step 0.  Cleared at every entry of SQPLIN.
struct FullStepTrial {
  bool held = false;
  double merit0 = 0.0, f0 = 0.0, merit = 0.0, f = 0.0;
};
thread_local FullStepTrial g_fullStep;

// Constants of the convergence test, set in the first iteration.
thread_local double g_c1 = 0.0, g_c2 = 0.0, g_c3 = 0.0, g_c4 = 0.0;

inline bool Odd(I32 v) { return (v & 1) != 0; }

// 1-based element access.
inline double& E(double* a, int i) { return a[i - 1]; }
inline double E(const double* a, int i) { return a[i - 1]; }
inline I32& E(I32* a, int i) { return a[i - 1]; }
inline I32 E(const I32* a, int i) { return a[i - 1]; }
inline double& M(double* a, int ld, int i, int j) {
  return a[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld];
}
inline double M(const double* a, int ld, int i, int j) {
  return a[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld];
}

// Trace helpers: reals in exponent form of width 15 with 7 digits, vectors
// as one row.
void Txt(const char* text) { wrunit::Text(text); }
void TxtD(const char* text, double v) { wrunit::Dbl(text, v, 15, 7); }
void TxtI(const char* text, int v) { wrunit::Int(text, v, 6); }
void Vec(const char* text, const double* v, int n, int w = 15, int d = 7) {
  if (n > 0) wrunit::DblMat(text, 1, 1, n, v, w, d);
}
void IVec(const char* text, const I32* v, int n) {
  if (n > 0) wrunit::IntMat(text, 1, 1, n, v, 4);
}

// The precision constant and its square root, read once.
const double g_eps = epsmch();
const double g_sqrtEps = std::sqrt(g_eps);
inline double Eps() { return g_eps; }
inline double SqrtEps() { return g_sqrtEps; }

void SetIdentity(int n, int ldh, double* factors) {
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) M(factors, ldh, i, j) = (i == j) ? 1.0 : 0.0;
}

}  // namespace

extern "C" {

SqpShare* SqpShared() { return &g_share; }

void SQPINI(I32* status) {
  *status = 0;
  g_share = SqpShare{};
}

// ---------------------------------------------------------------------------
// Evaluations and the quasi-Newton matrix

}  // extern "C"

namespace {

// Bodies of SQPFUN, SQPCON and SQPAUP, inlined into the merit evaluation of
// the line search, which calls them several times per iteration.
inline void ObjEval(const I32* level, const I32* mode, const I32* n, const double* x, double* f,
                    double* g, SqpObjFun objfun, I32* status) {
  *status = 0;
  if (*level >= 99) Txt("START OF SQPFUN : EVALUATE FUNCTION AND ITS GRADIENT");
  I32 word = 0;
  objfun(mode, n, x, f, g, &word);
  if (word == -1 || word == -100) {
    *status = word;
  } else if (word != 0) {
    if (*level >= 0) TxtI("SQPFUN : UNKNOWN ERROR FLAG", word);
    *status = -1;
  }
  if (*level >= 99) Txt("END OF SQPFUN ::");
}

inline void ConEval(const I32* level, const I32* mode, const I32* n, const I32* ml, const I32* mn,
                    SqpConFun confun, const double* x, const I32* ldq, double* qpMatrix,
                    double* linVal, double* c, const I32* ldj, double* jac, const I32* skipLinear,
                    I32* status) {
  *status = 0;
  if (*level >= 99) Txt("START OF SQPCON : EVALUATE CONSTRAINT VALUES AND GRAD");
  const double s = SqrtEps();
  const int nn = *n, nl = *ml, nm = *mn, lq = *ldq;
  const bool skip = Odd(*skipLinear);
  if (!skip) {
    for (int i = 1; i <= nl; ++i) {
      double sum = 0.0;
      for (int j = 1; j <= nn; ++j) sum += M(qpMatrix, lq, i, j) * E(x, j);
      E(linVal, i) = sum;
    }
  }
  I32 word = 0;
  confun(mode, mn, n, ldj, x, c, jac, &word);
  if (word == 0) {
    if (!skip) {
      for (int k = 1; k <= nm; ++k) {
        double sq = 0.0;
        for (int j = 1; j <= nn; ++j) {
          const double v = M(jac, *ldj, k, j);
          M(qpMatrix, lq, nl + k, j) = v;
          sq += v * v;
        }
        if (sq >= s) {
          M(qpMatrix, lq, nl + k, nn + 1) = 0.0;
        } else {
          for (int j = 1; j <= nn + 1; ++j) M(qpMatrix, lq, nl + k, j) = 0.0;
        }
      }
    }
  } else if (word == -2 || word == -100) {
    *status = word;
  } else {
    if (*level >= 0) TxtI("SQPCST : UNKNOWN ERROR FLAG", word);
    *status = -2;
  }
  if (*level >= 99) Txt("END OF SQPCON ::");
}

// Doubles side by side, loaded and stored at any address: every lane takes
// the same IEEE operations as the scalar code (a multiplication and an
// addition, never fused), so the results are the same to the bit.
typedef double Lanes2u __attribute__((vector_size(16), aligned(8)));
typedef double Lanes4u __attribute__((vector_size(32), aligned(8)));

// w(i) += c0(i)·t0 + c1(i)·t1 + c2(i)·t2 + c3(i)·t3, added in that order,
// for i in [from, to): the rows are independent, so they go lane by lane.
template <typename V>
inline __attribute__((always_inline)) void SweepFourColumns(int from, int to, double* w,
                                                            const double* c0, const double* c1,
                                                            const double* c2, const double* c3,
                                                            double t0, double t1, double t2,
                                                            double t3) {
  constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(double));
  const V v0 = t0 - V{}, v1 = t1 - V{}, v2 = t2 - V{}, v3 = t3 - V{};
  int i = from;
  for (; i + kLanes <= to; i += kLanes) {
    V x, a0, a1, a2, a3;
    __builtin_memcpy(&x, w + i, sizeof(V));
    __builtin_memcpy(&a0, c0 + i, sizeof(V));
    __builtin_memcpy(&a1, c1 + i, sizeof(V));
    __builtin_memcpy(&a2, c2 + i, sizeof(V));
    __builtin_memcpy(&a3, c3 + i, sizeof(V));
    x += a0 * v0;
    x += a1 * v1;
    x += a2 * v2;
    x += a3 * v3;
    __builtin_memcpy(w + i, &x, sizeof(V));
  }
  for (; i < to; ++i) {
    double x = w[i];
    x += c0[i] * t0;
    x += c1[i] * t1;
    x += c2[i] * t2;
    x += c3[i] * t3;
    w[i] = x;
  }
}
__attribute__((target("avx2"))) void SweepFourWide(int from, int to, double* w, const double* c0,
                                                   const double* c1, const double* c2,
                                                   const double* c3, double t0, double t1,
                                                   double t2, double t3) {
  SweepFourColumns<Lanes4u>(from, to, w, c0, c1, c2, c3, t0, t1, t2, t3);
}
void SweepFourNarrow(int from, int to, double* w, const double* c0, const double* c1,
                     const double* c2, const double* c3, double t0, double t1, double t2,
                     double t3) {
  SweepFourColumns<Lanes2u>(from, to, w, c0, c1, c2, c3, t0, t1, t2, t3);
}
const bool g_wideLanes = __builtin_cpu_supports("avx2");

// s + l·t in the lanes where t is not 0 (NaN included), s in the others.
__attribute__((target("avx2"), always_inline)) inline __m256d HessStep(__m256d s, double l,
                                                                         __m256d t) {
  const __m256d live = _mm256_cmp_pd(t, _mm256_setzero_pd(), _CMP_NEQ_UQ);
  const __m256d y = _mm256_add_pd(s, _mm256_mul_pd(_mm256_set1_pd(l), t));
  return _mm256_movemask_pd(live) == 0xF ? y : _mm256_blendv_pd(s, y, live);
}

// SQPHES's K < 1 product (w = L·D·Lᵀ·v, then the δ entry) for four vectors
// interleaved, one per lane: every entry takes the one-vector routine's
// operations in its order, a column whose factor is 0 skipped per lane.
__attribute__((target("avx2"))) void HessFourWide(int nvar, int lh, const double* fa, double dc,
                                                  const double* v, double* w) {
  // t = D·Lᵀ·v: column i holds D(i) and L(i+1.., i).  Four rows i at a
  // time, their sums side by side (each in the order of j).
  int i = 0;
  for (; i + 3 < nvar; i += 4) {
    const double* c0 = fa + static_cast<std::ptrdiff_t>(i) * lh;
    const double* c1 = c0 + lh;
    const double* c2 = c1 + lh;
    const double* c3 = c2 + lh;
    const __m256d v1 = _mm256_loadu_pd(v + 4 * (i + 1));
    const __m256d v2 = _mm256_loadu_pd(v + 4 * (i + 2));
    const __m256d v3 = _mm256_loadu_pd(v + 4 * (i + 3));
    __m256d s0 = _mm256_loadu_pd(v + 4 * i), s1 = v1, s2 = v2, s3 = v3;
    s0 = _mm256_add_pd(s0, _mm256_mul_pd(_mm256_set1_pd(c0[i + 1]), v1));
    s0 = _mm256_add_pd(s0, _mm256_mul_pd(_mm256_set1_pd(c0[i + 2]), v2));
    s1 = _mm256_add_pd(s1, _mm256_mul_pd(_mm256_set1_pd(c1[i + 2]), v2));
    s0 = _mm256_add_pd(s0, _mm256_mul_pd(_mm256_set1_pd(c0[i + 3]), v3));
    s1 = _mm256_add_pd(s1, _mm256_mul_pd(_mm256_set1_pd(c1[i + 3]), v3));
    s2 = _mm256_add_pd(s2, _mm256_mul_pd(_mm256_set1_pd(c2[i + 3]), v3));
    for (int j = i + 4; j < nvar; ++j) {
      const __m256d vj = _mm256_loadu_pd(v + 4 * j);
      s0 = _mm256_add_pd(s0, _mm256_mul_pd(_mm256_set1_pd(c0[j]), vj));
      s1 = _mm256_add_pd(s1, _mm256_mul_pd(_mm256_set1_pd(c1[j]), vj));
      s2 = _mm256_add_pd(s2, _mm256_mul_pd(_mm256_set1_pd(c2[j]), vj));
      s3 = _mm256_add_pd(s3, _mm256_mul_pd(_mm256_set1_pd(c3[j]), vj));
    }
    _mm256_storeu_pd(w + 4 * i, _mm256_mul_pd(_mm256_set1_pd(c0[i]), s0));
    _mm256_storeu_pd(w + 4 * (i + 1), _mm256_mul_pd(_mm256_set1_pd(c1[i + 1]), s1));
    _mm256_storeu_pd(w + 4 * (i + 2), _mm256_mul_pd(_mm256_set1_pd(c2[i + 2]), s2));
    _mm256_storeu_pd(w + 4 * (i + 3), _mm256_mul_pd(_mm256_set1_pd(c3[i + 3]), s3));
  }
  for (; i < nvar; ++i) {
    const double* col = fa + static_cast<std::ptrdiff_t>(i) * lh;
    __m256d s = _mm256_loadu_pd(v + 4 * i);
    for (int j = i + 1; j < nvar; ++j)
      s = _mm256_add_pd(s, _mm256_mul_pd(_mm256_set1_pd(col[j]), _mm256_loadu_pd(v + 4 * j)));
    _mm256_storeu_pd(w + 4 * i, _mm256_mul_pd(_mm256_set1_pd(col[i]), s));
  }
  // w = L·t: entry r is t(r) plus L(r, j)·t(j) for j = r−1 down to 0, in
  // that order (the one-vector routine's order, column by column from the
  // last back); a lane whose t(j) is 0 keeps its sum, as that routine skips
  // the column.  Four rows at a time from the last, their sums in
  // registers: a row's t(j) for j below the block is not yet overwritten.
  const auto at = [fa, lh](int r, int j) { return fa[static_cast<std::ptrdiff_t>(j) * lh + r]; };
  int r = nvar - 1;
  for (; r >= 4; r -= 4) {
    __m256d s0 = _mm256_loadu_pd(w + 4 * r), s1 = _mm256_loadu_pd(w + 4 * (r - 1));
    __m256d s2 = _mm256_loadu_pd(w + 4 * (r - 2)), s3 = _mm256_loadu_pd(w + 4 * (r - 3));
    // The block's own triangle; each t(j) is read before its row's sum
    // takes a term.
    s0 = HessStep(s0, at(r, r - 1), s1);
    s0 = HessStep(s0, at(r, r - 2), s2);
    s1 = HessStep(s1, at(r - 1, r - 2), s2);
    s0 = HessStep(s0, at(r, r - 3), s3);
    s1 = HessStep(s1, at(r - 1, r - 3), s3);
    s2 = HessStep(s2, at(r - 2, r - 3), s3);
    for (int j = r - 4; j >= 0; --j) {
      const __m256d t = _mm256_loadu_pd(w + 4 * j);
      const double* col = fa + static_cast<std::ptrdiff_t>(j) * lh;
      s0 = HessStep(s0, col[r], t);
      s1 = HessStep(s1, col[r - 1], t);
      s2 = HessStep(s2, col[r - 2], t);
      s3 = HessStep(s3, col[r - 3], t);
    }
    _mm256_storeu_pd(w + 4 * r, s0);
    _mm256_storeu_pd(w + 4 * (r - 1), s1);
    _mm256_storeu_pd(w + 4 * (r - 2), s2);
    _mm256_storeu_pd(w + 4 * (r - 3), s3);
  }
  for (; r >= 1; --r) {
    __m256d s = _mm256_loadu_pd(w + 4 * r);
    for (int j = r - 1; j >= 0; --j) s = HessStep(s, at(r, j), _mm256_loadu_pd(w + 4 * j));
    _mm256_storeu_pd(w + 4 * r, s);
  }
  _mm256_storeu_pd(w + 4 * nvar, _mm256_mul_pd(_mm256_set1_pd(dc), _mm256_loadu_pd(v + 4 * nvar)));
}

// The start of four rows' sums of D·Lᵀ·v: v itself plus the entries of the
// block's own triangle, in the order both sweeps keep.
inline void HessBlockTriangle(const double* c0, const double* c1, const double* c2,
                              const double* v, int i, double& s0, double& s1, double& s2,
                              double& s3) {
  s0 = v[i];
  s1 = v[i + 1];
  s2 = v[i + 2];
  s3 = v[i + 3];
  s0 += c0[i + 1] * v[i + 1];
  s0 += c0[i + 2] * v[i + 2];
  s1 += c1[i + 2] * v[i + 2];
  s0 += c0[i + 3] * v[i + 3];
  s1 += c1[i + 3] * v[i + 3];
  s2 += c2[i + 3] * v[i + 3];
}

// SQPHES's t = D·Lᵀ·v for rows [0, 4·⌊nvar/4⌋) (from 0), four rows at a
// time with their sums in the lanes of one vector: each row's sum takes
// its terms in the order of j, as the scalar code does.  Column i of the
// factor array holds D(i) and L(i+1.., i) contiguously; four entries of
// four columns are transposed in registers so that the lanes read them.
// Returns the first row not done.
__attribute__((target("avx2"))) int HessRowsWide(int nvar, int lh, const double* fa,
                                                 const double* v, double* w) {
  int i = 0;
  for (; i + 3 < nvar; i += 4) {
    const double* c0 = fa + static_cast<std::ptrdiff_t>(i) * lh;
    const double* c1 = c0 + lh;
    const double* c2 = c1 + lh;
    const double* c3 = c2 + lh;
    // The triangle of the block, as in the scalar code.
    double s0, s1, s2, s3;
    HessBlockTriangle(c0, c1, c2, v, i, s0, s1, s2, s3);
    __m256d sum = _mm256_set_pd(s3, s2, s1, s0);
    int j = i + 4;
    for (; j + 3 < nvar; j += 4) {
      const __m256d a0 = _mm256_loadu_pd(c0 + j), a1 = _mm256_loadu_pd(c1 + j);
      const __m256d a2 = _mm256_loadu_pd(c2 + j), a3 = _mm256_loadu_pd(c3 + j);
      const __m256d t0 = _mm256_unpacklo_pd(a0, a1);  // c0[j] c1[j] c0[j+2] c1[j+2]
      const __m256d t1 = _mm256_unpackhi_pd(a0, a1);  // c0[j+1] c1[j+1] c0[j+3] c1[j+3]
      const __m256d t2 = _mm256_unpacklo_pd(a2, a3);
      const __m256d t3 = _mm256_unpackhi_pd(a2, a3);
      const __m256d e0 = _mm256_permute2f128_pd(t0, t2, 0x20);  // entry j of the four
      const __m256d e1 = _mm256_permute2f128_pd(t1, t3, 0x20);  // entry j+1
      const __m256d e2 = _mm256_permute2f128_pd(t0, t2, 0x31);  // entry j+2
      const __m256d e3 = _mm256_permute2f128_pd(t1, t3, 0x31);  // entry j+3
      sum = _mm256_add_pd(sum, _mm256_mul_pd(e0, _mm256_set1_pd(v[j])));
      sum = _mm256_add_pd(sum, _mm256_mul_pd(e1, _mm256_set1_pd(v[j + 1])));
      sum = _mm256_add_pd(sum, _mm256_mul_pd(e2, _mm256_set1_pd(v[j + 2])));
      sum = _mm256_add_pd(sum, _mm256_mul_pd(e3, _mm256_set1_pd(v[j + 3])));
    }
    for (; j < nvar; ++j) {
      const __m256d e = _mm256_set_pd(c3[j], c2[j], c1[j], c0[j]);
      sum = _mm256_add_pd(sum, _mm256_mul_pd(e, _mm256_set1_pd(v[j])));
    }
    const __m256d d = _mm256_set_pd(c3[i + 3], c2[i + 2], c1[i + 1], c0[i]);
    _mm256_storeu_pd(w + i, _mm256_mul_pd(d, sum));
  }
  return i;
}

// SQPHES's w = L·t in place (t in w(0 .. nvar−1), from 0): entry r becomes
// t(r) plus L(r, j)·t(j) for j = r−1 down to 0, a column whose t(j) is 0
// skipped, in the order of the column-by-column sweep from the last column
// back.  Four rows at a time from the last, their sums in the lanes of one
// vector (column j holds L(j+1.., j) contiguously): the block's own
// triangle first, one row at a time, then the columns below the block,
// which no later block has overwritten yet.
__attribute__((target("avx2"))) void HessLowerWide(int nvar, int lh, const double* fa, double* w) {
  const auto at = [fa, lh](int r, int j) { return fa[static_cast<std::ptrdiff_t>(j) * lh + r]; };
  int r = nvar - 1;
  for (; r >= 4; r -= 4) {
    const double t1 = w[r - 1], t2 = w[r - 2], t3 = w[r - 3];
    double s0 = w[r], s1 = t1, s2 = t2;
    if (t1 != 0.0) s0 += at(r, r - 1) * t1;
    if (t2 != 0.0) {
      s0 += at(r, r - 2) * t2;
      s1 += at(r - 1, r - 2) * t2;
    }
    if (t3 != 0.0) {
      s0 += at(r, r - 3) * t3;
      s1 += at(r - 1, r - 3) * t3;
      s2 += at(r - 2, r - 3) * t3;
    }
    __m256d sum = _mm256_set_pd(s0, s1, s2, t3);  // rows r−3 .. r in the lanes
    for (int j = r - 4; j >= 0; --j) {
      const double tj = w[j];
      if (tj == 0.0) continue;
      const __m256d l = _mm256_loadu_pd(fa + static_cast<std::ptrdiff_t>(j) * lh + (r - 3));
      sum = _mm256_add_pd(sum, _mm256_mul_pd(l, _mm256_set1_pd(tj)));
    }
    _mm256_storeu_pd(w + (r - 3), sum);
  }
  for (; r >= 1; --r) {
    double s = w[r];
    for (int j = r - 1; j >= 0; --j) {
      const double tj = w[j];
      if (tj != 0.0) s += at(r, j) * tj;
    }
    w[r] = s;
  }
}

}  // namespace

extern "C" {

void SQPFUN(const I32* level, const I32* mode, const I32* n, const double* x, double* f, double* g,
            SqpObjFun objfun, I32* status) {
  ObjEval(level, mode, n, x, f, g, objfun, status);
}

void SQPCON(const I32* level, const I32* mode, const I32* n, const I32* ml, const I32* mn,
            SqpConFun confun, const double* x, const I32* ldq, double* qpMatrix, double* linVal,
            double* c, const I32* ldj, double* jac, const I32* skipLinear, I32* status) {
  ConEval(level, mode, n, ml, mn, confun, x, ldq, qpMatrix, linVal, c, ldj, jac, skipLinear,
          status);
}

void SQPLGR(const I32* level, const I32* n, const I32* ml, const I32* mn, const I32* total,
            const I32* ldq, const double* qpMatrix, const I32* qpStat, const double* mult,
            const double* g, double* gradL) {
  (void)total;
  if (*level >= 99) Txt("START OF SQPLGR :: CALCULATE GRADIENT OF LAGRANGIAN ");
  const int nn = *n, nl = *ml, nm = *mn, lq = *ldq;
  for (int j = 1; j <= nn; ++j) E(gradL, j) = E(qpStat, j) != 0 ? E(g, j) - E(mult, j) : E(g, j);
  // The rows that enter, in their order: the active linear ones, every
  // nonlinear one.
  constexpr int kListed = kQpMaxConstraints;
  if (nl + nm > kListed) {
    for (int i = 1; i <= nl; ++i) {
      if (E(qpStat, nn + 1 + i) == 0) continue;
      const double lam = E(mult, nn + i);
      for (int j = 1; j <= nn; ++j) E(gradL, j) -= lam * M(qpMatrix, lq, i, j);
    }
    for (int k = 1; k <= nm; ++k) {
      const double lam = E(mult, nn + nl + k);
      for (int j = 1; j <= nn; ++j) E(gradL, j) -= lam * M(qpMatrix, lq, nl + k, j);
    }
  } else {
    int rows[kListed];
    double lams[kListed];
    int count = 0;
    for (int i = 1; i <= nl; ++i) {
      if (E(qpStat, nn + 1 + i) == 0) continue;
      rows[count] = i - 1;
      lams[count++] = E(mult, nn + i);
    }
    for (int k = 1; k <= nm; ++k) {
      rows[count] = nl + k - 1;
      lams[count++] = E(mult, nn + nl + k);
    }
    // Column by column of the matrix, four at a time: each entry takes the
    // rows' terms in their order, as row by row.
    int j = 0;
    for (; j + 3 < nn; j += 4) {
      const double* c0 = qpMatrix + static_cast<std::ptrdiff_t>(j) * lq;
      const double* c1 = c0 + lq;
      const double* c2 = c1 + lq;
      const double* c3 = c2 + lq;
      double s0 = gradL[j], s1 = gradL[j + 1], s2 = gradL[j + 2], s3 = gradL[j + 3];
      for (int r = 0; r < count; ++r) {
        const int row = rows[r];
        const double lam = lams[r];
        s0 -= lam * c0[row];
        s1 -= lam * c1[row];
        s2 -= lam * c2[row];
        s3 -= lam * c3[row];
      }
      gradL[j] = s0;
      gradL[j + 1] = s1;
      gradL[j + 2] = s2;
      gradL[j + 3] = s3;
    }
    for (; j < nn; ++j) {
      const double* c0 = qpMatrix + static_cast<std::ptrdiff_t>(j) * lq;
      double s0 = gradL[j];
      for (int r = 0; r < count; ++r) s0 -= lams[r] * c0[rows[r]];
      gradL[j] = s0;
    }
  }
  if (*level >= 99) Txt("END OF SQPLGR ::");
}

void SQPBFG(const I32* level, const I32* n, const I32* ldh, double* factors, const double* gradLNew,
            const double* gradLOld, const double* alpha, const double* d, const double* dBd,
            const double* bd, double* y, double* work, double* work2, I32* flag) {
  const int nn = *n, lh = *ldh;
  const int lv = *level;
  if (lv >= 50) Txt("START OF SQPBFG :: UPDATE CHOLESKY OF HESSIAN");
  *flag = 0;
  I32 ier = 0;
  const double s = SqrtEps();
  if (lv >= 60) Vec("/SQPBFG/ GRADIENT AT PREVIOUS X POINT", gradLOld, nn);
  if (lv >= 30) Vec("/SQPBFG/ GRADIENT AT CURRENT X POINT", gradLNew, nn);
  if (lv >= 80)
    wrunit::DblMat("OLD CHOLOSKY FACTORS OF HESSIAN  (L UNIT LOWER, D DIAGONAL)", lh, nn, nn,
                   factors, 15, 7);
  const double a = *alpha;
  double sy = 0.0;
  for (int i = 1; i <= nn; ++i) {
    E(y, i) = E(gradLNew, i) - E(gradLOld, i);
    sy += E(d, i) * E(y, i);
  }
  sy *= a;
  const double sBs = a * a * *dBd;
  double theta = 1.0;
  if (sy < 0.2 * sBs) {
    theta = 0.8 * sBs / (sBs - sy);
    sy = (1.0 - theta) * sBs + theta * sy;
    for (int i = 1; i <= nn; ++i) E(y, i) = theta * E(y, i) + (1.0 - theta) * a * E(bd, i);
  }
  if (lv >= 40) TxtD("THETA USED IN BFGS UPDATE WAS ", theta);

  bool ended = false;
  // Adds y·yᵀ to the factored matrix (`add`, by CHUP01) or takes it away (by
  // CHUP02); a failure ends the updates, and an error the routine reports
  // sets `failure` as the flag.
  auto rank_one = [&](bool add, I32 failure, const char* what) {
    if (add) {
      CHUP01(ldh, n, factors, y, work, &ier);
    } else {
      CHUP02(ldh, n, factors, y, work, work2, &ier);
    }
    if (ier > 0 && ier != 99) {
      *flag = failure;
      if (lv >= 1) {
        Txt(what);
        TxtI(add ? "/SQPBFG/ CHUP01 RETURNED ERROR FLAG OF"
                 : "/SQPBFG/ CHUP02 RETURNED ERROR FLAG OF",
             ier);
      }
      ended = true;
    } else if (ier < 0) {
      ended = true;
    }
  };
  // The update is skipped only where it would be rounding noise: a step at
  // the rounding level of x (its y is noise), or a curvature sᵀy or sᵀBs
  // that vanishes beside |s|·|y| or |s|·|Bs|.  (Fixed thresholds of 1e-7 on
  // sᵀy and sᵀBs stopped every update along a direction of small curvature,
  // so a poorly scaled objective never taught B its scale and the run
  // stopped far from the optimum on steps made short by B.)  The second
  // update is never made without the first, which would leave B singular
  // along s.
  double ynorm = 0.0, bsnorm = 0.0, dnorm = 0.0;
  for (int i = 1; i <= nn; ++i) {
    ynorm += E(y, i) * E(y, i);
    bsnorm += E(bd, i) * E(bd, i);
    dnorm += E(d, i) * E(d, i);
  }
  const double snorm = std::fabs(a) * std::sqrt(dnorm);
  ynorm = std::sqrt(ynorm);
  bsnorm = std::fabs(a) * std::sqrt(bsnorm);
  const bool noise = snorm <= s * (1.0 + g_share.xNorm);
  const bool first = !noise && sy > s * snorm * ynorm;
  // First update: + y·yᵀ / sᵀy.
  if (first) {
    const double scale = 1.0 / std::sqrt(std::fabs(sy));
    for (int i = 1; i <= nn; ++i) E(y, i) *= scale;
    rank_one(sy >= 0.0, 1, "/SQPBFG/ ERROR IN BFGS UPDATE 1");
  } else {
    *flag = 3;
    if (lv >= 10) Txt("WARNING :- /SQPBFG/ FACTOR TOO BIG IN BGFS UPDATE 1 ");
  }
  // Second update: - (Bs)(Bs)ᵀ / sᵀBs.
  if (!ended) {
    if (first && sBs > s * snorm * bsnorm) {
      const double scale = a / std::sqrt(std::fabs(sBs));
      for (int i = 1; i <= nn; ++i) E(y, i) = scale * E(bd, i);
      rank_one(sBs <= 0.0, 2, "/SQPBFG/ ERROR IN BFGS UPDATE 2");
    } else {
      *flag = 4;
      if (lv >= 20) Txt("WARNING :- /SQPBFG/ FACTOR TOO BIG IN BGFS UPDATE 2 ");
    }
  }
  if (!ended && lv >= 60)
    wrunit::DblMat("NEW CHOLOSKY FACTORS OF HESSIAN  (L UNIT LOWER, D DIAGONAL)", lh, nn, nn,
                   factors, 15, 7);
  if (ier < 0) {
    SetIdentity(nn, lh, factors);
    *flag = -1;
  }
  if (lv >= 50) Txt("END OF SQPBFG ::");
}

void SQPHES4(const I32* nv, void* ldh, void* n, void* factors, const double* v, double* w) {
  const int nvar = *nv - 1;
  if (g_wideLanes) {
    HessFourWide(nvar, *static_cast<const I32*>(ldh), static_cast<const double*>(factors),
                 g_share.deltaCurvature, v, w);
    return;
  }
  const I32 k0 = 0;
  // The QP's largest order fits on the stack; a larger one (a direct call)
  // takes the heap.
  constexpr int kOnStack = kQpMaxVariables + 1;
  double stackOne[kOnStack], stackProduct[kOnStack];
  std::vector<double> heap;
  double* one = stackOne;
  double* product = stackProduct;
  if (*nv > kOnStack) {
    heap.resize(2 * static_cast<std::size_t>(*nv));
    one = heap.data();
    product = one + *nv;
  }
  for (int l = 0; l < 4; ++l) {
    for (int j = 0; j <= nvar; ++j) one[j] = v[4 * j + l];
    SQPHES(nv, ldh, n, &k0, factors, one, product);
    for (int j = 0; j <= nvar; ++j) w[4 * j + l] = product[j];
  }
}

void SQPHES(const I32* nv, void* ldh, void* n, const I32* k, void* factors, const double* v,
            double* w) {
  (void)n;
  const int nvar = *nv - 1;
  const int lh = *static_cast<const I32*>(ldh);
  const double* fa = static_cast<const double*>(factors);
  const double dc = g_share.deltaCurvature;
  const int kk = *k;
  if (kk >= *nv) {
    for (int i = 1; i <= nvar; ++i) E(w, i) = 0.0;
    E(w, *nv) = dc;
    return;
  }
  // t = D·Lᵀ·v, or the k-th column of D·Lᵀ.
  if (kk < 1) {
    // Column i of the factor array holds D(i) and L(i+1.., i) contiguously.
    // Four rows at a time: each sum keeps its order (the same result to the
    // last bit), the four independent sums hide the latency of the
    // additions.
    int i = g_wideLanes ? HessRowsWide(nvar, lh, fa, v, w) : 0;
    for (; i + 3 < nvar; i += 4) {
      const double* c0 = fa + static_cast<std::ptrdiff_t>(i) * lh;
      const double* c1 = c0 + lh;
      const double* c2 = c1 + lh;
      const double* c3 = c2 + lh;
      double s0, s1, s2, s3;
      HessBlockTriangle(c0, c1, c2, v, i, s0, s1, s2, s3);
      for (int j = i + 4; j < nvar; ++j) {
        s0 += c0[j] * v[j];
        s1 += c1[j] * v[j];
        s2 += c2[j] * v[j];
        s3 += c3[j] * v[j];
      }
      w[i] = c0[i] * s0;
      w[i + 1] = c1[i + 1] * s1;
      w[i + 2] = c2[i + 2] * s2;
      w[i + 3] = c3[i + 3] * s3;
    }
    for (; i < nvar; ++i) {
      const double* col = fa + static_cast<std::ptrdiff_t>(i) * lh;
      double sum = v[i];
      for (int j = i + 1; j < nvar; ++j) sum += col[j] * v[j];
      w[i] = col[i] * sum;
    }
  } else {
    for (int i = 1; i <= nvar; ++i) {
      if (i < kk) {
        E(w, i) = M(fa, lh, kk, i) * M(fa, lh, i, i);
      } else if (i == kk) {
        E(w, i) = M(fa, lh, i, i);
      } else {
        E(w, i) = 0.0;
      }
    }
  }
  // w = L·t by columns (stored contiguously), from the last column back so
  // that w(j) still holds t(j) when column j is applied.
  // Four columns j, j-1, j-2, j-3 in one sweep when none of their factors
  // is 0: every w(i) takes the same additions in the same order as column
  // by column (t(j-1..j-3) are not touched by the later columns).
  const auto column = [&](int j) {
    const double tj = w[j];
    if (tj == 0.0) return;
    const double* col = fa + static_cast<std::ptrdiff_t>(j) * lh;
    for (int i = j + 1; i < nvar; ++i) w[i] += col[i] * tj;
  };
  if (g_wideLanes) {
    HessLowerWide(nvar, lh, fa, w);
    w[nvar] = dc * v[nvar];
    return;
  }
  int j = nvar - 2;
  for (; j >= 3; j -= 4) {
    const double t0 = w[j], t1 = w[j - 1], t2 = w[j - 2], t3 = w[j - 3];
    if (t0 == 0.0 || t1 == 0.0 || t2 == 0.0 || t3 == 0.0) {
      for (int c = j; c > j - 4; --c) column(c);
      continue;
    }
    const double* c0 = fa + static_cast<std::ptrdiff_t>(j) * lh;
    const double* c1 = c0 - lh;
    const double* c2 = c1 - lh;
    const double* c3 = c2 - lh;
    w[j - 2] += c3[j - 2] * t3;
    w[j - 1] += c2[j - 1] * t2;
    w[j - 1] += c3[j - 1] * t3;
    w[j] += c1[j] * t1;
    w[j] += c2[j] * t2;
    w[j] += c3[j] * t3;
    if (g_wideLanes) {
      SweepFourWide(j + 1, nvar, w, c0, c1, c2, c3, t0, t1, t2, t3);
    } else {
      SweepFourNarrow(j + 1, nvar, w, c0, c1, c2, c3, t0, t1, t2, t3);
    }
  }
  for (; j >= 0; --j) column(j);
  w[nvar] = dc * v[nvar];
}

// ---------------------------------------------------------------------------
// Penalty update, convergence test, iteration report

void SQPUP(const I32* level, const I32* auwahl, const I32* n, const I32* total, const I32* ldh,
           const double* factors, const double* d, const double* qpMult, const double* mult,
           const double* gradL, double* dBd, double* bd, I32* flag) {
  const int lv = *level, nn = *n, nt = *total;
  if (lv >= 50) Txt("START OF SQPUP :: UPDATE PARAMETERS");
  *flag = 0;
  const double eps = Eps();
  const double s = std::sqrt(eps);
  const I32 nv = nn + 1;
  const I32 k0 = 0;
  SQPHES(&nv, const_cast<I32*>(ldh), const_cast<I32*>(n), &k0, const_cast<double*>(factors), d, bd);
  double dbd = 0.0, dd = 0.0, ladir = 0.0;
  for (int i = 1; i <= nn; ++i) {
    dbd += E(d, i) * E(bd, i);
    dd += E(d, i) * E(d, i);
    ladir += E(gradL, i) * E(d, i);
  }
  *dBd = dbd;
  g_share.dirNormSq = dd;
  g_share.ladir = ladir;
  double sm = 0.0;
  for (int i = 1; i <= nt; ++i) {
    const double mu = E(qpMult, i <= nn ? i : i + 1);
    sm += (mu - E(mult, i)) * (mu - E(mult, i));
  }
  if (dd > eps) g_share.curvatureMin = std::fmin(g_share.curvatureMin, dbd / dd);
  const double t = sm >= eps ? dd / sm : 1e9;
  const double cm = g_share.curvatureMin;
  const double tp = 0.25 * cm * (1.0 - 0.25 * cm) * t;
  if (*auwahl >= 0 && *auwahl <= 2) {
    // rho grows until 1/rho < s + T'; skipped when no finite rho can reach
    // that bound or the factor cannot make rho grow.
    if (g_share.rho > 0.0 && g_share.rhoFactor > 1.0 && s + tp > 0.0) {
      while (1.0 / g_share.rho >= s + tp) g_share.rho *= g_share.rhoFactor;
    }
    if (lv >= 30) TxtD("RHO:", g_share.rho);
  }
  if (lv >= 15) {
    if (dd <= s) Txt("NORM OF DIRECTION RETURNED FROM QP IS SMALL");
    if (sm <= s) Txt("NORM OF DIFFERANCES OF LAGRANGE MULTIPLIERS IS SMALL");
    if (dbd <= s) Txt("S**T B S   FACTOR FOR BFGS UPDATE IS SMALL");
  }
  if (lv >= 50) Txt("END OF SQPUPD ::");
}

void SQPCCV(const I32* level, const I32* iter, const I32* n, const I32* ml, const I32* mn,
            const I32* total, const I32* ldh, const double* tauF, const double* x,
            const double* fprev, const double* f, const double* linVal, const double* c,
            double* factors, const double* mult, const double* big, const double* lower,
            const double* upper, const double* tol, const I32* qpStat, const double* nrmg,
            const double* ztgnrm, I32* flag) {
  (void)mn;
  const int lv = *level, nn = *n, nl = *ml, nt = *total, lh = *ldh;
  if (lv >= 90) Txt("START OF SQPCCV :: TEST DER KONVERGENZKRITERIEN");
  *flag = 0;
  const double eps = Eps();
  const double bg = *big;
  if (*iter == 1) {
    g_c1 = std::sqrt(*tauF);
    g_c2 = std::exp(std::log(*tauF) / 3.0);
    g_c3 = eps;
    g_c4 = std::exp(2.0 * std::log(eps) / 3.0);
    for (int i = 0; i < 6; ++i) g_share.conv[i] = 0;
    g_share.emergency[0] = g_share.emergency[1] = 0;
  }
  int noinf = 0, activeGeneral = 0, activeIneq = 0;
  double minIneq = bg, maxAll = 0.0;
  const double fa = std::fabs(*f) + 1.0;
  const double bx = g_share.xNorm + 1.0;
  for (int i = 1; i <= nt; ++i) {
    double v;
    if (i <= nn) {
      v = E(x, i);
    } else if (i <= nn + nl) {
      v = E(linVal, i - nn);
    } else {
      v = E(c, i - nn - nl);
    }
    const double l = E(lower, i), u = E(upper, i), t = E(tol, i), lam = E(mult, i);
    const I32 st = E(qpStat, i <= nn ? i : i + 1);
    double r = 0.0;
    if (l > -bg && (lam > 0.0 || v < l)) r = v - l;
    if (r > -t && u < bg && (lam < 0.0 || v > u)) r = u - v;
    if (r < -t) {
      ++noinf;
    } else if (i > nn && st != 0) {
      ++activeGeneral;
      const double am = std::fabs(lam);
      if (st != 3) {
        ++activeIneq;
        minIneq = std::fmin(minIneq, am);
      }
      maxAll = std::fmax(maxAll, am);
    }
  }
  g_share.noinf = noinf;
  const bool f1 = noinf == 0;
  const bool f2 = activeGeneral > 0 ? std::sqrt(*ztgnrm) <= g_c2 * std::sqrt(*nrmg)
                                    : std::sqrt(*ztgnrm) <= g_c2 * fa;
  const bool f3 = g_share.stepNormSq < bx * g_c1;
  const bool f4 = std::fabs(*fprev - *f) < fa * *tauF;
  bool f5;
  if (activeIneq == 0) {
    f5 = true;
  } else if (activeGeneral == 1) {
    f5 = fa * g_c1 <= minIneq;
  } else {
    f5 = maxAll * g_c1 <= minIneq;
  }
  const bool fl[5] = {f1, f2, f3, f4, f5};
  for (int i = 0; i < 5; ++i) g_share.conv[i] = fl[i] ? -1 : 0;
  g_share.conv[5] = 0;
  g_share.emergency[0] = g_share.dirNormSq <= g_c4 ? -1 : 0;
  g_share.emergency[1] = g_share.stepNormSq < bx * g_c3 ? -1 : 0;

  // Condition of B from the diagonal of D.
  if (nn > 0) {
    double dmin = M(factors, lh, 1, 1), dmax = dmin;
    for (int i = 2; i <= nn; ++i) {
      dmin = std::fmin(dmin, M(factors, lh, i, i));
      dmax = std::fmax(dmax, M(factors, lh, i, i));
    }
    g_share.conb = (dmin * bg <= dmax) ? bg : dmax / dmin;
    if (g_share.conb > 1.0 / eps) {
      if (lv >= 10) Txt("WARNING :- /SQPCCV/ CONDITION OF LAGRANGIAN HESSIAN IS BAD");
      if (lv >= 1) Txt("WARNUNG:-/SQPCCV/HESSEMATRIX AUF ID. ZURUECKGESETZT");
      SetIdentity(nn, lh, factors);
    }
  }
}

void SQPOUT(const I32* level, const I32* iter, const I32* itqp, const I32* n, const I32* ml,
            const I32* mn, const I32* total, const I32* qpStat, const double* linVal,
            const double* c, const double* mult, const double* x, const double* alpha,
            const double* trialF, I32* flag) {
  (void)total;
  const int lv = *level, nn = *n, nl = *ml, nm = *mn;
  *flag = 0;
  if (lv >= 90) Txt("START OF SQPOUT :: OUTPUT INFORMATION FOR SQP ");
  wrunit::Line("");
  wrunit::Line("");
  wrunit::Line(" ITN  ITQP     STEP   OBJECTFUNCTION  NOINF   CONB     CONV    RHO");
  std::string line = " " + wrunit::FormatI(*iter, 3);
  line += "  " + wrunit::FormatI(*itqp, 4);
  line += "  " + wrunit::FormatF(*alpha, 9, 2);
  line += "  " + wrunit::FormatF(*trialF, 14, 7);
  line += "  " + wrunit::FormatI(g_share.noinf, 4);
  line += "  " + wrunit::FormatF(g_share.conb, 8, 2);
  line += "  ";
  for (int i = 0; i < 6; ++i) line += Odd(g_share.conv[i]) ? 'T' : 'F';
  line += "  " + wrunit::FormatF(g_share.rho, 9, 2);
  wrunit::Line(line);

  // Status, values and multipliers of the variables and constraints (the
  // status of a constraint sits one place further on in the QP order).
  struct Group {
    const char* status;
    const char* value;
    int first;  // problem-order index of the first entry
    int count;
    const double* values;
  };
  const Group groups[3] = {
      {"STATUS OF VARIABLES:", "VALUE OF VARIABLES:", 1, nn, x},
      {"STATUS OF LINEAR CONSTRAINTS:", "VALUE OF LINEAR CONSTRAINTS:", nn + 1, nl, linVal},
      {"STATUS OF NON-LINEAR CONSTRAINTS:", "VALUE OF NON-LINEAR CONSTRAINTS:", nn + nl + 1, nm,
       c}};
  for (int gi = 0; gi < 3; ++gi) {
    const Group& gr = groups[gi];
    if (gr.count <= 0) continue;
    const int qpFirst = gi == 0 ? 1 : gr.first + 1;
    if (lv >= 7) IVec(gr.status, qpStat + (qpFirst - 1), gr.count);
    if (lv >= 8) Vec(gr.value, gr.values, gr.count);
    if (lv >= 25) Vec("LAGRANGE MULTIPLIERS:", mult + (gr.first - 1), gr.count);
  }
}

// ---------------------------------------------------------------------------
// Merit functions

void SQPAUG(const I32* level, const I32* n, const I32* ml, const I32* mn, const double* f,
            const double* xa, const double* linVal, const double* c, const double* mu,
            const double* lower, const double* upper, const double* big, double* merit) {
  const int lv = *level, nn = *n, nl = *ml, nm = *mn;
  if (lv >= 99) Txt("START OF SQPAUG :: CALCULATE MERIT STATISTICS (AUG LAG)");
  const double eps = Eps();
  const double bg = *big, rho = g_share.rho;
  double phi = *f;
  for (int i = 1; i <= nn + nl; ++i) {
    const double v = i <= nn ? E(xa, i) : E(linVal, i - nn);
    const double m = E(mu, i <= nn ? i : i + 1);
    double t = 0.0;
    if (m > 0.0 && E(lower, i) > -bg) {
      t = v - E(lower, i);
    } else if (m < 0.0 && E(upper, i) < bg) {
      t = v - E(upper, i);
    }
    phi += -t * m + 0.5 * rho * t * t;
  }
  for (int k = 1; k <= nm; ++k) {
    const int i = nn + nl + k;
    const double v = E(c, k), l = E(lower, i), u = E(upper, i);
    const double m = E(mu, i + 1);
    double t = 0.0;
    if (l > -bg && v < l) {
      t = v - l;
    } else if (u < bg && v >= u) {
      t = v - u;
    } else if (m < -eps * eps && u < bg) {
      t = v - u;
    } else if (m > eps * eps && l > -bg) {
      t = v - l;
    }
    phi += -t * m + 0.5 * rho * t * t;
  }
  *merit = phi;
  if (lv >= 99) Txt("END OF SQPAUG ::");
}

void SQPAUL(const I32* level, const I32* mode, const I32* n, const I32* ml, const I32* mn,
            const I32* total, const double* f, const double* g, const double* xa,
            const double* linVal, const double* c, const double* lambda, const double* dLambda,
            const double* alpha, const double* lower, const double* upper, const I32* eqFlags,
            const double* big, const I32* ldq, const double* qpMatrix, double* merit,
            double* meritGrad) {
  (void)mn;
  const int lv = *level, nn = *n, nl = *ml, nt = *total, lq = *ldq;
  if (lv >= 99) Txt("START OF SQPAUL :: CALCULATE MERIT STATISTICS (AUG LAG)");
  const double bg = *big, rho = g_share.rho;
  const bool wantValue = Odd(*mode);
  const bool wantGrad = (*mode & 2) != 0;
  double phi = *f;
  if (wantGrad)
    for (int j = 1; j <= nn; ++j) E(meritGrad, j) = E(g, j);
  for (int i = 1; i <= nt; ++i) {
    const double v = i <= nn ? E(xa, i) : (i <= nn + nl ? E(linVal, i - nn) : E(c, i - nn - nl));
    const double u = E(lambda, i) + *alpha * E(dLambda, i);
    const double au = std::fabs(u);
    // sign: +1 lower case, -1 upper case, 0 neither.
    int sign = 0;
    double r = 0.0;
    if (u >= 0.0 && E(lower, i) > -bg) {
      sign = 1;
      r = v - E(lower, i);
    } else if (u <= 0.0 && E(upper, i) < bg) {
      sign = -1;
      r = E(upper, i) - v;
    }
    const bool active = Odd(E(eqFlags, i)) || r <= au / rho;
    if (wantValue) phi += active ? (-r * au + 0.5 * rho * r * r) : (-u * u / (2.0 * rho));
    if (!wantGrad) continue;
    if (active && sign != 0) {
      const double factor = -au + rho * r;  // times ∂r
      if (i <= nn) {
        E(meritGrad, i) += factor * sign;
      } else {
        const int row = i - nn;
        for (int j = 1; j <= nn; ++j) E(meritGrad, j) += factor * sign * M(qpMatrix, lq, row, j);
      }
    }
    double gm = 0.0;
    if (sign != 0) gm = active ? -sign * r : -u / rho;
    E(meritGrad, nn + i) = gm;
  }
  if (wantValue) *merit = phi;
  if (lv >= 99) Txt("END OF SQPAUL ::");
}

}  // extern "C"

namespace {

inline void AupEval(const I32* level, const I32* n, const I32* ml, const I32* mn, const double* f,
                    const double* c, const double* weights, const double* lower,
                    const double* upper, const double* big, double* merit) {
  const int lv = *level, nn = *n, nl = *ml, nm = *mn;
  if (lv >= 99) Txt("START OF SQPAUP :: CALCULATE MERIT STATISTICS (Pen.fkt.)");
  const double bg = *big;
  double phi = *f;
  for (int k = 1; k <= nm; ++k) {
    const int i = nn + nl + k;
    double viol = 0.0;
    if (E(lower, i) > -bg) viol += std::fmax(0.0, E(lower, i) - E(c, k));
    if (E(upper, i) < bg) viol += std::fmax(0.0, E(c, k) - E(upper, i));
    // An infinite violation makes the merit infinite whatever the weight
    // (a weight of 0 would make it NaN): the merit is never below f.
    phi += std::isinf(viol) ? viol : E(weights, k) * viol;
  }
  *merit = phi;
  if (lv >= 99) Txt("END OF SQPAUP ::");
}

inline void MeritEval(const I32* level, const I32* auwahl, const I32* n, const I32* ml,
                      const I32* mn, const I32* total, const double* x, const double* d,
                      const double* mu, const double* lambda, const double* weights,
                      const double* lower, const double* upper, const I32* eqFlags,
                      const double* big, const I32* mode, double* trialF, double* g, double* c,
                      const I32* ldj, double* jac, const I32* ldq, double* qpMatrix, double* linVal,
                      SqpObjFun objfun, SqpConFun confun, const double* alpha, double* merit,
                      double* meritGrad, double* trialPoint, I32* userStatus, I32* flag) {
  const int lv = *level, nn = *n;
  if (lv >= 99) Txt("START OF SQPMER :: CALCULATE MERIT FUNCTION");
  *flag = 0;
  *userStatus = 0;
  g_trialValues = false;
  for (int j = 1; j <= nn; ++j) E(trialPoint, j) = E(x, j) + *alpha * E(d, j);
  ObjEval(level, mode, n, trialPoint, trialF, g, objfun, userStatus);
  if (*userStatus != 0) {
    if (lv >= 10) Txt("/SQPMER/ USER ROUTINE OBJFUN REQUESTED EXIT");
    *flag = 1;
    return;
  }
  const I32 skip = *auwahl == 2 ? 0 : -1;
  ConEval(level, mode, n, ml, mn, confun, trialPoint, ldq, qpMatrix, linVal, c, ldj, jac, &skip,
          userStatus);
  if (*userStatus != 0) {
    if (lv >= 10) Txt("/SQPMER/ USER ROUTINE CONFUN REQUESTED EXIT");
    *flag = 1;
    return;
  }
  g_trialValues = Odd(*mode);
  switch (*auwahl) {
    case 1:
      SQPAUG(level, n, ml, mn, trialF, trialPoint, linVal, c, mu, lower, upper, big, merit);
      break;
    case 2:
      SQPAUL(level, mode, n, ml, mn, total, trialF, g, trialPoint, linVal, c, lambda, weights,
             alpha, lower, upper, eqFlags, big, ldq, qpMatrix, merit, meritGrad);
      break;
    default:
      AupEval(level, n, ml, mn, trialF, c, weights, lower, upper, big, merit);
      break;
  }
  if (lv >= 99) Txt("END OF SQPMER ::");
}

}  // namespace

extern "C" {

void SQPAUP(const I32* level, const I32* n, const I32* ml, const I32* mn, const double* f,
            const double* c, const double* weights, const double* lower, const double* upper,
            const double* big, double* merit) {
  AupEval(level, n, ml, mn, f, c, weights, lower, upper, big, merit);
}

void SQPMER(const I32* level, const I32* auwahl, const I32* n, const I32* ml, const I32* mn,
            const I32* total, const double* x, const double* d, const double* mu,
            const double* lambda, const double* weights, const double* lower, const double* upper,
            const I32* eqFlags, const double* big, const I32* mode, double* trialF, double* g,
            double* c, const I32* ldj, double* jac, const I32* ldq, double* qpMatrix,
            double* linVal, SqpObjFun objfun, SqpConFun confun, const double* alpha, double* merit,
            double* meritGrad, double* trialPoint, I32* userStatus, I32* flag) {
  MeritEval(level, auwahl, n, ml, mn, total, x, d, mu, lambda, weights, lower, upper, eqFlags, big,
            mode, trialF, g, c, ldj, jac, ldq, qpMatrix, linVal, objfun, confun, alpha, merit,
            meritGrad, trialPoint, userStatus, flag);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Line search

namespace {

// The problem arguments of SQPMER, bundled for the bracketing and Brent
// routines, which evaluate the merit function (mode 1) at trial steps.
struct MeritCall {
  const I32* level;
  const I32* auwahl;
  const I32* n;
  const I32* ml;
  const I32* mn;
  const I32* total;
  const double* x;
  const double* d;
  const double* mu;
  const double* lambda;
  const double* weights;
  const double* lower;
  const double* upper;
  const I32* eqFlags;
  const double* big;
  double* trialF;
  double* g;
  double* c;
  const I32* ldj;
  double* jac;
  const I32* ldq;
  double* qpMatrix;
  double* linVal;
  SqpObjFun objfun;
  SqpConFun confun;
  double* meritGrad;
  double* trialPoint;

  // Merit value at step a; false when a caller routine stopped.
  bool Eval(double a, I32 mode, double* value, I32* userStatus) const {
    I32 fl = 0;
    MeritEval(level, auwahl, n, ml, mn, total, x, d, mu, lambda, weights, lower, upper, eqFlags,
              big, &mode, trialF, g, c, ldj, jac, ldq, qpMatrix, linVal, objfun, confun, &a, value,
              meritGrad, trialPoint, userStatus, &fl);
    return fl == 0;
  }

  // Merit function 3's value at step a (values only), the objective asked
  // for first: where `decided(f)` holds for the trial's objective f, the
  // constraints are not asked for, *value is f and *objectiveOnly is set
  // (the penalty adds nothing below 0, so the merit is f or more).  False
  // when a caller routine stopped.
  template <typename Decided>
  bool EvalObjectiveFirst(double a, const Decided& decided, double* value, bool* objectiveOnly,
                          I32* userStatus) const {
    const int lv = *level, nn = *n;
    const I32 mode = 1;
    *objectiveOnly = false;
    *userStatus = 0;
    g_trialValues = false;
    for (int j = 1; j <= nn; ++j) E(trialPoint, j) = E(x, j) + a * E(d, j);
    ObjEval(level, &mode, n, trialPoint, trialF, g, objfun, userStatus);
    if (*userStatus != 0) {
      if (lv >= 10) Txt("/SQPMER/ USER ROUTINE OBJFUN REQUESTED EXIT");
      return false;
    }
    if (decided(*trialF)) {
      *value = *trialF;
      *objectiveOnly = true;
      return true;
    }
    return ConstraintsAtTrial(value, userStatus);
  }

  // The constraints at the trial point of the last objective evaluation and
  // merit function 3's value there; false when a caller routine stopped.
  bool ConstraintsAtTrial(double* value, I32* userStatus) const {
    const I32 mode = 1, skip = -1;
    ConEval(level, &mode, n, ml, mn, confun, trialPoint, ldq, qpMatrix, linVal, c, ldj, jac, &skip,
            userStatus);
    if (*userStatus != 0) {
      if (*level >= 10) Txt("/SQPMER/ USER ROUTINE CONFUN REQUESTED EXIT");
      return false;
    }
    g_trialValues = true;
    AupEval(level, n, ml, mn, trialF, c, weights, lower, upper, big, value);
    return true;
  }
};

constexpr double kGold = 0.381966011;

// Golden-section bracketing of a minimum of the merit function on [a, c].
// flag 0 bracket found (a < b < c with fb below both ends), 1 collapsed
// towards a = 0, 2 collapsed towards the upper end, 3 too many rounds, 4 a
// caller routine stopped.
void SQPGBL(const MeritCall& mc, double tb, double* a, double* b, double* c, double* fa, double* fb,
            double* fc, I32* userStatus, I32* flag) {
  const int lv = *mc.level;
  if (lv >= 50) Txt("START OF SQPGBL :: BRACKETING ROUTINE FOR BRENT ");
  *flag = 0;
  const double delta = std::fabs(*c - *a) * tb;
  bool exchanged = false;
  int rounds = 0;
  double x1, x2, f1, f2;
  if (!mc.Eval(*a, 1, fa, userStatus) || !mc.Eval(*c, 1, fc, userStatus)) goto user_exit;
  if (*fc > *fa) {
    if (lv >= 40) Txt(" SQPGBL: INTERVALLGRENZEN GETAUSCHT ");
    std::swap(*a, *c);
    std::swap(*fa, *fc);
    exchanged = true;
  }
  x1 = *a + kGold * (*c - *a);
  x2 = *c - kGold * (*c - *a);
  if (!mc.Eval(x1, 1, &f1, userStatus) || !mc.Eval(x2, 1, &f2, userStatus)) goto user_exit;
  for (rounds = 1; rounds <= 200; ++rounds) {
    if (f1 < f2 && f1 < *fa) {
      *b = x1;
      *fb = f1;
      *c = x2;
      *fc = f2;
      break;
    }
    if (f2 < *fc) {
      *a = x1;
      *fa = f1;
      *b = x2;
      *fb = f2;
      break;
    }
    *a = x1;
    *fa = f1;
    if (std::fabs(*c - *a) < delta) {
      *flag = exchanged ? 1 : 2;
      break;
    }
    x1 = x2;
    f1 = f2;
    x2 = *c - kGold * (*c - *a);
    if (!mc.Eval(x2, 1, &f2, userStatus)) goto user_exit;
  }
  if (rounds > 200) {
    Txt(" FEHLER IN SQPGBL");
    Txt(" MIN-SUCHE (SQPGBL) ABGEBROCHEN ");
    TxtI(" MAXIMALE ANZAHL DER FKT-AUSW. ERREICHT =", 200);
    *flag = 3;
    rounds = 200;
  }
  if (exchanged) {
    if (lv >= 30) Txt(" INTERVALLGRENZEN RUECKGETAUSCHT || ");
    std::swap(*a, *c);
    std::swap(*fa, *fc);
  }
  if (lv >= 40) {
    Txt(" ERMITTELTES ERGEBNIS IN SQPGBL: ");
    TxtD(" A =", *a);
    TxtD(" FA =", *fa);
    TxtD(" B =", *b);
    TxtD(" FB =", *fb);
    TxtD(" F =", *c);
    TxtD(" FF =", *fc);
    TxtI("NO OF ITERATIONS =", rounds);
  }
  goto done;
user_exit:
  if (lv >= 10) Txt("/SQPGBL/ USER ROUTINE REQUESTED EXIT");
  *flag = 4;
done:
  if (lv >= 50) {
    Txt("END OF SQPGBL ::");
    TxtI("MESSAGE FLAG RETURNED IS ", *flag);
  }
}

// Brent's minimisation without derivatives on the bracket [ax, cx].  flag 0
// minimum found (*xmin, *fmin); 1 iteration limit; 2 a caller routine
// stopped.
void SQPBRT(const MeritCall& mc, double ax, double cx, double tb, double* xmin, double* fmin,
            I32* userStatus, I32* flag) {
  const int lv = *mc.level;
  if (lv >= 50) Txt("START OF SQPBRT :: BRET ALGORITHM FOR UNIVARIATE MIN");
  constexpr double kCGold = 0.381966;
  constexpr double kZeps = 1e-10;
  *flag = 0;
  double a = std::fmin(ax, cx), b = std::fmax(ax, cx);
  double x = b, w = b, v = b, e = 0.0, d = 0.0;
  double fx;
  int it = 0;
  bool done = false;
  if (!mc.Eval(x, 1, &fx, userStatus)) {
    *flag = 2;
  } else {
    double fw = fx, fv = fx;
    for (it = 1; it <= 100; ++it) {
      const double xm = 0.5 * (a + b);
      const double tol1 = tb * std::fabs(x) + kZeps;
      const double tol2 = 2.0 * tol1;
      if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
        *xmin = x;
        if (!mc.Eval(x, 1, fmin, userStatus)) {
          *flag = 2;
        } else if (lv >= 30) {
          Txt(" ABBRUCHBEDINGUNGEN ERFUELLT");
          TxtD("  AN T = ", *xmin);
          TxtD(" MIT FUNKTIONSWERT", *fmin);
        }
        done = true;
        break;
      }
      const auto sign = [](double magnitude, double of) { return std::copysign(magnitude, of); };
      if (!brent_detail::ParabolicStep(a, b, x, w, v, fx, fw, fv, xm, tol1, tol2, sign, &d, &e)) {
        e = (x < xm ? b : a) - x;
        d = kCGold * e;
      }
      const double u = std::fabs(d) >= tol1 ? x + d : x + std::copysign(tol1, d);
      double fu;
      if (!mc.Eval(u, 1, &fu, userStatus)) {
        *flag = 2;
        done = true;
        break;
      }
      brent_detail::TakeTrial(u, fu, &a, &b, &x, &w, &v, &fx, &fw, &fv);
    }
    if (!done) *flag = 1;
  }
  if (*flag == 2 && lv >= 10) Txt("/SQPBRT/ USER ROUTINE REQUESTED EXIT");
  if (lv >= 50) {
    TxtI(" NUMBER OF ITERATIONS NEEDED = ", it > 100 ? 100 : it);
    Txt(" END OF SQPBRT ::");
    TxtI("MESSAGE FLAG RETUNED IS = ", *flag);
  }
}

}  // namespace

extern "C" {

void SQPLIN(const I32* level, const I32* auwahl, const I32* n, const I32* ml, const I32* mn,
            const I32* total, const I32* lda, const double* a, double* x, double* d, double* lambda,
            const double* mu, const double* weights, const double* lower, const double* upper,
            const double* qpTol, const I32* eqFlags, const double* big, I32* qpStat, I32* indexWork,
            double* trialF, double* g, double* c, const I32* ldj, double* jac, const I32* ldq,
            double* qpMatrix, double* linVal, SqpObjFun objfun, SqpConFun confun, const double* eta,
            const double* beta, double* alpha, double* trialPoint, double* meritGrad,
            I32* userStatus, I32* flag) {
  const int lv = *level, nn = *n, nl = *ml, nt = *total;
  if (lv >= 50) Txt("START OF SQPLIN : LINE SEARCH IN MERIT FUNCTION");
  *flag = 0;
  *userStatus = 0;
  g_share.stepNormSq = 0.0;
  g_fullStep.held = false;
  const double eps = Eps();
  const double s = std::sqrt(eps);
  const MeritCall mc{level,    auwahl, n,      ml,      mn,        total,     x,
                     d,        mu,     lambda, weights, lower,     upper,     eqFlags,
                     big,      trialF, g,      c,       ldj,       jac,       ldq,
                     qpMatrix, linVal, objfun, confun,  meritGrad, trialPoint};
  bool takeStep = false;

  switch (*auwahl) {
    case 1: {
      const double tb = s / (*eta * *eta * *eta);
      // A·d in the trial-point vector; all variables and linear constraints
      // free; their tolerances in problem order in the merit-gradient work.
      for (int i = 1; i <= nl; ++i) {
        double sum = 0.0;
        for (int j = 1; j <= nn; ++j) sum += M(a, *lda, i, j) * E(d, j);
        E(trialPoint, i) = sum;
      }
      const I32 nfree = nn + nl;
      for (int i = 1; i <= nfree; ++i) E(indexWork, i) = i;
      E(d, nn + 1) = 0.0;
      for (int i = 1; i <= nn; ++i) E(meritGrad, i) = E(qpTol, i);
      for (int j = 1; j <= nl; ++j) E(meritGrad, nn + j) = E(qpTol, nn + 1 + j);
      const I32 nvio = 0, nearv = 0;
      double stpmax = 0.0, dpiv = 0.0;
      I32 atlowr = 0, jadd = 0, infstp = 0;
      QPCON(level, n, ml, &nfree, &nvio, indexWork, indexWork, qpStat, lower, upper, meritGrad, big,
            x, linVal, trialPoint, d, &nearv, &stpmax, &dpiv, &atlowr, &jadd, big, &s, &infstp);
      const double upperStep = std::fmin(std::fmax(stpmax, 1.0), 10.0);
      if (lv >= 20) TxtD("UPPER BOUND ON STEP IS ", upperStep);
      double ba = 0.0, bb = 0.0, bc = upperStep, fa = 0.0, fb = 0.0, fc = 0.0;
      I32 gfl = 0;
      SQPGBL(mc, tb, &ba, &bb, &bc, &fa, &fb, &fc, userStatus, &gfl);
      if (lv >= 20) {
        TxtD("VALUE OF LOWER ALFA :", ba);
        TxtD("VALUE OF MERIT FUNCTION FOR ALFA=LOWER IS :", fa);
        TxtD("VALUE OF MIDDLE ALFA :", bb);
        TxtD("VALUE OF MERIT FUNCTION FOR ALFA = MIDDLE IS :", fb);
        TxtD("VALUE OF UPPER ALFA :", bc);
        TxtD("VALUE OF MERIT FUNCTION FOR ALFA = UPPER IS :", fc);
      }
      if (gfl == 1) {
        if (g_share.dirNormSq < 1.0 / s) {
          if (lv >= 1) Txt("WARNING :- /SQPLIN/ LINE SEARCH RETURNED ZERO SEARCH");
          g_step = 0.0;
          *flag = 1;
        } else {
          if (lv >= 1) Txt("WARNING :- /SQPLIN/ TAKING STEP WITH UNIT NORM");
          g_step = 1.0 / std::sqrt(g_share.dirNormSq);
          *flag = -1;
          takeStep = true;
        }
      } else if (gfl == 2) {
        g_step = upperStep;
        if (lv >= 20) TxtD("/SQPLIN/ LINE SEARCH STEP SET AT UPPER BOUND", g_step);
        *flag = -2;
        takeStep = true;
      } else if (gfl == 3) {
        if (lv >= 1) Txt("ERROR :- /SQPLIN/ TOO MANY ITERATIONS IN SQPGBL");
        *flag = 1;
      } else if (gfl == 4) {
        if (lv >= 10) Txt("/SQPLIN/ USER ROUTINUE REQUESTED EXIT IN SQPGBL");
        *flag = 10;
      } else {
        double xmin = 0.0, fmin = 0.0;
        I32 bfl = 0;
        SQPBRT(mc, ba, bc, tb, &xmin, &fmin, userStatus, &bfl);
        if (bfl == 1) {
          if (lv >= 1) Txt("ERROR :- /SQPLIN/ TOO MANY ITERATIONS IN SQPBRT");
          *flag = 2;
        } else if (bfl == 2) {
          if (lv >= 10) Txt("/SQPLIN/ USER ROUTINUE REQUESTED EXIT IN SQPBRT");
          *flag = 10;
        } else {
          g_step = xmin;
          takeStep = true;
        }
      }
      break;
    }
    case 2: {
      double m0 = 0.0;
      if (!mc.Eval(0.0, 3, &m0, userStatus)) {
        if (lv >= 10) Txt("/SQPLIN/ USER ROUTINUE REQUESTED EXIT IN SQPMER");
        *flag = 10;
        break;
      }
      double d0 = 0.0;
      for (int j = 1; j <= nn; ++j) d0 += E(meritGrad, j) * E(d, j);
      for (int i = 1; i <= nt; ++i) d0 += E(meritGrad, nn + i) * E(weights, i);
      if (lv >= 20) {
        TxtD("WERT DER MERITFKT. FUER ALFA=0:", m0);
        TxtD("ABLEITUNG DER MERITFKT. FUER ALFA=0:", d0);
      }
      double bt = 1.0;
      bool decided = false;
      for (int trial = 1; trial <= 51 && !decided; ++trial) {
        double m = 0.0;
        if (!mc.Eval(bt, 1, &m, userStatus)) {
          if (lv >= 10) Txt("/SQPLIN/ USER ROUTINUE REQUESTED EXIT IN SQPMER");
          *flag = 10;
          decided = true;
          break;
        }
        if (lv >= 20) {
          TxtD("BETAI=", bt);
          TxtD("WERT DER MERITFKT. FUER ALFA=BETAI:", m);
        }
        if (m <= m0 + *eta * d0 * bt) {
          g_step = bt;
          takeStep = true;
          decided = true;
        } else if (bt <= eps) {
          if (lv >= 1) Txt("FEHLER:-/SQPLIN/ ZU KLEINE SCHRITTWEITE");
          *flag = 1;
          decided = true;
        } else {
          bt *= *beta;
        }
      }
      if (!decided) {
        if (lv >= 1) Txt("FEHLER:-/SQPLIN/ ZU VIELE ITERATIONEN");
        *flag = 1;
      }
      break;
    }
    case 3: {
      // gᵀd before any trial: an evaluation may write g.
      double gd = 0.0;
      for (int j = 1; j <= nn; ++j) gd += E(g, j) * E(d, j);
      double m0 = 0.0, m = 0.0, f0 = 0.0;
      bool stopped = false;
      // The merit's slope at the step 0, bounded from above: the direction
      // meets the linearised constraints, relaxed by δ = d(n+1) in [0, 1],
      // so each violation falls at least at (1 - δ) times its own size, and
      // the penalty term m0 - f0 at least at that rate.  Where it is a
      // descent slope, each cut step is the minimiser of the parabola
      // through the merit at 0 (value and slope) and at the rejected step,
      // kept within [0.1, min(β, 0.5)] times that step.  (Cutting by β alone spent
      // four or five trials where the quasi-Newton matrix was the identity
      // on a steep objective, and ended on a step up to twice the
      // parabola's.)
      const double relax = std::fmin(1.0, std::fmax(0.0, E(d, nn + 1)));
      double slope = 0.0;
      bool interpolate = false;
      const auto setSlope = [&]() {
        slope = gd - (1.0 - relax) * (m0 - f0);
        interpolate = slope < 0.0 && std::isfinite(slope);
      };
      // The step after a rejected trial at bt whose merit is mt.
      const auto cutStep = [&](double bt, double mt) {
        double next = bt * *beta;
        if (interpolate) {
          const double q = -slope * bt * bt / (2.0 * (mt - m0 - slope * bt));
          if (std::isfinite(q)) next = std::fmin(std::fmin(next, 0.5 * bt), std::fmax(0.1 * bt, q));
        }
        return next;
      };
      // A trial whose objective alone exceeds m0 is rejected, since the
      // merit is the objective or more; the step after it is the same for
      // any merit from that objective up when it is the tenth of the trial
      // (the parabola's minimiser only falls as the merit rises) or a cut
      // by β.  Such a trial needs no constraint values.  (The trace from
      // level 20 on prints the merit of every trial.)
      const bool objectiveFirst = lv < 20;
      double trialStep = 1.0;
      const auto decidedByObjective = [&](double ft) {
        if (!(ft > m0)) return false;
        if (!interpolate) return true;
        const double q = -slope * trialStep * trialStep / (2.0 * (ft - m0 - slope * trialStep));
        return std::isfinite(q) && q <= 0.1 * trialStep;
      };
      bool objectiveOnly = false;
      const auto trial = [&](double bt) {
        trialStep = bt;
        if (!objectiveFirst) return mc.Eval(bt, 1, &m, userStatus);
        return mc.EvalObjectiveFirst(bt, decidedByObjective, &m, &objectiveOnly, userStatus);
      };
      if (g_fAtX != nullptr) {
        AupEval(level, n, ml, mn, g_fAtX, c, weights, lower, upper, big, &m0);
        f0 = *g_fAtX;
        setSlope();
        if (std::all_of(d, d + nn, [](double v) { return v == 0.0; })) {
          // A zero direction (the subproblem's answer where the last step
          // ended at its solution): the full step's trial point is x, whose
          // values *f and c hold, so its merit is m0 without asking the
          // caller's routines.
          for (int j = 1; j <= nn; ++j) E(trialPoint, j) = E(x, j) + 1.0 * E(d, j);
          *trialF = f0;
          m = m0;
          g_trialValues = true;
        } else {
          stopped = !trial(1.0);
        }
      } else {
        stopped = !mc.Eval(0.0, 1, &m0, userStatus);
        f0 = *trialF;
        setSlope();
        stopped = stopped || !trial(1.0);
      }
      if (stopped) {
        if (lv >= 10) Txt("/SQPLIN/ USER ROUTINUE REQUESTED EXIT IN SQPMER");
        *flag = 10;
        break;
      }
      if (lv >= 20) TxtD("PENFKT(1)-PENFKT(0)=", m - m0);
      g_fullStep = {!objectiveOnly, m0, f0, m, *trialF};
      double bt = 1.0;
      bool decided = false;
      for (int test = 1; test <= 50; ++test) {
        if (!objectiveOnly && m <= m0) {
          g_step = bt;
          takeStep = true;
          decided = true;
          break;
        }
        // A trial decided by its objective: the cut is a tenth of it (see
        // above) or a cut by β.
        const double next = objectiveOnly && interpolate
                                ? std::fmin(std::fmin(bt * *beta, 0.5 * bt), 0.1 * bt)
                                : cutStep(bt, m);
        if (next <= eps) {
          if (lv >= 1) Txt("FEHLER:-/SQPLIN/ ZU KLEINE SCHRITTWEITE");
          *flag = 1;
          decided = true;
          break;
        }
        bt = next;
        if (!trial(bt)) {
          if (lv >= 10) Txt("/SQPLIN/ USER ROUTINUE REQUESTED EXIT IN SQPMER");
          *flag = 10;
          decided = true;
          break;
        }
      }
      if (!decided) {
        if (lv >= 1) Txt("FEHLER:-/SQPLIN/ ZU VIELE ITERATIONEN");
        *flag = 1;
      }
      // A search that ends on a trial decided by its objective leaves that
      // trial's constraint values behind, as every other search does.
      if (*flag == 1 && objectiveOnly && !mc.ConstraintsAtTrial(&m, userStatus)) *flag = 10;
      break;
    }
    default:  // merit function 0: the step of the previous search
      takeStep = true;
      break;
  }

  if (takeStep) {
    const double al = g_step;
    double sq = 0.0, xn = 0.0;
    for (int j = 1; j <= nn; ++j) {
      const double delta = al * E(d, j);
      sq += delta * delta;
      E(x, j) += delta;
      xn += E(x, j) * E(x, j);
    }
    g_share.stepNormSq = sq;
    g_share.xNorm = std::sqrt(xn);
    for (int i = 1; i <= nt; ++i) {
      const double m = E(mu, i <= nn ? i : i + 1);
      E(lambda, i) = al < 1.0 ? E(lambda, i) + al * (m - E(lambda, i)) : m;
    }
  }
  *alpha = g_step;
  if (lv >= 50) Txt("END OF SQPLIN ::");
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Set-up and the iteration

extern "C" {

// Set-up before the iteration: the QP arrays from the problem, B = I and
// cleared multipliers and status at a cold start.  *error = 0.
static void SQPCKP(I32* maxIter, const I32* level, const I32* n, const I32* ml, const I32* total,
                   const I32* lda, const double* a, const I32* ldq, double* qpMatrix,
                   const I32* ldh, double* factors, const double* lower, const double* upper,
                   double* qpLow, double* qpUpp, const I32* cold, double* qpTol, const double* tol,
                   I32* qpStat, I32* finalStat, const double* x, double* d, double* mult,
                   I32* error) {
  const int lv = *level, nn = *n, nl = *ml, nt = *total, lq = *ldq;
  if (lv >= 50) Txt("START OF SQPCKP : SET AND CHECK PARAMETERS");
  *error = 0;
  const double s = SqrtEps();
  if (*maxIter < 0) {
    *maxIter = 50;
    if (lv >= 10) Txt("WARNING :- SQP MAX. NUMBER OF ITERATION RESET TO DEFAULT");
  }
  if (Odd(*cold)) {
    SetIdentity(nn, *ldh, factors);
    for (int i = 1; i <= nt; ++i) {
      E(mult, i) = 0.0;
      E(finalStat, i) = 0;
    }
  }
  for (int j = 1; j <= nn; ++j) {
    E(d, j) = E(x, j);
    E(qpLow, j) = E(lower, j);
    E(qpUpp, j) = E(upper, j);
    E(qpTol, j) = E(tol, j);
    E(qpStat, j) = E(finalStat, j);
    for (int i = 1; i <= nl; ++i) M(qpMatrix, lq, i, j) = M(a, *lda, i, j);
  }
  for (int i = 1; i <= nl; ++i) M(qpMatrix, lq, i, nn + 1) = 0.0;
  for (int i = nn + 1; i <= nt; ++i) {
    E(qpLow, i + 1) = E(lower, i);
    E(qpUpp, i + 1) = E(upper, i);
    E(qpTol, i + 1) = E(tol, i);
    E(qpStat, i + 1) = E(finalStat, i);
  }
  E(d, nn + 1) = 0.0;
  E(qpLow, nn + 1) = 0.0;
  E(qpUpp, nn + 1) = 0.0;
  E(qpTol, nn + 1) = s;
  E(qpStat, nn + 1) = 0;
  g_share.deltaCurvature = 1.0;
  if (Odd(*cold)) {
    g_share.curvatureMin = 1.0;
    g_share.rho = 1.1;
    g_share.rhoFactor = 1.1;
  } else if (g_lastRhoFactor > 1.0 && g_lastRho > 0.0) {
    g_share.curvatureMin = g_lastCurvatureMin;
    g_share.rho = g_lastRho;
    g_share.rhoFactor = g_lastRhoFactor;
  } else {
    g_share.curvatureMin = 1.0;
    g_share.rho = 1.1;
    g_share.rhoFactor = 1.1;
  }
}

void SQPDIW(I32* maxIter, const I32* msgLevel, I32* auwahl, const I32* n, const I32* ml,
            const I32* mn, const I32* total, const I32* lda, const I32* ldq, const I32* ldh,
            const I32* ldj, const double* big, const double* tauF, const double* eta,
            const double* beta, const double* a, const double* lower, const double* upper,
            const double* tol, SqpConFun confun, SqpObjFun objfun, const I32* cold, double* x,
            double* qpMatrix, double* bd, double* d, double* qpTol, I32* eqFlags, double* gradLNew,
            double* gradLOld, double* qpLow, I32* qpStat, double* qpMult, double* weights,
            double* qpUpp, double* work1, double* work2, double* work3, double* qpLin,
            I32* finalStat, double* factors, I32* iter, double* linVal, double* c, double* jac,
            double* f, double* g, double* mult, I32* flag) {
  *flag = 0;
  I32 st = 0;
  SQPINI(&st);
  // The thread's state, looked up once.
  SqpShare& sh = g_share;
  double& stepLength = g_step;
  I32& qpIterations = g_itqp;
  double& trialObjective = g_trialF;
  bool& trialHeld = g_trialValues;
  const double*& searchFAtX = g_fAtX;
  std::vector<double>& oldGradient = g_oldPoint;
  std::vector<double>& oldConstraintRows = g_oldRows;
  std::vector<double>& polishPoint = g_polishPoint;
  std::vector<double>& stepStart = g_stepStart;
  std::vector<double>& stepStartC = g_stepStartC;
  std::vector<double>& qpMultipliersV = g_qpMultipliers;
  std::vector<double>& qpGradNew = g_qpGradNew;
  std::vector<double>& qpGradOld = g_qpGradOld;
  const double& convC4 = g_c4;
  // The QP's factorisation forms its Hessian products four at a time.
  if (g_wideLanes) QpSetHessianBlock(SQPHES, SQPHES4);
  *iter = 0;
  const bool coldStart = Odd(*cold);
  if (coldStart) *f = 0.0;
  double dbdsav = 0.0;
  const I32 level = *msgLevel % 100;
  const int lv = level, nn = *n, nl = *ml, nm = *mn, nt = *total, lq = *ldq;
  const double bg = *big;
  if (lv >= 50) Txt("START OF SPQDIW : MAIN ROUTINE OF SQP ");
  if (lv >= 5) {
    Txt("PROBLEM SIZE IS ::");
    TxtI("NUMBER OF VARIABLES IS:", nn);
    TxtI("NUMBER OF LINEAR CONSTRAINTS IS:", nl);
    TxtI("NUMBER OF NON-LINEAR CONSTRAINTS IS:", nm);
    if (!coldStart) Txt("WARMSTART");
  }
  const double eps = Eps();
  I32 err = 0;
  SQPCKP(maxIter, &level, n, ml, total, lda, a, ldq, qpMatrix, ldh, factors, lower, upper, qpLow,
         qpUpp, cold, qpTol, tol, qpStat, finalStat, x, d, mult, &err);
  if (*auwahl < 0 || *auwahl > 3) {
    *auwahl = 3;
    if (lv >= 1) TxtI("WARNING:AUWAHL SET TO ", *auwahl);
  }
  for (int i = 1; i <= nt; ++i) E(weights, i) = 0.0;
  if (lv >= 10) Vec("INITIAL X POINT", d, nn);

  const I32 maxitn = 100;
  const I32 nv = nn + 1;
  const I32 mFirst = nl;
  const I32 mAll = nl + nm;
  const I32 kTrue = -1, kFalse = 0;
  const I32 mode3 = 3;
  const I32 noSkip = 0;
  double qpObj = 0.0, nrmg = 0.0, ztgnrm = 0.0;
  I32 qpFlag = 0;
  I32 userStatus = 0;
  bool writeFinalStatus = true;

  auto solveQp = [&](const I32* m, I32 qpCold, I32 lp, I32 vertex) {
    QPDIW(&maxitn, &nv, m, ldq, qpMatrix, qpLin, const_cast<I32*>(ldh), const_cast<I32*>(n),
          factors, SQPHES, qpLow, qpUpp, big, qpTol, qpStat, &qpCold, &lp, &vertex, d, &qpObj,
          qpMult, &qpIterations, &nrmg, &ztgnrm, &qpFlag);
    return qpFlag == 0 || qpFlag == -1;
  };
  // Evaluates constraints and objective at p (values and derivatives, or
  // with mode 2 the derivatives alone); false (result set) when a caller
  // routine stopped.
  auto evaluate = [&](const double* p, const I32* mode) {
    ConEval(&level, mode, n, ml, mn, confun, p, ldq, qpMatrix, linVal, c, ldj, jac, &noSkip,
            &userStatus);
    if (userStatus != 0) {
      if (lv >= 10) Txt("/SQPDIW/ USER ROUTINE REQUESTED EXIT FROM CONFUN");
      *flag = userStatus;
      return false;
    }
    ObjEval(&level, mode, n, p, f, g, objfun, &userStatus);
    if (userStatus != 0) {
      if (lv >= 10) Txt("/SQPDIW/ USER ROUTINE REQUESTED EXIT FROM OBJFUN");
      *flag = userStatus;
      return false;
    }
    return true;
  };
  // The derivatives at the point the line search stepped to.  Its last trial
  // was that point in the usual case: the objective and constraint values of
  // that evaluation stand, and the caller's routines are asked for the
  // derivatives only.
  const I32 mode2 = 2;
  auto evaluateAfterSearch = [&]() {
    if (!trialHeld || !std::equal(x, x + nn, work2)) return evaluate(x, &mode3);
    if (!evaluate(x, &mode2)) return false;
    *f = trialObjective;
    return true;
  };

  // The QP at x: bounds shifted to the step, linearised constraints; with
  // `feasibilityOnly` the objective's gradient left out, so that the QP
  // gives the shortest step (in B's norm) onto the linearised constraints.
  // The nonlinear constraints' values and the linear ones are those of `cp`
  // and `lp` (those at x but in a correction of the step, see below).
  auto setUpQpWith = [&](const double* cp, const double* lp, bool feasibilityOnly) {
    for (int i = 1; i <= nn; ++i) {
      if (E(lower, i) > -bg) E(qpLow, i) = E(lower, i) - E(x, i);
      if (E(upper, i) < bg) E(qpUpp, i) = E(upper, i) - E(x, i);
      E(qpLin, i) = feasibilityOnly ? 0.0 : E(g, i);
      E(d, i) = 0.0;
    }
    E(qpLin, nv) = 0.0;
    E(qpLow, nv) = 0.0;
    E(qpUpp, nv) = 0.0;
    E(d, nv) = 0.0;
    for (int j = 1; j <= nl; ++j) {
      const int pi = nn + j;
      if (E(lower, pi) > -bg) E(qpLow, pi + 1) = E(lower, pi) - E(lp, j);
      if (E(upper, pi) < bg) E(qpUpp, pi + 1) = E(upper, pi) - E(lp, j);
    }
    for (int k = 1; k <= nm; ++k) {
      const int pi = nn + nl + k;
      const double ck = E(cp, k);
      if (E(lower, pi) > -bg) {
        E(qpLow, pi + 1) = E(lower, pi) - ck;
        if (E(lower, pi) > ck) M(qpMatrix, lq, nl + k, nv) = E(lower, pi) - ck;
      }
      if (E(upper, pi) < bg) {
        E(qpUpp, pi + 1) = E(upper, pi) - ck;
        if (E(upper, pi) < ck) M(qpMatrix, lq, nl + k, nv) = E(upper, pi) - ck;
      }
    }
  };
  auto setUpQp = [&](bool feasibilityOnly) { setUpQpWith(c, linVal, feasibilityOnly); };
  // The status of every entry from its value at x.
  auto setStatus = [&]() {
    for (int i = 1; i <= nt; ++i) {
      if (std::fabs(E(mult, i)) < eps) E(mult, i) = 0.0;
      double v;
      if (i <= nn) {
        v = E(x, i);
      } else if (i <= nn + nl) {
        v = E(linVal, i - nn);
      } else {
        v = E(c, i - nn - nl);
      }
      const double l = E(lower, i), u = E(upper, i), t = E(tol, i);
      const bool eq = Odd(E(eqFlags, i));
      I32& status = E(qpStat, i <= nn ? i : i + 1);
      if (v < l - t) {
        status = -1;
      } else if (std::fabs(v - l) < t) {
        status = eq ? 3 : 1;
      } else if (v > l + t && v < u - t) {
        status = 0;
      } else if (std::fabs(v - u) < t) {
        status = eq ? 3 : 2;
      } else if (v > u + t) {
        status = -2;
      }
    }
  };
  // How far the general constraints at x lie outside their bounds, each
  // violation over its tolerance; the largest.
  auto violation = [&]() {
    double worst = 0.0;
    for (int i = nn + 1; i <= nt; ++i) {
      const double v = i <= nn + nl ? E(linVal, i - nn) : E(c, i - nn - nl);
      const double l = E(lower, i), u = E(upper, i), t = E(tol, i);
      double r = 0.0;
      if (l > -bg && v < l) r = l - v;
      if (u < bg && v > u) r = std::fmax(r, v - u);
      worst = std::fmax(worst, r / t);
    }
    return worst;
  };

  // Whether the flags of the last convergence test (after a subproblem,
  // `relaxed` or not) end the run: all five tests passed; or the emergency
  // stop on a negligible direction of the unrelaxed subproblem where the
  // new point is feasible, its projected gradient small and its active
  // multipliers of the right size: only the progress tests (step and change
  // of f, which the previous, longer step failed) are left, and the step
  // was negligible.
  auto convergedAt = [&](bool relaxed) {
    bool all = true;
    for (int i = 0; i < 5; ++i) all = all && Odd(sh.conv[i]);
    return all || (!relaxed && Odd(sh.emergency[0]) && Odd(sh.conv[0]) && Odd(sh.conv[1]) &&
                   Odd(sh.conv[4]));
  };

  // The rows the quasi-Newton update reads at the old point: every
  // constraint row (the first ml + mn of each column), the variables'
  // columns, in the layout of the QP matrix.
  const std::size_t oldRows = static_cast<std::size_t>(lq) * nn;
  Hold(oldGradient, static_cast<std::size_t>(nn));
  Hold(oldConstraintRows, oldRows);
  Hold(polishPoint, static_cast<std::size_t>(nn));
  Hold(stepStart, static_cast<std::size_t>(nn));
  Hold(stepStartC, static_cast<std::size_t>(nm));
  // Convergence tests passed on a stall and gone on past in this run.
  int stallPasses = 0;
  // The objective where the convergence test first passed but stood on a
  // stall: a later stop that finds nothing better to do (a negligible
  // direction or step, no acceptable step, the iteration limit) at a
  // feasible point no worse ends the run as converged.
  double passedF = 0.0;
  auto passedBefore = [&]() {
    return stallPasses > 0 && Odd(sh.conv[0]) && *f <= passedF + (std::fabs(passedF) + 1.0) * *tauF;
  };
  // Whether the convergence test stands on a stall rather than on the
  // optimum.  Its progress tests (a short step, a small change of f) hold
  // wherever the quasi-Newton matrix B holds far more curvature than the
  // Lagrangian has, as at a degenerate optimum (a quartic or sextic term):
  // the steps come out short because B says so, and Powell's damping lets
  // B's curvature along a step fall by five at most in one update.  A
  // stall: along the last step s the Lagrangian still descends at the new
  // point, and B's curvature there is more than five times what the
  // Lagrangian showed, beyond the rounding level of f.  Towards a regular
  // optimum the steps approach Newton's, and B's curvature along them the
  // Lagrangian's (the step ends near the minimum along s).  `slope` is the
  // Lagrangian's slope at the new point along s, `curvature` the change of
  // its slope along s, `modelCurvature` sᵀBs.
  auto stalled = [&](double slope, double curvature, double modelCurvature) {
    if (!(slope < 0.0) || !(curvature < 0.2 * modelCurvature)) return false;
    return modelCurvature > 1e3 * eps * (std::fabs(*f) + 1.0);
  };
  Hold(qpMultipliersV, static_cast<std::size_t>(nt));
  Hold(qpGradNew, static_cast<std::size_t>(nn));
  Hold(qpGradOld, static_cast<std::size_t>(nn));
  // Successive updates that only stale multipliers damped, and whether the
  // updates take the QP's multipliers for the rest of the run.
  int staleUpdates = 0;
  bool qpMultipliersInUpdate = false;

  // Steps cut short by the constraints' curvature.  Where the Lagrangian is
  // flat along a valley of the constraints (the multipliers' terms of the
  // constraints' curvature cancel, or are small), the quasi-Newton matrix is
  // flat there too and the subproblem's step runs far along the valley's
  // tangent; the constraints bend away from it, and at the full step their
  // violation, weighed by the penalty function, outweighs the objective's
  // fall.  The line search then takes a hundredth of the step or less, the
  // next subproblem proposes the same long step, and the run creeps along
  // the valley into its iteration limit (a seated reach of the Man, the
  // posture model flat along a valley of the hand's held point: 400
  // iterations at steps of a thousandth, the objective falling by 3e-6 at
  // each, the point 0.2 to 0.4 mm off at the full steps).  After
  // kCurvedSteps such iterations in a row, each full step that the penalty
  // function would reject is corrected first: the subproblem again, its
  // constraints' linearisation shifted to meet their values at the full
  // step's point (c(x+p) - A·p), gives a step whose point lies nearer the
  // constraints at the same progress along them (a second-order
  // correction); up to kCorrectionRounds rounds while the violation falls.
  // A corrected step whose merit lies below x's replaces the step;
  // otherwise the line search goes on along the subproblem's own.  The
  // corrections end after kCurvedSteps of them in a row have failed.
  int curvedSteps = 0, failedCorrections = 0;
  bool correcting = false;
  Hold(g_correctionPoint, static_cast<std::size_t>(nn));
  Hold(g_correctionValues, static_cast<std::size_t>(nm));
  Hold(g_correctionKept, static_cast<std::size_t>(2 * (nt + 1) + nv + mAll));
  if (g_correctionStatus.size() < static_cast<std::size_t>(nt + 1))
    g_correctionStatus.resize(nt + 1);
  // False when a caller routine stopped (*flag set).
  auto correctStep = [&]() {
    const I32 values = 1, skip = -1;
    double* p = g_correctionPoint.data();
    double* cp = g_correctionValues.data();
    // The merit at x and at the full step.
    double m0 = 0.0, fp = 0.0, mp = 0.0;
    AupEval(&level, n, ml, mn, f, c, weights, lower, upper, big, &m0);
    const auto meritAt = [&](double* merit) {
      ObjEval(&level, &values, n, p, &fp, g, objfun, &userStatus);
      if (userStatus == 0)
        ConEval(&level, &values, n, ml, mn, confun, p, ldq, qpMatrix, linVal, cp, ldj, jac, &skip,
                &userStatus);
      if (userStatus != 0) {
        *flag = userStatus;
        return false;
      }
      AupEval(&level, n, ml, mn, &fp, cp, weights, lower, upper, big, merit);
      return true;
    };
    for (int j = 1; j <= nn; ++j) p[j - 1] = E(x, j) + E(d, j);
    if (!meritAt(&mp)) return false;
    if (mp <= m0) return true;
    // The subproblem's results, kept: its direction, multipliers and
    // statuses stand for this iteration unless a correction replaces the
    // direction.  (Its bounds are set up afresh by the next subproblem.)
    double* kept = g_correctionKept.data();
    double* keptD = kept + (nt + 1);
    double* keptColumn = keptD + nv;
    std::copy(qpMult, qpMult + nt + 1, kept);
    std::copy(d, d + nv, keptD);
    for (int i = 1; i <= mAll; ++i) keptColumn[i - 1] = M(qpMatrix, lq, i, nv);
    std::copy(qpStat, qpStat + nt + 1, g_correctionStatus.begin());
    const double keptNrmg = nrmg, keptZtgnrm = ztgnrm, keptObj = qpObj;
    const I32 keptIterations = qpIterations, keptFlag = qpFlag;
    bool better = false;
    double violation = mp - fp;
    for (int round = 0; round < kCorrectionRounds && !better; ++round) {
      for (int k = 1; k <= nm; ++k) {
        double ap = 0.0;
        for (int j = 1; j <= nn; ++j) ap += M(qpMatrix, lq, nl + k, j) * (p[j - 1] - E(x, j));
        cp[k - 1] -= ap;
      }
      setUpQpWith(cp, linVal, false);
      if (!solveQp(&mAll, kFalse, kFalse, kFalse)) break;
      for (int j = 1; j <= nn; ++j) p[j - 1] = E(x, j) + E(d, j);
      double merit = 0.0;
      if (!meritAt(&merit)) return false;
      better = merit < m0;
      if (!(merit - fp < violation)) break;
      violation = merit - fp;
    }
    if (better) {
      std::copy(d, d + nn, keptD);
      failedCorrections = 0;
    } else {
      ++failedCorrections;
    }
    std::copy(kept, kept + nt + 1, qpMult);
    std::copy(keptD, keptD + nv, d);
    for (int i = 1; i <= mAll; ++i) M(qpMatrix, lq, i, nv) = keptColumn[i - 1];
    std::copy(g_correctionStatus.begin(), g_correctionStatus.begin() + nt + 1, qpStat);
    nrmg = keptNrmg;
    ztgnrm = keptZtgnrm;
    qpObj = keptObj;
    qpIterations = keptIterations;
    qpFlag = keptFlag;
    if (failedCorrections >= kCurvedSteps) {
      correcting = false;
      curvedSteps = failedCorrections = 0;
    }
    return true;
  };

  // The relaxed phase: its successive iterations since the constraints'
  // violation last fell below kRelaxedProgress times the least seen in it.
  int relaxedStalls = 0;
  double relaxedLeast = 0.0;
  bool run = true;
  // *f and c hold the values at x: after every evaluation there (a warm
  // start's values are the caller's).
  bool valuesAtX = false;
  // The first QP, an LP, moves x onto the linear constraints and the
  // bounds.  Without linear constraints, from an x within its bounds (every
  // check of the QP passing, nothing to trace), it would return x itself:
  // it is left out, and made only where a run ends before the first
  // iteration's QP, whose statuses it would leave.
  auto trivialStart = [&]() {
    if (nl != 0 || nv > kQpMaxVariables || *maxIter < 1 || lv >= 25 || !(bg > 0.0)) return false;
    I32 qpLevel = 0, status = 0;
    INQMSL(&qpLevel, &status);
    if (qpLevel > 0) return false;
    const double least = SqrtEps();  // the least tolerance of the QP
    for (int j = 1; j <= nn; ++j) {
      const double v = E(x, j), l = E(lower, j), u = E(upper, j);
      const double t = E(tol, j) >= least ? E(tol, j) : least;
      if (!std::isfinite(v) || std::isnan(l) || std::isnan(u) || l >= bg || u <= -bg || u < l)
        return false;
      if ((l > -bg && v < l) || (u < bg && v > u)) return false;
      if (std::fabs(u - l) < t && !(std::fabs(v - l) < t)) return false;
    }
    return true;
  };
  bool startLpLeftOut = false;
  bool& derivativesPending = g_derivativesPending;
  if (!coldStart && derivativesPending) {
    // The last run converged without the derivatives at its point: the
    // subproblem needs them.
    derivativesPending = false;
    if (evaluate(x, &mode3)) {
      valuesAtX = true;
      SQPLGR(&level, n, ml, mn, total, ldq, qpMatrix, qpStat, mult, g, gradLOld);
    } else {
      run = false;
    }
  }
  derivativesPending = false;
  if (coldStart) {
    for (int i = 1; i <= nt; ++i)
      E(eqFlags, i) = std::fabs(E(upper, i) - E(lower, i)) < E(tol, i) ? -1 : 0;
    for (int i = 1; i <= nv; ++i) E(qpLin, i) = 0.0;
    startLpLeftOut = trivialStart();
    if (!startLpLeftOut && !solveQp(&mFirst, kTrue, kTrue, kTrue)) {
      if (lv >= 1) {
        Txt("EXITING SQP AFTER FIRST CALL TO QP");
        TxtI("VALUE OF QP FLAG FOR FIRST CALL WAS ", qpFlag);
      }
      *flag = 1;
      writeFinalStatus = false;
      run = false;
    } else {
      if (lv >= 25) {
        TxtI("VALUE OF QP FLAG FOR FIRST CALL WAS ", qpFlag);
        Vec("INITIAL FEASIBILE POINT (W.R.T. LIN. CONSTR.)", d, nn);
      }
      if (!evaluate(d, &mode3)) {
        if (startLpLeftOut) solveQp(&mFirst, kTrue, kTrue, kTrue);
        run = false;
      } else {
        for (int j = 1; j <= nn; ++j) {
          if (E(x, j) != E(d, j) && lv >= 0) TxtI("/SQPDIW/ X CHANGED AT POSITION", j);
          E(x, j) = E(d, j);
          E(d, j) = 0.0;
        }
        valuesAtX = true;
        SQPLGR(&level, n, ml, mn, total, ldq, qpMatrix, qpStat, mult, g, gradLOld);
      }
    }
  }

  if (run) {
    I32 remaining = *maxIter;
    *iter = 1;
    if (remaining < 1) {
      *flag = 3;
      if (lv >= 0) TxtI("ERROR :- /SQPDIW/ EXCEEDED MAXIMIM NO. OF ITERATIONS =", *maxIter);
      run = false;
    }
    while (run) {
      const double fprev = *f;
      setUpQp(false);
      // The first subproblem starts from the statuses at x (those of the
      // last run at a warm start): the entries at a bound within their
      // tolerance and the equalities make its working set, and the QP moves
      // onto it by one solve.  (From scratch its feasibility phase took
      // some 50,000 cycles on the Man's 20-variable stages, the later,
      // warm subproblems some 10,000.)  Where that start fails, the one
      // from scratch.
      bool ok;
      if (*iter == 1) {
        if (coldStart) setStatus();
        ok = solveQp(&mAll, kFalse, kFalse, kFalse);
        if (!ok) {
          setUpQp(false);
          ok = solveQp(&mAll, kTrue, kFalse, kFalse);
        }
      } else {
        ok = solveQp(&mAll, kFalse, kFalse, kFalse);
      }
      const bool relaxed = !ok;
      if (lv >= 12) {
        TxtI("VALUE OF QP FLAG FOR DELTA=0  WAS ", qpFlag);
        Vec("DIRECTION GIVEN BY QP", d, nv);
      }
      if (!ok) {
        if (lv >= 1) Txt("WARNING :- /SQPDIW/ SOLVING MODIFIED QP SUB-PROBLEM");
        for (int i = 1; i <= nn; ++i) E(d, i) = 0.0;
        E(d, nv) = 1.0;
        E(qpUpp, nv) = 1.0;
        ok = solveQp(&mAll, kTrue, kFalse, kTrue);
        if (lv >= 12) {
          TxtI("VALUE OF QP FLAG FOR DELTA>=0  WAS ", qpFlag);
          Vec("DIRECTION GIVEN BY QP", d, nv);
        }
        if (!ok) {
          if (lv >= 0) {
            Txt("ERROR:- /SQPDIW/ QPDIW COULD NOT SOLVE MODIFIED QP");
            TxtI("QP RETURNED FLAG VALUE OF", qpFlag);
          }
          *flag = 10;
          break;
        }
      }
      // Multiplier steps (merit functions 0 to 2) or penalty weights (3).
      if (*auwahl != 3) {
        for (int i = 1; i <= nt; ++i) E(weights, i) = E(qpMult, i <= nn ? i : i + 1) - E(mult, i);
      } else {
        sh.rho = 0.0;
        for (int k = 1; k <= nm; ++k) {
          const double am = std::fabs(E(qpMult, nn + 1 + nl + k));
          E(weights, k) = std::fmax(am, 0.5 * (am + E(weights, k)));
          sh.rho = std::fmax(sh.rho, E(weights, k));
        }
      }
      if (correcting && !relaxed && valuesAtX && !correctStep()) break;
      I32 upFlag = 0;
      SQPUP(&level, auwahl, n, total, ldh, factors, d, qpMult, mult, gradLOld, &dbdsav, bd,
            &upFlag);
      // The objective gradient and the constraint rows at the old point, for
      // the gradient change of the quasi-Newton update.
      std::copy(g, g + nn, oldGradient.data());
      std::copy(x, x + nn, stepStart.data());
      std::copy(c, c + nm, stepStartC.data());
      const double fStart = *f;
      for (int j = 0; j < nn; ++j) {
        const double* column = qpMatrix + static_cast<std::size_t>(j) * lq;
        std::copy(column, column + mAll, oldConstraintRows.data() + static_cast<std::size_t>(j) * lq);
      }
      // The QP's multipliers in problem order.
      const auto qpMultipliers = [&]() {
        for (int i = 1; i <= nt; ++i) qpMultipliersV[i - 1] = E(qpMult, i <= nn ? i : i + 1);
        return qpMultipliersV.data();
      };
      I32 linFlag = 0;
      searchFAtX = valuesAtX ? f : nullptr;
      trialHeld = false;
      SQPLIN(&level, auwahl, n, ml, mn, total, lda, a, x, d, mult, qpMult, weights, lower, upper,
             qpTol, eqFlags, big, qpStat, finalStat, &trialObjective, g, c, ldj, jac, ldq, qpMatrix,
             linVal, objfun, confun, eta, beta, &stepLength, work2, work3, &userStatus, &linFlag);
      searchFAtX = nullptr;
      valuesAtX = false;
      if (linFlag == 10) {
        *flag = userStatus;
        if (lv >= 10) Txt("/SQPDIW/ USER ROUTINE REQUESTED EXIT FROM SQPLIN");
        break;
      }
      // A negligible direction of the unrelaxed subproblem at a point that
      // the last test found feasible, with active multipliers of the right
      // size: d = 0 solves the subproblem, so x is a KKT point and nothing
      // improves on it.  (Reporting that as a failed line search, result 2,
      // turned a solution into a failure.)
      const bool kktPoint = !relaxed && *iter > 1 && sh.dirNormSq <= convC4 &&
                            Odd(sh.conv[0]) && Odd(sh.conv[4]);
      if (linFlag == 1 && (kktPoint || passedBefore())) {
        if (lv >= 0) Txt("CONVERGENCE REACHED");
        // After a stall the search's trials may have left their values in
        // the caller's arrays: a warm start from x makes them again.
        if (!kktPoint) derivativesPending = true;
        *flag = 0;
        break;
      }
      if (linFlag == 1) {
        *flag = 2;
        if (lv >= 0) Txt("ERROR:- /SQPDIW/ NO IMPROVEMENT IN SQPLIN FOUND");
        break;
      }
      // A full step rejected although the objective fell there: the
      // penalty of the constraints' violation rose by more.
      const FullStepTrial& full = g_fullStep;
      const bool curved = !relaxed && *auwahl == 3 && full.held && stepLength < 1.0 &&
                          full.f < full.f0 && full.merit - full.f > full.merit0 - full.f0;
      curvedSteps = curved ? curvedSteps + 1 : 0;
      if (curvedSteps >= kCurvedSteps && !correcting) {
        if (lv >= 1) Txt("WARNING :- /SQPDIW/ STEPS CUT BY THE CONSTRAINTS' CURVATURE, CORRECTED");
        correcting = true;
      }
      // The convergence test reads the values at the new point, the step,
      // the multipliers and the subproblem's figures, never the derivatives
      // there or the quasi-Newton matrix: where the search's last trial was
      // the new point, the test is made before the derivatives are asked
      // for, and a run that converges ends without them (a warm start from
      // here makes them first; its matrix lacks this step's update).  The
      // report at the end, which prints the gradient, keeps the evaluation.
      if (lv < 0 && trialHeld && std::equal(x, x + nn, work2)) {
        *f = trialObjective;
        setStatus();
        I32 earlyFlag = 0;
        SQPCCV(&level, iter, n, ml, mn, total, ldh, tauF, x, &fprev, f, linVal, c, factors, mult,
               big, lower, upper, tol, qpStat, &nrmg, &ztgnrm, &earlyFlag);
        // The stall test from values alone: the Lagrangian with the
        // multipliers in use at both points, its slope at the old point
        // from the gradient and the Jacobian there, and the parabola
        // through the two values.  Where it finds a stall the derivatives
        // are made, and the test with them decides.
        const auto stalledByValues = [&]() {
          if (stallPasses >= kStallPasses || Odd(sh.emergency[0]) || Odd(sh.emergency[1]))
            return false;
          const double* lam = qpMultipliersInUpdate ? qpMultipliers() : mult;
          double slope0 = 0.0, lNew = *f, lOld = fStart;
          for (int j = 0; j < nn; ++j) slope0 += oldGradient[j] * (E(x, j + 1) - stepStart[j]);
          for (int k = 1; k <= nm; ++k) {
            const double l = lam[nn + nl + k - 1];
            if (l == 0.0) continue;
            double js = 0.0;
            for (int j = 0; j < nn; ++j)
              js += oldConstraintRows[static_cast<std::size_t>(j) * lq + nl + k - 1] *
                    (E(x, j + 1) - stepStart[j]);
            slope0 -= l * js;
            lNew -= l * E(c, k);
            lOld -= l * stepStartC[k - 1];
          }
          const double curvature = 2.0 * (lNew - lOld - slope0);
          // The slope with the bounds' and the linear constraints' terms
          // too (they add no curvature).
          SQPLGR(&level, n, ml, mn, total, ldq, oldConstraintRows.data(), qpStat, lam,
                 oldGradient.data(), qpGradOld.data());
          double slope = curvature;
          for (int j = 0; j < nn; ++j) slope += qpGradOld[j] * (E(x, j + 1) - stepStart[j]);
          return stalled(slope, curvature, stepLength * stepLength * dbdsav);
        };
        if (convergedAt(relaxed) && !stalledByValues()) {
          derivativesPending = true;
          *flag = 0;
          break;
        }
      }
      if (!evaluateAfterSearch()) break;
      valuesAtX = true;
      // Multipliers and the status of every entry at the new point.
      setStatus();
      const double* updateMult = qpMultipliersInUpdate ? qpMultipliers() : mult;
      SQPLGR(&level, n, ml, mn, total, ldq, qpMatrix, qpStat, updateMult, g, gradLNew);
      // The Lagrangian's gradient at the old point with the new multipliers
      // and states: the update then sees the change of the gradient along
      // the step only.  (With the old point's own multipliers the change of
      // the multipliers times the constraint normals entered y as if it
      // were curvature; on a poorly scaled constraint it wrecked B.)
      SQPLGR(&level, n, ml, mn, total, ldq, oldConstraintRows.data(), qpStat, updateMult, oldGradient.data(),
             gradLOld);
      // Stale multipliers.  The line search moves the multipliers towards
      // the QP's by the step's fraction: after a first QP solved with the
      // unit matrix on a steep objective (multipliers in the tens of
      // thousands) and steps cut to thousandths, the multipliers in use stay
      // hundreds of times the QP's, and their terms on strongly curved
      // constraints made the measured curvature negative where the QP's
      // multipliers measure it positive.  Powell's damping then cut B's
      // curvature along the steps by five at every iteration, the ever
      // longer QP steps were cut ever shorter, the multipliers lagged ever
      // more, and the run crept into its iteration limit.  Where the updates
      // have been damped so for kStaleUpdates iterations in a row, with the
      // multipliers still kStaleRatio times the QP's, the updates take the
      // QP's multipliers for the rest of the run.
      if (!qpMultipliersInUpdate) {
        const double sBs = stepLength * stepLength * dbdsav;
        double syInUse = 0.0;
        for (int j = 1; j <= nn; ++j) syInUse += E(d, j) * (E(gradLNew, j) - E(gradLOld, j));
        syInUse *= stepLength;
        bool stale = false;
        if (syInUse < 0.2 * sBs) {
          const double* qm = qpMultipliers();
          SQPLGR(&level, n, ml, mn, total, ldq, qpMatrix, qpStat, qm, g, qpGradNew.data());
          SQPLGR(&level, n, ml, mn, total, ldq, oldConstraintRows.data(), qpStat, qm, oldGradient.data(),
                 qpGradOld.data());
          double syQp = 0.0;
          for (int j = 1; j <= nn; ++j) syQp += E(d, j) * (qpGradNew[j - 1] - qpGradOld[j - 1]);
          stale = stepLength * syQp >= 0.2 * sBs;
        }
        staleUpdates = stale ? staleUpdates + 1 : 0;
        if (staleUpdates >= kStaleUpdates) {
          double inUse = 0.0, ofQp = 0.0;
          for (int i = nn + nl + 1; i <= nt; ++i) {
            inUse = std::fmax(inUse, std::fabs(E(mult, i)));
            ofQp = std::fmax(ofQp, std::fabs(qpMultipliersV[i - 1]));
          }
          if (inUse > kStaleRatio * ofQp) {
            if (lv >= 1) Txt("WARNING :- /SQPDIW/ STALE MULTIPLIERS, UPDATE WITH THOSE OF THE QP");
            qpMultipliersInUpdate = true;
            std::copy(qpGradNew.data(), qpGradNew.data() + nn, gradLNew);
            std::copy(qpGradOld.data(), qpGradOld.data() + nn, gradLOld);
          }
        }
      }
      // The stall test's figures along the step s (before the update).
      double stepSlope = 0.0, stepCurvature = 0.0;
      for (int j = 1; j <= nn; ++j) {
        const double sj = E(x, j) - stepStart[j - 1];
        stepSlope += sj * E(gradLNew, j);
        stepCurvature += sj * (E(gradLNew, j) - E(gradLOld, j));
      }
      const double stepModel = stepLength * stepLength * dbdsav;
      I32 bfgFlag = 0;
      SQPBFG(&level, n, ldh, factors, gradLNew, gradLOld, &stepLength, d, &dbdsav, bd, work1, work2,
             work3, &bfgFlag);
      if (bfgFlag == -1 && lv >= 1) Txt("WARNUNG:-/SQPDIW/HESSEMATRIX AUF ID. GESETZT");
      if ((bfgFlag == 1 || bfgFlag == 2) && lv >= 1)
        Txt("WARNING :- /SQPDIW/ NO BFGS UPDATE PERFORMED");
      for (int j = 1; j <= nn; ++j) E(gradLOld, j) = E(gradLNew, j);
      I32 ccvFlag = 0;
      SQPCCV(&level, iter, n, ml, mn, total, ldh, tauF, x, &fprev, f, linVal, c, factors, mult, big,
             lower, upper, tol, qpStat, &nrmg, &ztgnrm, &ccvFlag);
      if (lv >= 1) {
        I32 outFlag = 0;
        SQPOUT(&level, iter, &qpIterations, n, ml, mn, total, qpStat, linVal, c, mult, x, &stepLength,
               &trialObjective, &outFlag);
      }
      bool converged = convergedAt(relaxed);
      // Every test but feasibility passed after a full step (or the direction
      // was negligible, with the projected gradient and the multipliers
      // passing): the last
      // step found the optimum within the tolerances but its move along the
      // constraints left them violated at second order, beyond the tight
      // tolerance of the test.  (The next steps would do the same: such runs
      // used all their iterations, or stopped on the negligible direction,
      // converging only where a step happened to land within the
      // tolerance.)  One Newton step onto the linearised constraints from
      // here, the shortest in B's norm, kept where it reduces the violation;
      // the multipliers and the optimality figures stay those of the
      // iteration's subproblem, and the tests are made again.
      // Only after a full step: a short one makes the progress tests hold
      // far from the optimum.
      const bool optimal = Odd(sh.conv[1]) && Odd(sh.conv[4]) &&
                           ((stepLength >= 1.0 && Odd(sh.conv[2]) && Odd(sh.conv[3])) ||
                            Odd(sh.emergency[0]));
      if (!converged && !relaxed && !Odd(sh.conv[0]) && optimal) {
        const double before = violation();
        const double keepNrmg = nrmg, keepZtgnrm = ztgnrm;
        const I32 keepItqp = qpIterations;
        std::copy(x, x + nn, polishPoint.data());
        setUpQp(true);
        if (solveQp(&mAll, kFalse, kFalse, kFalse)) {
          if (lv >= 10) Txt("/SQPDIW/ STEP ONTO THE LINEARISED CONSTRAINTS");
          for (int j = 1; j <= nn; ++j) E(x, j) += E(d, j);
          if (!evaluate(x, &mode3)) break;
          if (!(violation() < before)) {
            std::copy(polishPoint.data(), polishPoint.data() + nn, x);
            if (!evaluate(x, &mode3)) break;
          }
        }
        // The subproblem's states replaced by those of the point.
        setStatus();
        SQPLGR(&level, n, ml, mn, total, ldq, qpMatrix, qpStat, mult, g, gradLOld);
        nrmg = keepNrmg;
        ztgnrm = keepZtgnrm;
        qpIterations = keepItqp;
        I32 polishFlag = 0;
        SQPCCV(&level, iter, n, ml, mn, total, ldh, tauF, x, &fprev, f, linVal, c, factors, mult,
               big, lower, upper, tol, qpStat, &nrmg, &ztgnrm, &polishFlag);
        converged = convergedAt(false);
      }
      // A test passed on a stall: the run goes on (the update just made
      // took B's curvature along s down towards the Lagrangian's), unless
      // the direction or the step is already negligible.
      if (converged && stallPasses < kStallPasses && !Odd(sh.emergency[0]) &&
          !Odd(sh.emergency[1]) && stalled(stepSlope, stepCurvature, stepModel)) {
        if (stallPasses == 0) passedF = *f;
        ++stallPasses;
        converged = false;
        if (lv >= 1) Txt("WARNING :- /SQPDIW/ CONVERGENCE TEST ON A STALL, ITERATIONS GO ON");
      }
      if (converged) {
        if (lv >= 0) Txt("CONVERGENCE REACHED");
        *flag = 0;
        break;
      }
      // A relaxed phase that no longer brings the violation down: the
      // linearised constraints cannot be met near x, and a run can end
      // converged only where they are met.  Its iterations went on along the
      // linearisation, unmet, with steps cut ever shorter by the merit
      // function, into the iteration limit (the Man's cold 43-variable
      // stages spent up to 30 ms so).  After kRelaxedStalls such iterations
      // the run ends as at its iteration limit (result 3): the caller
      // decides whether to go on from here.  A point within the tolerances
      // counts as progress, whatever its subproblem.
      const double violationNow = relaxed ? violation() : 0.0;
      if (relaxed && violationNow > 1.0) {
        if (relaxedStalls == 0 || violationNow < kRelaxedProgress * relaxedLeast) {
          relaxedLeast = violationNow;
          relaxedStalls = 1;
        } else {
          ++relaxedStalls;
        }
      } else {
        relaxedStalls = 0;
      }
      if (relaxedStalls > kRelaxedStalls) {
        if (passedBefore()) {
          if (lv >= 0) Txt("CONVERGENCE REACHED");
          *flag = 0;
        } else {
          if (lv >= 0) Txt("ERROR :- /SQPDIW/ RELAXED SUB-PROBLEMS BRING THE VIOLATION NO LOWER");
          *flag = 3;
        }
        break;
      }
      if ((Odd(sh.emergency[0]) || Odd(sh.emergency[1])) && passedBefore()) {
        if (lv >= 0) Txt("CONVERGENCE REACHED");
        *flag = 0;
        break;
      }
      if (Odd(sh.emergency[0])) {
        if (lv >= 0) Txt("NOTHALT 1");
        *flag = 4;
        break;
      }
      if (Odd(sh.emergency[1])) {
        if (lv >= 0) Txt("NOTHALT 2");
        *flag = 4;
        break;
      }
      ++*iter;
      --remaining;
      if (remaining <= 0 && passedBefore()) {
        if (lv >= 0) Txt("CONVERGENCE REACHED");
        *flag = 0;
        break;
      }
      if (remaining <= 0) {
        *flag = 3;
        if (lv >= 0) TxtI("ERROR :- /SQPDIW/ EXCEEDED MAXIMIM NO. OF ITERATIONS =", *maxIter);
        break;
      }
    }
  }

  if (writeFinalStatus) {
    for (int i = 1; i <= nt; ++i) E(finalStat, i) = E(qpStat, i <= nn ? i : i + 1);
  }
  g_lastRho = sh.rho;
  g_lastRhoFactor = sh.rhoFactor;
  g_lastCurvatureMin = sh.curvatureMin;
  if (lv >= 0) {
    wrunit::Int("ITER.NUMBER:   ", *iter, 6);
    wrunit::DblMat("CURRENT X:     ", 1, 1, nn, x, 11, 5);
    wrunit::DblMat("DIRECTION D:   ", 1, 1, nv, d, 11, 5);
    wrunit::Dbl("OBJECTFUNCTION:", *f, 11, 5);
    wrunit::DblMat("GRADIENT OF OBJECTFUNCTION:", 1, 1, nn, g, 11, 5);
    if (nm > 0) wrunit::DblMat("NON-LINEAR CONSTRAINTS:    ", 1, 1, nm, c, 11, 5);
    wrunit::Dbl("DBDSAV:", dbdsav, 11, 5);
    wrunit::Dbl("RHO:   ", sh.rho, 11, 5);
    wrunit::Dbl("LADIR: ", sh.ladir, 11, 5);
  }
}

}  // extern "C"
