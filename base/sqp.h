// Sequential quadratic programming: the numeric core behind sqpdco
// (base/sqpdrv.h).
//
//   minimise f(x) subject to  lower(i) <= x(i)          <= upper(i), i = 1..n
//                             lower(n+j) <= (A·x)(j)    <= upper(n+j)
//                             lower(n+ml+k) <= c_k(x)   <= upper(n+ml+k)
//
// Each iteration builds a QP from the objective gradient, the linearised
// constraints and a quasi-Newton approximation B = L·D·Lᵀ of the Hessian of
// the Lagrangian, solves it with QPDIW (base/qp.h), searches along the
// direction in a merit function, re-evaluates the problem, updates B by the
// damped BFGS formula and tests for convergence.
//
// Conventions: every argument by address; integers 32-bit; arrays counted
// from 1 in the descriptions and stored by columns with a leading dimension;
// flags true when odd (the routines store -1 and 0).  Two index orders:
//   problem order 1..total: variables, linear constraints, nonlinear ones;
//   QP order 1..total+1: variables, the relaxation variable δ at n+1, then
//   the constraints (problem entry i > n is QP entry i+1).
// Status codes: -2 above the upper bound, -1 below the lower bound, 0 free,
// 1 at the lower bound, 2 at the upper bound, 3 at a bound of an equality.
// Message level: msgLevel modulo 100 (sign of msgLevel); the texts of each
// routine go to the trace channel (base/wrunit.h) above its own thresholds.
//
// The routines keep state in process-wide storage: one run at a time, and a
// routine passed to the solver must not call it again.
#ifndef KORVEL_BASE_SQP_H
#define KORVEL_BASE_SQP_H

#include <cstdint>

