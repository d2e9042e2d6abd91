// Line searches of the quasi-Newton minimiser under bounds.
//
// BNDLSE minimises φ(t) = f(X + t·P) over 0 <= t <= TMAX, TMAX being the
// largest step that keeps X + t·P in the box [U, O] (BNDGRZ): a golden-section
// search that contracts the interval from its worse end brackets a minimum
// (BNDGBL), Brent's method refines it (BNDBRT); BND001 evaluates φ.  At most
// 154 evaluations go to the bracketing and 102 to Brent's method, so a line
// search never costs more than 256 evaluations of the user's routine.
//
// The scalar routines at the end work on a function of one real given as a
// routine; no module calls them, they are kept for completeness.
//
// Conventions: every argument by address; integers 32-bit; vectors counted
// from 1; XLOK is a work vector of N reals receiving the evaluation point.
// The bracket of BNDLSE lives in module storage: one line search at a time.
#ifndef KORVEL_BASE_LINESEARCH_H
#define KORVEL_BASE_LINESEARCH_H

#include <cstdint>

extern "C" {

// The user's value routine: *f = f(x(1..n)).
typedef void (*QnFunc)(const std::int32_t* n, const double* x, double* f);

// φ(T): XLOK = X + T·P, then FUNC(N, XLOK, φ).
double BND001(const std::int32_t* n, const double* x, const double* p, QnFunc func, const double* t,
              double* xlok);

// The step limit along P.  Components with |P(i)| <= TOL count as ±TOL (and
// contribute at most 1e10; P(i) = 0 exactly 1e10) with FLAG 1; FLAG 10 when
// X lies more than TOL outside its bounds (reported at any level; the search
// stops at that component).
void BNDGRZ(const std::int32_t* n, const double* x, const double* p, const double* u,
            const double* o, const double* tol, double* tmax, std::int32_t* flag);

// Brackets a minimum of φ in [A, C]: FLAG 0 with A < B < C (or reversed) and
// φ(B) below both ends and not above φ at the A passed in; 1 the minimum lies
// at the A passed in; 2 at the C passed in; 3 after 150 further evaluations.
void BNDGBL(const std::int32_t* n, const double* x, const double* p, QnFunc func,
            const double* epsls, double* a, double* b, double* c, double* fa, double* fb,
            double* fc, double* xlok, std::int32_t* flag);

// Brent's method in the bracket (AT, BT, CT) to the relative accuracy EPSLS
// (absolute 1e-10): TMIN and FMIN = φ(TMIN).  FLAG 1 after 100 iterations
// (TMIN, FMIN not set); 99 when the message level cannot be read.
void BNDBRT(const std::int32_t* n, const double* x, const double* p, QnFunc func, const double* at,
            const double* bt, const double* ct, const double* epsls, double* tmin, double* fmin,
            double* xlok, std::int32_t* flag);

// The line search: T in [0, TMAX] and FMIN = φ(T); X is not changed.  IERR 1
// bracketing failed, 2 Brent's method did not converge, 3 X lies outside its
// bounds by more than TOL (nothing evaluated).
void BNDLSE(const std::int32_t* n, const double* x, const double* p, QnFunc func, const double* u,
            const double* o, double* t, double* fmin, const double* epsls, const double* tol,
            double* xlok, std::int32_t* ierr);

// ---- Scalar forms.

// A function of one real.
typedef double (*LsFunc)(const double* t);
// A function of one real that also returns a secondary value in *aux.
typedef double (*LsFuncAux)(const double* t, double* aux);

// Bracketing as BNDGBL on F, without the comparison with the first end value
// (F1 < F2 and F1 < FA gives (A, X1, X2); otherwise F2 < FC gives
// (X1, X2, C)).
void LSGABL(LsFunc f, const double* eps, double* a, double* b, double* c, double* fa, double* fb,
            double* fc, std::int32_t* flag);

// Brent's method as BNDBRT on F with relative accuracy TOL.
void LSBRET(LsFunc f, const double* ax, const double* bx, const double* cx, const double* tol,
            double* xmin, double* fmin, std::int32_t* flag);

// Brent's method from BX with its known value FB and acceptance tests:
// BX is taken at once (FLAG -1) unless F0 - FB < CD·BX; a trial point u stops
// the search with FLAG -2 when AUX <= AUXMIN, -3 when |fx - f(u)| <
// (|f(u)| + 1)·TOL, -1 when f(u) <= fx and F0 - f(u) >= CD·u.  NITER counts
// the iterations, NPAR the accepted parabolic steps.  FLAG 0 on convergence,
// 1 after 100 iterations.
void LSBRTA(LsFuncAux f, const double* ax, const double* bx, const double* cx, const double* fb,
            const double* tol, double* xmin, double* fmin, std::int32_t* niter, std::int32_t* npar,
            const double* f0, const double* cd, const double* auxmin, std::int32_t* flag);

// Bracketing as LSGABL with the end values FA and FC given; the first golden
// pair from 0.381966011, every later point from FACTOR·0.381966011.  A trial
// point with AUX <= AUXMIN stops at once with B = that point and FLAG -1.
// NEVAL counts the evaluations.
void LSGABA(LsFuncAux f, const double* eps, double* a, double* b, double* c, double* fa, double* fb,
            double* fc, const double* factor, const double* auxmin, std::int32_t* neval,
            std::int32_t* flag);

// Index (from 1) of the knot with the smallest value of F among T(1) and
// T(2..N-1), a knot equal to its successor skipped; the value at T(1) counts
// as at least 0 and a later knot wins ties.
std::int32_t LSCPST(const std::int32_t* n, const double* t, LsFunc f);

}  // extern "C"

#endif  // KORVEL_BASE_LINESEARCH_H
