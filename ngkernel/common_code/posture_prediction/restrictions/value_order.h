// The order of stored numbers by which restrictions sort among their kind.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_VALUE_ORDER_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_VALUE_ORDER_H

#include <cmath>

namespace NSCommonCode {
namespace NSPosturePrediction {

// Three-way comparison that orders NaN after every number, so that sorted
// sets stay ordered whatever a file holds.
inline int CompareValue(double a, double b) {
  const bool a_nan = std::isnan(a);
  const bool b_nan = std::isnan(b);
  if (a_nan || b_nan) return static_cast<int>(a_nan) - static_cast<int>(b_nan);
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_VALUE_ORDER_H