extern "C" {

// The caller's objective: mode bit 1 asks for *f, bit 2 for g(1..n).
// status: 0 success, -1 stop, -100 user abort; anything else is reported
// and counts as -1.  The routine must write status on every call.
typedef void (*SqpObjFun)(const std::int32_t* mode, const std::int32_t* n, const double* x,
                          double* f, double* g, std::int32_t* status);
// The caller's constraints: mode bit 1 asks for c(1..mn), bit 2 for the
// Jacobian jac (mn x n by columns, leading dimension ldj, entry (k, j) =
// ∂c_k/∂x_j).  status: 0, -2 stop, -100 abort; anything else counts as -2.
typedef void (*SqpConFun)(const std::int32_t* mode, const std::int32_t* mn, const std::int32_t* n,
                          const std::int32_t* ldj, const double* x, double* c, double* jac,
                          std::int32_t* status);

// State shared by the SQP routines, cleared by SQPINI at every entry of
// SQPDIW.
struct SqpShare {
  double deltaCurvature;      // QP Hessian entry of the relaxation variable
  double conb;                // condition estimate of B: max D / min D
  double stepNormSq;          // squared length of the last step α·d
  double curvatureMin;        // smallest dᵀBd / dᵀd seen
  double rho;                 // penalty parameter (merit 1, 2); largest weight (merit 3)
  double rhoFactor;           // growth factor of rho
  double xNorm;               // ‖x‖ after the last step
  double dirNormSq;           // ‖d‖² of the last direction
  double ladir;               // gradient of the Lagrangian · d
  double resetScale;          // yᵀy/sᵀy of the last undamped update, at least 1:
                              // the diagonal that a reset of B puts back
  std::int32_t noinf;         // violated bounds and constraints
  std::int32_t conv[6];       // convergence flags F1..F5 and a sixth, always false
  std::int32_t emergency[2];  // the two emergency-stop conditions
};

// The shared record (for the routines and for tests).
SqpShare* SqpShared();

// Clears the shared record (resetScale 1); *status = 0.
void SQPINI(std::int32_t* status);

// Main routine; arguments in the order of the driver's call (see sqpdrv.cpp).
void SQPDIW(std::int32_t* maxIter, const std::int32_t* msgLevel, std::int32_t* auwahl,
            const std::int32_t* n, const std::int32_t* ml, const std::int32_t* mn,
            const std::int32_t* total, const std::int32_t* lda, const std::int32_t* ldq,
            const std::int32_t* ldh, const std::int32_t* ldj, const double* big, const double* tauF,
            const double* eta, const double* beta, const double* a, const double* lower,
            const double* upper, const double* tol, SqpConFun confun, SqpObjFun objfun,
            const std::int32_t* cold, double* x, double* qpMatrix, double* bd, double* d,
            double* qpTol, std::int32_t* eqFlags, double* gradLNew, double* gradLOld, double* qpLow,
            std::int32_t* qpStat, double* qpMult, double* weights, double* qpUpp, double* work1,
            double* work2, double* work3, double* qpLin, std::int32_t* finalStat, double* factors,
            std::int32_t* iter, double* linVal, double* c, double* jac, double* f, double* g,
            double* mult, std::int32_t* flag);

// Calls objfun and maps its status: 0; -1 and -100 kept; any other value
// reported ("SQPFUN : UNKNOWN ERROR FLAG") and made -1.
void SQPFUN(const std::int32_t* level, const std::int32_t* mode, const std::int32_t* n,
            const double* x, double* f, double* g, SqpObjFun objfun, std::int32_t* status);

// Linear values (rows 1..ml of the QP matrix times x) unless skipLinear,
// confun, and (on success, unless skipLinear) the Jacobian copied into rows
// ml+1..ml+mn of the QP matrix; a row whose squared norm is below 1e-7 is
// cleared instead, relaxation column included.  Status 0, -2 or -100.
void SQPCON(const std::int32_t* level, const std::int32_t* mode, const std::int32_t* n,
            const std::int32_t* ml, const std::int32_t* mn, SqpConFun confun, const double* x,
            const std::int32_t* ldq, double* qpMatrix, double* linVal, double* c,
            const std::int32_t* ldj, double* jac, const std::int32_t* skipLinear,
            std::int32_t* status);

// Gradient of the Lagrangian f - Σ λ_i·(entry i): variables and linear
// constraints with a non-zero QP status, every nonlinear constraint.
void SQPLGR(const std::int32_t* level, const std::int32_t* n, const std::int32_t* ml,
            const std::int32_t* mn, const std::int32_t* total, const std::int32_t* ldq,
            const double* qpMatrix, const std::int32_t* qpStat, const double* mult, const double* g,
            double* gradL);

// Damped BFGS update of the factors of B from s = α·d and y = gradLNew -
// gradLOld (Powell's damping with 0.2 and 0.8).  flag: 0 updated; 3 first
// rank-one term skipped (|sᵀy| tiny); 4 second skipped (|sᵀBs| tiny); 1 or
// 2 that update failed; -1 B reset to the identity.
void SQPBFG(const std::int32_t* level, const std::int32_t* n, const std::int32_t* ldh,
            double* factors, const double* gradLNew, const double* gradLOld, const double* alpha,
            const double* d, const double* dBd, const double* bd, double* y, double* work,
            double* work2, std::int32_t* flag);

// The Hessian product of the QP: H = diag(B, deltaCurvature) of order nv =
// n+1.  k < 1: w = H·v; 1 <= k < nv: column k of B (and deltaCurvature·v(nv)
// last); k = nv: the unit vector of δ times deltaCurvature.  p7 is ldh (an
// integer), p8 unused, p9 the factor array.
// SQPHES's K < 1 product for four vectors interleaved (base/qp.h,
// QpHessFn4), each the same to the bit; registered for the QP's
// factorisation where the processor has AVX2.
void SQPHES4(const std::int32_t* nv, void* ldh, void* n, void* factors, const double* v, double* w);

void SQPHES(const std::int32_t* nv, void* ldh, void* n, const std::int32_t* k, void* factors,
            const double* v, double* w);

// After each QP: B·d, dᵀBd, the direction's length, the change of the
// multipliers and, for merit functions 0 to 2, the growth of rho.
void SQPUP(const std::int32_t* level, const std::int32_t* auwahl, const std::int32_t* n,
           const std::int32_t* total, const std::int32_t* ldh, const double* factors,
           const double* d, const double* qpMult, const double* mult, const double* gradL,
           double* dBd, double* bd, std::int32_t* flag);

// Convergence flags F1..F5, the emergency conditions and the condition
// guard of B (reset to the identity times resetScale when max D / min D >
// 1 / eps).
void SQPCCV(const std::int32_t* level, const std::int32_t* iter, const std::int32_t* n,
            const std::int32_t* ml, const std::int32_t* mn, const std::int32_t* total,
            const std::int32_t* ldh, const double* tauF, const double* x, const double* fprev,
            const double* f, const double* linVal, const double* c, double* factors,
            const double* mult, const double* big, const double* lower, const double* upper,
            const double* tol, const std::int32_t* qpStat, const double* nrmg, const double* ztgnrm,
            std::int32_t* flag);

// The iteration report: a header and one line on the output unit, and at
// higher levels the status, values and multipliers of every entry.
void SQPOUT(const std::int32_t* level, const std::int32_t* iter, const std::int32_t* itqp,
            const std::int32_t* n, const std::int32_t* ml, const std::int32_t* mn,
            const std::int32_t* total, const std::int32_t* qpStat, const double* linVal,
            const double* c, const double* mult, const double* x, const double* alpha,
            const double* trialF, std::int32_t* flag);

// Merit function 1: augmented Lagrangian with the QP multipliers mu (QP
// order) at the trial point xa, with the linear values linVal.
void SQPAUG(const std::int32_t* level, const std::int32_t* n, const std::int32_t* ml,
            const std::int32_t* mn, const double* f, const double* xa, const double* linVal,
            const double* c, const double* mu, const double* lower, const double* upper,
            const double* big, double* merit);

// Merit function 2: augmented Lagrangian in x and the trial multipliers
// lambda + α·dLambda.  mode 1: value; 2: gradient (n + total entries); 3:
// both.  The gradient reads the constraint rows of the QP matrix.
void SQPAUL(const std::int32_t* level, const std::int32_t* mode, const std::int32_t* n,
            const std::int32_t* ml, const std::int32_t* mn, const std::int32_t* total,
            const double* f, const double* g, const double* xa, const double* linVal,
            const double* c, const double* lambda, const double* dLambda, const double* alpha,
            const double* lower, const double* upper, const std::int32_t* eqFlags,
            const double* big, const std::int32_t* ldq, const double* qpMatrix, double* merit,
            double* meritGrad);

// Merit function 3: f plus Σ w_k·(violation of nonlinear constraint k).
void SQPAUP(const std::int32_t* level, const std::int32_t* n, const std::int32_t* ml,
            const std::int32_t* mn, const double* f, const double* c, const double* weights,
            const double* lower, const double* upper, const double* big, double* merit);

// Evaluates the chosen merit function at x + α·d (objfun, confun and the
// merit routine).  flag 1 when a caller routine stopped (its status in
// *userStatus).
void SQPMER(const std::int32_t* level, const std::int32_t* auwahl, const std::int32_t* n,
            const std::int32_t* ml, const std::int32_t* mn, const std::int32_t* total,
            const double* x, const double* d, const double* mu, const double* lambda,
            const double* weights, const double* lower, const double* upper,
            const std::int32_t* eqFlags, const double* big, const std::int32_t* mode,
            double* trialF, double* g, double* c, const std::int32_t* ldj, double* jac,
            const std::int32_t* ldq, double* qpMatrix, double* linVal, SqpObjFun objfun,
            SqpConFun confun, const double* alpha, double* merit, double* meritGrad,
            double* trialPoint, std::int32_t* userStatus, std::int32_t* flag);

// Line search along d in the merit function and the step: x += α·d, the
// multipliers move towards the QP multipliers.  flag 0, -1, -2 step taken;
// 1 no acceptable step; 2 no step (Brent's limit); 10 a caller routine
// stopped (*userStatus).
void SQPLIN(const std::int32_t* level, const std::int32_t* auwahl, const std::int32_t* n,
            const std::int32_t* ml, const std::int32_t* mn, const std::int32_t* total,
            const std::int32_t* lda, const double* a, double* x, double* d, double* lambda,
            const double* mu, const double* weights, const double* lower, const double* upper,
            const double* qpTol, const std::int32_t* eqFlags, const double* big,
            std::int32_t* qpStat, std::int32_t* indexWork, double* trialF, double* g, double* c,
            const std::int32_t* ldj, double* jac, const std::int32_t* ldq, double* qpMatrix,
            double* linVal, SqpObjFun objfun, SqpConFun confun, const double* eta,
            const double* beta, double* alpha, double* trialPoint, double* meritGrad,
            std::int32_t* userStatus, std::int32_t* flag);

}  // extern "C"

#endif  // KORVEL_BASE_SQP_H
