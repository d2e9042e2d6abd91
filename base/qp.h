// Dense quadratic programming solver: an active-set method with a
// feasibility phase (minimising the sum of infeasibilities) followed by an
// optimality phase, on a null-space factorisation kept up to date as
// constraints enter and leave the working set.
//
//   minimise   CLINᵀx + ½·xᵀHx   (CLINᵀx when LPFLAG is true)
//   subject to BLOW(j) <= x(j) <= BUPP(j),          j = 1..N
//              BLOW(N+i) <= (A·x)(i) <= BUPP(N+i),  i = 1..M
//
// Constraint j <= N is the pair of bounds of variable j, N+i is row i of A.
// A bound at or beyond ±BIGNO does not exist.  H is reached only through the
// caller's Hessian-product routine.
//
// Calling convention: every argument by address; integers 32-bit; a logical
// is a 32-bit word that is true when its bit 0 is set (the solver stores -1
// for true, 0 for false); vectors are counted from 1 and matrices stored by
// columns with a leading dimension.  The solver keeps its work storage and
// state in one process-wide instance: it is not reentrant, and a Hessian
// routine must not call it.
//
// Constraint states (ISTATE): -3 equality violated at a cold start, -2 above
// its upper bound, -1 below its lower bound, 0 free, 1 active at its lower
// bound, 2 active at its upper bound, 3 equality (active), 4 temporary bound
// fixed to form a vertex.
#ifndef KORVEL_BASE_QP_H
#define KORVEL_BASE_QP_H

#include <cstdint>

// Size limits of the solver's work storage.
constexpr int kQpMaxVariables = 120;
constexpr int kQpMaxConstraints = 220;

extern "C" {

// Hessian product: HV = H·V (N values), V unchanged.  The solver calls it
// with K = 0; its initial trace calls it with K = i and V = eᵢ.  P7, P8, P9
// are the caller's words, passed through unchanged.
typedef void (*QpHessFn)(const std::int32_t* n, void* p7, void* p8, const std::int32_t* k, void* p9,
                         const double* v, double* hv);

// Four Hessian products at once (the K = 0 form): V and HV hold four
// vectors interleaved, entry j of vector l (both from 0) at 4·j + l.  Each
// product must be the same to the bit as the one-vector routine's.
typedef void (*QpHessFn4)(const std::int32_t* n, void* p7, void* p8, void* p9, const double* v,
                          double* hv);

// Makes hess4 the four-vector form of hessfn: the factorisation of the
// projected Hessian then forms its products four at a time when the
// solver's Hessian routine is hessfn.  One pair is kept; a null hess4 clears
// it.
void QpSetHessianBlock(QpHessFn hessfn, QpHessFn4 hess4);

// Solves one QP.  Results (FLAG):
//    0 optimum; -1 weak optimum (stationary, a wrong-sign multiplier too
//    small to delete); -2 unbounded; -4 cycling in the optimality phase;
//   -5 iteration limit in the optimality phase; -6 infeasible; -7 cycling in
//   the feasibility phase; -8 iteration limit in the feasibility phase;
//    1 N > 120 or M > 220; 2 bad parameters (bounds, BIGNO); 3 the start
//   failed; 4 no vertex could be formed; 5 projected Hessian indefinite even
//   at a vertex, or the pass limit of 51·MAXITN was used up.
// FEATOL entries below 1e-7 are raised to 1e-7.  ISTATE is read by a warm
// start (COLD false) and holds the final states on return.  X is the start
// point and the last point reached; OBJ the objective there (the sum of
// infeasibilities when the feasibility phase stopped); MULT the Lagrange
// multipliers by constraint (lower bound >= 0, upper bound <= 0); ITN the
// iterations of the last phase; NRMG and ZTGNRM the norms of the gradient
// and of the projected gradient.
void QPDIW(const std::int32_t* maxitn, const std::int32_t* n, const std::int32_t* m,
           const std::int32_t* lda, const double* a, const double* clin, void* p7, void* p8,
           void* p9, QpHessFn hessfn, const double* blow, const double* bupp, const double* bigno,
           double* featol, std::int32_t* istate, const std::int32_t* cold,
           const std::int32_t* lpflag, const std::int32_t* vertex, double* x, double* obj,
           double* mult, std::int32_t* itn, double* nrmg, double* ztgnrm, std::int32_t* flag);

// Hessian product for a dense H: P7 is the leading dimension of H (an
// integer), P8 unused, P9 is H (N x N by columns).  K < 1: HV = H·V;
// K >= 1: HV = column K of H (V not read).
void QPHPRD(const std::int32_t* n, void* p7, void* p8, const std::int32_t* k, void* p9,
            const double* v, double* hv);

// Ratio test: the largest step along P (N entries; AP = A·P, AX = A·X) that
// keeps the constraints listed in KFRE within their bounds and lets the
// violated ones of KVIO (states -1/-2) reach theirs, with a relaxed first
// pass (tolerances FEATOL) and a second pass that prefers the largest pivot.
// STPMAX the step, DPIV the limiting constraint's direction component,
// ATLOWR true when it is reached at its lower bound, JADD its number.  A
// constraint whose pivot (rate of change along P) is below TOLPIV·|P| does
// not limit the step.  When nothing limits the step: JADD = 0,
// STPMAX = BIGNO and INFSTP = 1; otherwise INFSTP is left alone.  INFVAL
// bounds the ratios.  NEARV is a logical.
void QPCON(const std::int32_t* level, const std::int32_t* n, const std::int32_t* m,
           const std::int32_t* nfre, const std::int32_t* nvio, const std::int32_t* kfre,
           const std::int32_t* kvio, const std::int32_t* istate, const double* blow,
           const double* bupp, const double* featol, const double* bigno, const double* x,
           const double* ax, const double* ap, const double* p, const std::int32_t* nearv,
           double* stpmax, double* dpiv, std::int32_t* atlowr, std::int32_t* jadd,
           const double* infval, const double* tolpiv, std::int32_t* infstp);

// Position (from 1) of K in LIST(1..N), the last one when it occurs more
// than once; 0 when absent.  The position found last is remembered and
// checked first.  NMAX is not used.
std::int32_t QPFIND(const std::int32_t* nmax, const std::int32_t* n, const std::int32_t* list,
                    const std::int32_t* k);

// Removes the entry at position POS from LIST(1..N) (capacity NMAX); later
// entries move up.  IERR 0; 2 when POS <= 0 or POS > NMAX; 3 when POS > N;
// nothing changes on an error.
void IGET(const std::int32_t* nmax, std::int32_t* n, std::int32_t* list, const std::int32_t* pos,
          std::int32_t* ierr);

// Clears one integer.
void QPCLRI(std::int32_t* value);

// The infinity of the QP solver: 1e38.
double qpInfinity(void);

}  // extern "C"

#endif  // KORVEL_BASE_QP_H
