#include "ngkernel/common_code/posture_prediction/restrictions/point.h"

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geom_dep_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

ValueVector Point::dispatchValues(const GeomDepRestriction& restriction) const {
  return restriction.getValuesForPoint(*this);
}

DerivativeMap Point::dispatchDerivatives(const GeomDepRestriction& restriction,
                                         const DOFSet& dofs) const {
  return restriction.getDerivativesForPoint(*this, dofs);
}

void Point::computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max,
                               double& z_min, double& z_max) const {
  x_min = x_max = coords_.x();
  y_min = y_max = coords_.y();
  z_min = z_max = coords_.z();
}
}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
