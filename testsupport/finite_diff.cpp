#include "testsupport/finite_diff.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace korvel_test {

namespace {

std::vector<double> Quotient(const ScalarToVector& f, double x, double s) {
  std::vector<double> plus = f(x + s);
  std::vector<double> minus = f(x - s);
  if (plus.size() != minus.size()) throw std::logic_error("finite difference: size changed");
  for (size_t i = 0; i < plus.size(); ++i) plus[i] = (plus[i] - minus[i]) / (2.0 * s);
  return plus;
}

}  // namespace

std::vector<double> CentralDifference(const ScalarToVector& f, double x, double h) {
  std::vector<double> coarse = Quotient(f, x, h);
  std::vector<double> fine = Quotient(f, x, h / 2.0);
  f(x);
  if (coarse.size() != fine.size()) throw std::logic_error("finite difference: size changed");
  for (size_t i = 0; i < fine.size(); ++i) fine[i] = (4.0 * fine[i] - coarse[i]) / 3.0;
  return fine;
}

::testing::AssertionResult DerivativeVectorsMatch(const std::vector<double>& analytic,
                                                  const std::vector<double>& numeric,
                                                  const std::string& what,
                                                  const FiniteDiffOptions& options) {
  if (analytic.size() != numeric.size()) {
    return ::testing::AssertionFailure() << what << ": analytic derivative has " << analytic.size()
                                         << " components, numeric " << numeric.size();
  }
  double largest = 0.0;
  for (double v : numeric) largest = std::max(largest, std::fabs(v));
  const double scale = std::max(options.abs_floor, options.floor_fraction * largest);
  std::ostringstream bad;
  bad.precision(17);
  bool ok = true;
  for (size_t i = 0; i < analytic.size(); ++i) {
    const double a = analytic[i], n = numeric[i];
    const double tol = options.rel_tol * std::max({std::fabs(a), std::fabs(n), scale});
    if (!(std::fabs(a - n) <= tol)) {  // also catches NaN
      ok = false;
      bad << "\n  [" << i << "] analytic " << a << " numeric " << n << " (tolerance " << tol << ")";
    }
  }
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << what << ": derivative differs from central difference" << bad.str();
}

::testing::AssertionResult MatchesCentralDifference(const std::vector<double>& analytic,
                                                    const ScalarToVector& f, double x,
                                                    const std::string& what,
                                                    const FiniteDiffOptions& options) {
  return DerivativeVectorsMatch(analytic, CentralDifference(f, x, options.step), what, options);
}

}  // namespace korvel_test
