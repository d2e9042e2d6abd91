/*
 * Fits a natural cubic spline through one column of the keys and evaluates it. InitFunction solves
 * a tridiagonal system for the second derivatives at the inner keys, with both ends held at 0, and
 * GetValueAt blends the values and second derivatives of the two keys around the time. The lists
 * are swapped in together after the last check, so they match in length.
 */
#include "misc/autonom/CSplineFunction.h"

#include <cmath>

#include "misc/process/errors.h"

namespace {
const char kModule[] = "CSplineFunction";
}

void CSplineFunction::clear() {
  m_.clear();
  h_.clear();
  t_.clear();
  y_.clear();
  last_ = -1;
}

ErrorData CSplineFunction::InitFunction(const std::vector<CStdKey>& keys, int column) {
  clear();
  if (keys.empty()) throw CNoDataException(kModule, __LINE__);
  const size_t n = keys.size();
  std::vector<double> t(n), y(n), h(n > 1 ? n - 1 : 0), m(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    if (column < 0 || column >= keys[i].getValueCount()) {
      throw CBadPositionException(kModule, __LINE__);
    }
    t[i] = keys[i].getTimeIndex();
    y[i] = keys[i].getKeyValue(column);
  }
  for (size_t j = 0; j + 1 < n; ++j) {
    h[j] = t[j + 1] - t[j];
    // Two keys at one time give an interval of length 0.
    if (h[j] == 0.0) throw CBadPositionException(kModule, __LINE__);
  }
  if (n > 2) {
    std::vector<double> d(n, 0.0), r(n, 0.0);
    // Row i demands the same slope on both sides of key i. Times 0, 1, 2 with values 0, 1, 0 give
    // d[1] = 4 and r[1] = -12, hence m[1] = -3.
    for (size_t i = 1; i + 1 < n; ++i) {
      d[i] = 2 * (t[i + 1] - t[i - 1]);
      r[i] = 6 * ((y[i + 1] - y[i]) / h[i] - (y[i] - y[i - 1]) / h[i - 1]);
    }
    // Forward elimination takes the lower neighbour out of each row; the loop after it solves
    // backwards, starting from the end value m[n - 1] = 0.
    for (size_t j = 1; j + 2 < n; ++j) {
      if (d[j] == 0.0) throw CBadPositionException(kModule, __LINE__);
      r[j + 1] -= h[j] * r[j] / d[j];
      d[j + 1] -= h[j] * h[j] / d[j];
    }
    for (size_t j = n - 2; j >= 1; --j) {
      if (d[j] == 0.0) throw CBadPositionException(kModule, __LINE__);
      m[j] = (r[j] - h[j] * m[j + 1]) / d[j];
    }
  }
  m_.swap(m);
  h_.swap(h);
  t_.swap(t);
  y_.swap(y);
  last_ = static_cast<int>(n) - 1;
  return ED_TRUE;
}

double CSplineFunction::GetValueAt(double x, bool) const {
  if (t_.empty() || !(x >= t_.front() && x <= t_.back())) {
    throw COutOfRangeException(kModule, __LINE__);
  }
  size_t i = 0;
  while (i + 1 < t_.size() && !(x <= t_[i + 1])) ++i;
  // A single key has no interval.
  const double hi = h_.at(i);
  const double b = (x - t_[i]) / hi;
  const double a = 1 - b;
  // For times 0, 1, 2 and values 0, 1, 0, x = 0.5 gives a = b = 0.5; the cubic part is 0.1875 and
  // the straight part 0.5, together 0.6875.
  return ((a * a * a - a) * m_[i] + (b * b * b - b) * m_.at(i + 1)) * hi * hi / 6 + a * y_[i] +
         b * y_.at(i + 1);
}

double CSplineFunction::GetValueAt(double, CVector3D&, bool) const { return 0.0; }
