// The natural cubic spline through one value column of the keys.
#ifndef KORVEL_MISC_AUTONOM_CSPLINEFUNCTION_H
#define KORVEL_MISC_AUTONOM_CSPLINEFUNCTION_H

#include <vector>

#include "misc/autonom/CLinearInterpolator.h"

class CSplineFunction : public CFunction {
 public:
  // COutOfRangeException outside [t0, t_last] (or for a time that is not a
  // number); std::out_of_range with a single key.
  double GetValueAt(double t, bool flag = false) const override;
  // 0; the direction is left untouched.
  double GetValueAt(double t, CVector3D& direction, bool flag) const override;
  // CNoDataException for no keys; CBadPositionException (the lists left
  // empty) for a key without the column, two consecutive keys at the same
  // time or keys whose system has a zero pivot.
  ErrorData InitFunction(const std::vector<CStdKey>& keys, int column) override;

  // The second derivatives at the keys.
  const std::vector<double>& getSecondDerivatives() const { return m_; }

 private:
  void clear();

  std::vector<double> m_;  // second derivatives at the keys
  std::vector<double> h_;  // interval lengths
  std::vector<double> t_;  // key times
  std::vector<double> y_;  // key values
  int last_ = -1;          // index of the last key
};

#endif  // KORVEL_MISC_AUTONOM_CSPLINEFUNCTION_H
