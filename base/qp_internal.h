// Routines and shared state inside the QP solver (base/qp.h): the shared
// record, the work storage, the factorisations and their updates, the
// iteration and the trace reports.  Same calling convention as base/qp.h:
// every argument by address, 1-based data, matrices by columns.
#ifndef KORVEL_BASE_QP_INTERNAL_H
#define KORVEL_BASE_QP_INTERNAL_H

#include <cmath>
#include <cstdint>

#include "base/qp.h"

using i32 = std::int32_t;

// Consecutive passes without a step after which the solver is stalled at a
// degenerate point and switches to Bland's smallest-index rule.
constexpr int kStallSteps = 20;

// Leading dimension of every work matrix of the solver.
constexpr int kQpLdm = kQpMaxVariables;

// Shared state of all QP routines (cleared at every call of QPDIW).
struct QpShare {
  double toleps = 0;  // √epsmch: general tolerance and least feasibility tolerance
  double qpbig = 0;   // infinite step and cap of the condition estimates
  double nrmg = 0;    // ‖g‖
  double ztgnrm = 0;  // ‖Zᵀg‖
  double nrmx = 0;    // ‖x‖
  double tdmax = 0, tdmin = 0, condq = 0;    // diagonal of R and its condition
  double ddmax = 0, ddmin = 0, condzhz = 0;  // D and the projected Hessian's condition
  i32 nhess = 0;                             // Hessian products made
  bool phase1 = false;                       // feasibility phase
  bool vxmode = false;  // next direction along the last null-space direction only
  bool hindef = false;  // projected Hessian found indefinite
  bool hflag2 = false;  // refresh the last row of L and D at the next additions
  bool bland = false;   // stalled: smallest-index choices (Bland's rule)
  i32 level = 0;        // message level read at the start of QPDIW
  i32 unit = 6;         // output unit read at the start of QPDIW
};
// One record per thread: solvers on different threads are independent.
extern thread_local QpShare g_qpShare;
inline QpShare& QpShared() { return g_qpShare; }

// Work storage of the solver, one instance per thread (QpWorkStorage), made
// on the thread's first use.
struct QpWork {
  double q[kQpLdm * kQpLdm];
  double t[kQpLdm * kQpLdm];
  double l[kQpLdm * kQpLdm];
  double w4[kQpLdm * kQpLdm];
  double ax[kQpMaxConstraints];
  double g[kQpLdm], ga[kQpLdm], pa[kQpLdm], p[kQpLdm];
  double ap[2 * kQpMaxVariables + kQpMaxConstraints];
  double clin1[kQpLdm];  // phase-1 gradient
  double wrk1[kQpLdm], wrk2[kQpLdm];
  i32 iwrk1[kQpLdm], iwrk2[kQpLdm];
  i32 kact[kQpMaxVariables + kQpMaxConstraints];
  i32 kfre[kQpMaxVariables + kQpMaxConstraints];
  i32 kvio[kQpMaxVariables + kQpMaxConstraints];
};
QpWork& QpWorkStorage();

// Column-major element (i, j), both from 1.
inline double& QpAt(double* a, int ld, int i, int j) {
  return a[(i - 1) + static_cast<long>(j - 1) * ld];
}
inline double QpAt(const double* a, int ld, int i, int j) {
  return a[(i - 1) + static_cast<long>(j - 1) * ld];
}
// Euclidean norm of v(1..n).
inline double QpNorm(int n, const double* v) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += v[i] * v[i];
  return std::sqrt(s);
}
inline bool QpTrue(const i32* logical) { return (*logical & 1) != 0; }
constexpr i32 kQpTrue = -1;
constexpr i32 kQpFalse = 0;

// out(i) = Σₖ m(i, k)·x(k) for i = 1..rows, k = 1..cols (m by columns with
// leading dimension ld): each row's sum from 0 in the order of k, the rows
// side by side in lanes, so the sums are those of the one-row loop to the
// bit.  out must not overlap m or x.
void QpRowSums(int rows, int cols, const double* m, int ld, const double* x, double* out);

// The normal of constraint j (eⱼ for a variable, row j − N of A) into v.
void QpNormal(int j, int n, int lda, const double* a, double* v);
// The value of constraint j (x(j) or AX(j − N)).
inline double QpValue(int j, int n, const double* x, const double* ax) {
  return j <= n ? x[j - 1] : ax[j - n - 1];
}

