// Roots of a function of one variable: expansion of an interval until it
// brackets a sign change, and three bracketing root finders.  No state is
// kept; every evaluation calls f.
#ifndef KORVEL_BASE_ROOTFIND_H
#define KORVEL_BASE_ROOTFIND_H

using tRootFunction = double (*)(double);

// What the root finders return when the interval brackets no root or 100
// iterations did not reach the accuracy.
constexpr double kRootNotFound = -1.11e30;

// Widens [*x1, *x2] in place (by 1.6 times its width at the end with the
// smaller |f|) until f(x1)·f(x2) < 0.  Returns the attempt (1 … 50) at which
// the sign change held, −1 after 50 expansions, −2 when x1 = x2 (f is then
// not called).  A zero function value is no sign change.
int Bracketing(tRootFunction f, double* x1, double* x2);

// A root in [x1, x2] by bisection; kRootNotFound unless f(x1)·f(x2) < 0.
double Bisection(tRootFunction f, double x1, double x2, double accuracy);

// A root in [x1, x2] by false position; kRootNotFound when f(x1)·f(x2) > 0.
double Regula_falsi(tRootFunction f, double x1, double x2, double accuracy);

// A root in [x1, x2] by Ridders' method; returns x1 or x2 when f is zero
// there, kRootNotFound when the ends do not have opposite signs.
double Ritter_Method(tRootFunction f, double x1, double x2, double accuracy);

#endif  // KORVEL_BASE_ROOTFIND_H
