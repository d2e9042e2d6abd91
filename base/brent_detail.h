// Steps of Brent's minimisation without derivatives shared by the line
// searches (base/linesearch.cpp) and the SQP step-length search
// (base/sqp.cpp); not part of the library's interface.  The minimum is
// bracketed by (a, b); x is the best point so far, w the second best and v
// the previous w, with their values fx, fw, fv.
#ifndef KORVEL_BASE_BRENT_DETAIL_H
#define KORVEL_BASE_BRENT_DETAIL_H

#include <cmath>

namespace brent_detail {

// The parabolic step through (x, fx), (w, fw), (v, fv).  When |e| > tol1,
// e takes the step before this one (d); the parabola's step is then taken
// as d when its minimum lies inside (a, b) and the step is shorter than
// half the step before last, e on entry.  A minimum within tol2 of a bound
// becomes a step of tol1 towards the midpoint xm, its sign given by
// `sign(tol1, xm - x)`.  Returns true when d is a parabolic step; false
// leaves the golden-section step to the caller.
template <class Sign>
bool ParabolicStep(double a, double b, double x, double w, double v, double fx, double fw,
                   double fv, double xm, double tol1, double tol2, Sign sign, double* d,
                   double* e) {
  if (!(std::fabs(*e) > tol1)) return false;
  const double r = (x - w) * (fx - fv);
  double q = (x - v) * (fx - fw);
  double p = (x - v) * q - (x - w) * r;
  q = 2.0 * (q - r);
  if (q > 0.0) p = -p;
  q = std::fabs(q);
  const double eold = *e;
  *e = *d;
  if (std::fabs(p) >= std::fabs(0.5 * q * eold) || p <= q * (a - x) || p >= q * (b - x)) {
    return false;
  }
  *d = p / q;
  const double u = x + *d;
  if (u - a < tol2 || b - u < tol2) *d = sign(tol1, xm - x);
  return true;
}

// Narrows the bracket with the trial point u, f(u) = fu, and moves x, w, v
// along when fu improves on them.
inline void TakeTrial(double u, double fu, double* a, double* b, double* x, double* w, double* v,
                      double* fx, double* fw, double* fv) {
  if (fu <= *fx) {
    if (u >= *x) {
      *a = *x;
    } else {
      *b = *x;
    }
    *v = *w, *fv = *fw;
    *w = *x, *fw = *fx;
    *x = u, *fx = fu;
  } else {
    if (u < *x) {
      *a = u;
    } else {
      *b = u;
    }
    if (fu <= *fw || *w == *x) {
      *v = *w, *fv = *fw;
      *w = u, *fw = fu;
    } else if (fu <= *fv || *v == *x || *v == *w) {
      *v = u, *fv = fu;
    }
  }
}

}  // namespace brent_detail

#endif  // KORVEL_BASE_BRENT_DETAIL_H
