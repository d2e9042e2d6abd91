// One natural cubic spline per value column.
#ifndef KORVEL_MISC_AUTONOM_CSPLINEINTERPOLATOR_H
#define KORVEL_MISC_AUTONOM_CSPLINEINTERPOLATOR_H

#include <vector>

#include "misc/autonom/CSplineFunction.h"

class CSplineInterpolator : public CInterpolator {
 public:
  // Values of all functions at t, in column order; CNoDataException
  // without functions.
  std::vector<double> GetValuesAt(double t, bool flag = false) const override;
  // An empty list.
  std::vector<double> GetValuesAt(double t, CVector3D& direction, bool flag) const override;
  // One spline per value column of the first key; the previous ones are
  // discarded first.  CNoDataException without keys.
  ErrorData init(const std::vector<CStdKey>& keys) override;
  // Does nothing: ED_TRUE.
  ErrorData init(const std::vector<CStdKey>& keys,
                 const std::vector<CVector3D>& directions) override;
  size_t getFunctionCount() const { return functions_.size(); }

 private:
  std::vector<CSplineFunction> functions_;
};

#endif  // KORVEL_MISC_AUTONOM_CSPLINEINTERPOLATOR_H
