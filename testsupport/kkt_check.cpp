#include "testsupport/kkt_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace korvel_test {

std::string KktReport::Describe() const {
  std::ostringstream s;
  s << "infeasibility " << infeasibility << ", stationarity " << stationarity
    << ", complementarity " << complementarity << ", wrong sign " << wrong_sign;
  return s.str();
}

KktReport CheckKkt(const KktPoint& p) {
  KktReport r;
  const int n = p.n, m = p.m;
  std::vector<double> resid(p.grad);
  for (int j = 0; j < n + m; ++j) {
    const double v = j < n ? p.x[j] : p.cval[j - n];
    const double lo = p.lower[j], up = p.upper[j], mu = p.mult[j];
    const bool has_lo = lo > -p.bigno, has_up = up < p.bigno;
    if (has_lo) r.infeasibility = std::max(r.infeasibility, lo - v);
    if (has_up) r.infeasibility = std::max(r.infeasibility, v - up);
    if (mu > 0) {
      if (has_lo) {
        r.complementarity = std::max(r.complementarity, mu * std::fabs(v - lo));
      } else {
        r.wrong_sign = std::max(r.wrong_sign, mu);
      }
    } else if (mu < 0) {
      if (has_up) {
        r.complementarity = std::max(r.complementarity, -mu * std::fabs(up - v));
      } else {
        r.wrong_sign = std::max(r.wrong_sign, -mu);
      }
    }
    if (j < n) {
      resid[j] -= mu;
    } else {
      for (int k = 0; k < n; ++k) resid[k] -= mu * p.jac[(j - n) + static_cast<size_t>(k) * m];
    }
  }
  for (double v : resid) r.stationarity = std::max(r.stationarity, std::fabs(v));
  return r;
}

KktPoint QpKktPoint(int n, int m, const std::vector<double>& h, const std::vector<double>& c,
                    const std::vector<double>& a, const std::vector<double>& lower,
                    const std::vector<double>& upper, double bigno, const double* x,
                    const double* mult) {
  KktPoint p;
  p.n = n;
  p.m = m;
  p.x.assign(x, x + n);
  p.grad = c;
  if (!h.empty()) {
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < n; ++k) p.grad[i] += h[i + static_cast<size_t>(k) * n] * x[k];
  }
  p.jac = a;
  p.cval.assign(m, 0.0);
  for (int i = 0; i < m; ++i)
    for (int k = 0; k < n; ++k) p.cval[i] += a[i + static_cast<size_t>(k) * m] * x[k];
  p.lower = lower;
  p.upper = upper;
  p.mult.assign(mult, mult + n + m);
  p.bigno = bigno;
  return p;
}

}  // namespace korvel_test