extern "C" {

// Condition estimate from the diagonal of A (MODE 1: only A(N,N) examined
// against the carried XMIN/XMAX when N > 1).
double QPCOND(const i32* lda, const i32* n, const double* a, double* xmin, double* xmax,
              const i32* mode);
void QPCALQ(const i32* msglvl, const i32* n, const i32* m, i32* nact, i32* nfre, const i32* lda,
            double* q, double* t, double* alpha, i32* kact, i32* kfre, i32* istate, i32* ipiv,
            double* sum, i32* iw, i32* ifail);
// Zᵀ·G·Z (Z the rows NACT+1 .. N of Q, the last first) and its L·D·Lᵀ
// into ld; z, x and y are work space.
void QPCALL(const i32* msglvl, const i32* n, const i32* nact, const i32* lda, const double* q,
            double* ld, double* z, double* x, double* y, void* p7, void* p8, void* p9,
            QpHessFn hessfn, i32* ifail);
void QPAQR(const i32* msglvl, const i32* n, const i32* nact, const i32* lda, double* q, double* t,
           const double* anew, double* w, double* rot, i32* ifail);
void QPALD(const i32* msglvl, const i32* n, const i32* nact, const i32* lda, double* ld,
           const double* q, double* rot, void* p7, void* p8, void* p9, QpHessFn hessfn, double* h,
           double* y, i32* ifail);
void QPDQR(const i32* msglvl, const i32* n, const i32* nact, const i32* lda, double* q, double* t,
           const i32* kdel, i32* ifail);
void QPDLD(const i32* msglvl, const i32* n, const i32* nact, const i32* lda, const double* q,
           double* ld, void* p7, void* p8, void* p9, QpHessFn hessfn, double* y, double* w,
           i32* ifail);

// Relaxed first pass of the ratio test (arguments of QPCON up to NEARV,
// then NEGSTP: directions taken with the opposite sign).  A constraint
// whose pivot (its rate of change along the direction) is below TOLPIV
// (the caller's least pivot, already relative to the direction's length)
// never limits the step: its ratio is rounding noise.
void QPCONP(const i32* level, const i32* n, const i32* m, const i32* nfre, const i32* nvio,
            const i32* kfre, const i32* kvio, const i32* istate, const double* blow,
            const double* bupp, const double* featol, const double* bigno, const double* x,
            const double* ax, const double* ap, const double* p, const i32* nearv,
            const i32* negstp, double* stpf1, double* stpv1, i32* jfr1, i32* jvi1,
            const double* infval, const double* tolpiv);

}  // extern "C"

// The iteration and its routines.  Arrays are those of QpWork unless named.
struct QpProblem {
  i32 n = 0, m = 0, lda = 1;
  const double* a = nullptr;
  const double* blow = nullptr;
  const double* bupp = nullptr;
  const double* featol = nullptr;
  double bigno = 0;
  void* p7 = nullptr;
  void* p8 = nullptr;
  void* p9 = nullptr;
  QpHessFn hessfn = nullptr;
  i32 nact = 0, nfre = 0, nvio = 0;
  i32* istate = nullptr;
  double* x = nullptr;
  double* mult = nullptr;
  double obj = 0;
  // The thread's shared record and work storage, looked up once by the
  // driver (null: looked up where needed).
  QpShare* share = nullptr;
  QpWork* work = nullptr;
};
inline QpShare& ShareOf(const QpProblem& pr) {
  return pr.share != nullptr ? *pr.share : QpShared();
}
inline QpWork& WorkOf(const QpProblem& pr) { return pr.work != nullptr ? *pr.work : QpWorkStorage(); }

// One iteration: RESULT -1 optimum, -2 weak stationary point, -4 step
// without addition, -5 deletion, -6 step with addition, 2 unbounded.
void QpIter(QpProblem& pr, bool lpflag, const double* clin, i32* jadd, double* step, i32* result);
// Moves X by STEP·p (MODE 1) and re-evaluates, or only re-projects (MODE 2).
void QpFunc(QpProblem& pr, bool lpflag, double* clin, double step, int mode);

// Trace reports of the solver.
void QpOutI(const QpProblem& pr, const double* clin, bool cold, bool lpflag);
void QpOutQ(const QpProblem& pr, int itn, int mode);
void QpOutA(const QpProblem& pr, bool lpflag);
void QpOutV(const QpProblem& pr, int pass, int itn, i32 jadd, double step, bool lpflag, i32 result);

#endif  // KORVEL_BASE_QP_INTERNAL_H
