/*
 * Holds one spline per value column and evaluates them all at the same time. init fits the splines
 * in a local list and swaps it in once each column is done; as the old ones are dropped first, a
 * column that throws leaves no functions, and GetValuesAt throws until a later init succeeds.
 */
#include "misc/autonom/CSplineInterpolator.h"

#include "misc/process/errors.h"

namespace {
const char kModule[] = "CSplineInterpolator";
}

std::vector<double> CSplineInterpolator::GetValuesAt(double t, bool) const {
  if (functions_.empty()) throw CNoDataException(kModule, __LINE__);
  std::vector<double> values;
  values.reserve(functions_.size());
  // A t outside the keys makes the first spline throw, so no partial list is returned.
  for (const CSplineFunction& f : functions_) values.push_back(f.GetValueAt(t, false));
  return values;
}

std::vector<double> CSplineInterpolator::GetValuesAt(double, CVector3D&, bool) const { return {}; }

ErrorData CSplineInterpolator::init(const std::vector<CStdKey>& keys) {
  functions_.clear();
  if (keys.empty()) throw CNoDataException(kModule, __LINE__);
  std::vector<CSplineFunction> functions(static_cast<size_t>(keys.front().getValueCount()));
  for (size_t c = 0; c < functions.size(); ++c)
    functions[c].InitFunction(keys, static_cast<int>(c));
  functions_.swap(functions);
  return ED_TRUE;
}

ErrorData CSplineInterpolator::init(const std::vector<CStdKey>&, const std::vector<CVector3D>&) {
  return ED_TRUE;
}
