// Test helper: checks analytic derivatives against central finite
// differences.  Generic over the quantity: the caller supplies a function
// that sets one scalar parameter and returns the quantity as a flat vector of
// doubles (a point, the twelve entries of a coordinate system, ...), and the
// analytic derivative of that vector by the parameter.
//
// The difference quotient is Richardson-extrapolated from the central
// differences with steps h and h/2, so its error is O(h^4) plus rounding:
// with the default step it resolves derivatives of quantities of order 1e3
// to far below a relative 1e-6.
#ifndef KORVEL_TESTSUPPORT_FINITE_DIFF_H
#define KORVEL_TESTSUPPORT_FINITE_DIFF_H

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace korvel_test {

// Evaluates the quantity with the parameter set to the argument.  The
// function may change state (set a degree of freedom); the checker restores
// the parameter by a last call with the original value.
using ScalarToVector = std::function<std::vector<double>(double)>;

struct FiniteDiffOptions {
  // Base step h of the central differences.
  double step = 1e-4;
  // A component passes when |analytic - numeric| <= rel_tol * max(|analytic|,
  // |numeric|, scale), where scale is the largest magnitude of the numeric
  // derivative vector times floor_fraction, but at least abs_floor.  The
  // floor keeps components that are zero by construction from demanding an
  // exact zero from the difference quotient.
  double rel_tol = 1e-6;
  double floor_fraction = 1e-3;
  double abs_floor = 1e-6;
};

// Central difference of f at x, extrapolated from the steps h and h/2:
// (4 D(h/2) - D(h)) / 3 with D(s) = (f(x + s) - f(x - s)) / (2 s).  Calls f
// with x last, so that state set by f ends at x.
std::vector<double> CentralDifference(const ScalarToVector& f, double x, double h);

// Compares the analytic derivative with the central difference of f at x.
// On failure the message names every failing component with both values;
// `what` labels the quantity in the message.
::testing::AssertionResult MatchesCentralDifference(const std::vector<double>& analytic,
                                                    const ScalarToVector& f, double x,
                                                    const std::string& what = "",
                                                    const FiniteDiffOptions& options = {});

// The same comparison for two given vectors (analytic, numeric).
::testing::AssertionResult DerivativeVectorsMatch(const std::vector<double>& analytic,
                                                  const std::vector<double>& numeric,
                                                  const std::string& what = "",
                                                  const FiniteDiffOptions& options = {});

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_FINITE_DIFF_H
