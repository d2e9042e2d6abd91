// Test helper: an independent check of the first-order optimality
// conditions of a bound- and linearly-constrained problem (or of the
// linearisation of a nonlinear one) at a point with given multipliers.
//
// Constraints are numbered as the optimisers number them: j = 1..n are the
// bounds of the variables, n+i is general constraint i with normal row i of
// the Jacobian.  Multipliers follow the optimisers' sign convention:
//   grad = Σⱼ mult(j)·normal(j),
// mult(j) >= 0 for a constraint at its lower bound and <= 0 at its upper
// bound (any sign for equal bounds), 0 for an inactive constraint.  A bound
// at or beyond ±bigno does not exist.
#ifndef KORVEL_TESTSUPPORT_KKT_CHECK_H
#define KORVEL_TESTSUPPORT_KKT_CHECK_H

#include <string>
#include <vector>

namespace korvel_test {

struct KktPoint {
  int n = 0, m = 0;
  std::vector<double> x;      // n
  std::vector<double> grad;   // n: gradient of the objective at x
  std::vector<double> jac;    // m x n by columns (leading dimension m)
  std::vector<double> cval;   // m: values of the general constraints at x
  std::vector<double> lower;  // n + m
  std::vector<double> upper;  // n + m
  std::vector<double> mult;   // n + m
  double bigno = 1e20;
};

struct KktReport {
  double infeasibility = 0;    // largest bound violation
  double stationarity = 0;     // ‖grad − Σ mult·normal‖∞
  double complementarity = 0;  // largest |mult|·distance to the bound its sign names
  double wrong_sign = 0;       // largest multiplier whose sign names a missing bound
  bool Holds(double tol) const {
    return infeasibility <= tol && stationarity <= tol && complementarity <= tol &&
           wrong_sign <= tol;
  }
  std::string Describe() const;
};

KktReport CheckKkt(const KktPoint& p);

// The point of a QP  min cᵀx + ½xᵀHx  s.t. lower <= (x, A·x) <= upper, with
// H n x n and A m x n by columns (leading dimensions n and m).
KktPoint QpKktPoint(int n, int m, const std::vector<double>& h, const std::vector<double>& c,
                    const std::vector<double>& a, const std::vector<double>& lower,
                    const std::vector<double>& upper, double bigno, const double* x,
                    const double* mult);

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_KKT_CHECK_H
