// Quasi-Newton minimisation under simple bounds (QNALG, exported as qnalg)
// and the BFGS update of its factor (QNBFGS).
//
//   minimise f(x) subject to U(i) <= X(i) <= O(i), i = 1..N
//
// An active-set method: the variables are split into a free set and the sets
// held at their lower and upper bounds.  The free part is minimised with a
// BFGS approximation B = L·D·Lᵀ of its Hessian (base/cholesky.h storage);
// each iteration solves for a direction, searches along it inside the box
// (base/linesearch.h), fixes variables that reach a bound and updates the
// factor.  Exchange steps release bound variables whose negative gradient
// points into the box.
//
// Conventions: every argument by address; integers 32-bit; logicals -1/0;
// vectors and index lists counted from 1; H stored by columns with leading
// dimension NDIM.  The work state (previous value, last step, the gradient
// before the last step and four work vectors of 120 entries) lives in module
// storage: one run at a time per process, and FUNC and GRAD must not start
// another.  Traces go to the trace channel (base/wrunit.h) from message
// level 1 on.
#ifndef KORVEL_BASE_QUASINEWTON_H
#define KORVEL_BASE_QUASINEWTON_H

#include <cstdint>

#include "base/linesearch.h"

extern "C" {

// The user's gradient routine: g(1..n) at x; *zero points to the integer 0.
typedef void (*QnGrad)(const std::int32_t* zero, const std::int32_t* n, const double* x, double* g);

// Most variables the module's work storage holds.
enum { QN_MAX_VARIABLES = 120 };

// Result codes of QNALG (IFAIL):
//   0 converged; 1 search direction shorter than epsmch^0.6666666; 2 MAXIT
//   iterations without stop; 3 exchange step failed; 4 line search failed;
//   5 bound check failed; 6 step no longer significant; 7 BFGS update failed;
//   8 solving for the direction failed; 9 more than ten exchange steps in one
//   iteration; 10 NDIM > 120 or N outside 1..NDIM (nothing evaluated);
//   11 the start vector was moved into the box (kept when the run then
//   converges), or packing the free gradient failed at the start; 12 packing
//   failed after a step; 31 the index sets could not be built; 99 the message
//   level could not be read.
// MAXIT returns the iterations done for 0, 1, 6, 9 and a converged 11, and is
// unchanged otherwise.  MODE bit 0 set: cold start; clear: warm start from the
// index sets, H, G and work state of the previous run.
void QNALG(const std::int32_t* ndim, const std::int32_t* n, std::int32_t* maxit,
           const std::int32_t* mode, QnFunc func, QnGrad grad, const double* u, const double* o,
           const double* tol, double* x, double* f, double* g, double* gfr, double* h, double* p,
           std::int32_t* nfrei, std::int32_t* ifrei, std::int32_t* nakut, std::int32_t* iakut,
           std::int32_t* nakob, std::int32_t* iakob, const double* eps, const double* epsls,
           std::int32_t* ifail);

// The exported entry, reached through CallFortran (base/c4tran.h).
void qnalg(const std::int32_t* ndim, const std::int32_t* n, std::int32_t* maxit,
           const std::int32_t* mode, QnFunc func, QnGrad grad, const double* u, const double* o,
           const double* tol, double* x, double* f, double* g, double* gfr, double* h, double* p,
           std::int32_t* nfrei, std::int32_t* ifrei, std::int32_t* nakut, std::int32_t* iakut,
           std::int32_t* nakob, std::int32_t* iakob, const double* eps, const double* epsls,
           std::int32_t* ifail);

// Termination test: true when the free gradient is below epsmch, or when
// |FPREV - F| < EPS·(1 + |F|), STEP < √EPS·(1 + XNORM) and the free gradient
// is small (GFRNORM <= EPS^0.333333 times GNORM when a bound variable has a
// gradient component, else times 1 + |F|).  Stores F into FPREV when it
// evaluates the three criteria.
std::int32_t QNABBR(const double* eps, const double* xnorm, const double* step, const double* f,
                    double* fprev, const double* gfrnorm, const double* gnorm);

// Exchange step: releases every variable held at its lower bound with
// G(i) < -TOL and at its upper bound with G(i) > TOL into the free set, each
// with a new unit row of the factor.  IERR 1/2 (upper set) or 3/4 (lower set)
// when removing/appending failed; 99 level unreadable.
void QNSIV(const std::int32_t* ndim, const std::int32_t* n, double* h, const double* g,
           std::int32_t* nfrei, std::int32_t* ifrei, std::int32_t* nakob, std::int32_t* iakob,
           std::int32_t* nakut, std::int32_t* iakut, const double* tol, std::int32_t* ierr);

// Bound check after a step: a free variable within TOL of a bound, or beyond
// it (then moved onto it), is fixed at that bound; its row and column leave
// the factor and P and GFR are compacted.  IERR 1 removal, 2 append, 3 factor
// update failed; 99 level unreadable.
void QNCHCK(const std::int32_t* ndim, const std::int32_t* n, double* x, const double* u,
            const double* o, const double* tol, double* h, double* p, double* gfr,
            std::int32_t* nakut, std::int32_t* iakut, std::int32_t* nakob, std::int32_t* iakob,
            std::int32_t* nfrei, std::int32_t* ifrei, std::int32_t* ierr);

// Result diagnosis of QNALG on the trace channel.
void QNDIAG(const std::int32_t* ifail, const std::int32_t* n, const std::int32_t* iter,
            const double* x, const double* g, const double* f);

// BFGS update of the factor of B after the step T·P (B·P = -GFROLD):
//   B+ = B + y·yᵀ/(yᵀs) + g·gᵀ/(gᵀP),  s = T·P, y = GFR - GFROLD, g = GFROLD,
// applied as a rank-one update and downdate of the factor.  IERR 0 both
// applied; 3 first term skipped (|T·yᵀP| <= 2·epsmch²); 4 second term skipped
// (|gᵀP| <= 2·epsmch²); 1/2 the first/second term failed; -1 a diagonal
// element was too small and H (columns 1..NFREI, all NDIM rows) was reset to
// the identity; 99 level unreadable.  Y, WA, WB are work vectors of NFREI.
void QNBFGS(const std::int32_t* ndim, const std::int32_t* nfrei, double* h, const double* gfr,
            const double* gfrold, const double* t, const double* p, double* y, double* wa,
            double* wb, std::int32_t* ierr);

}  // extern "C"

#endif  // KORVEL_BASE_QUASINEWTON_H
