#include "ngkernel/common_code/posture_prediction/restrictions/bounded_line.h"

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geom_dep_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

ValueVector BoundedLine::dispatchValues(const GeomDepRestriction& restriction) const {
  return restriction.getValuesForBoundedLine(*this);
}

DerivativeMap BoundedLine::dispatchDerivatives(const GeomDepRestriction& restriction,
                                               const DOFSet& dofs) const {
  return restriction.getDerivativesForBoundedLine(*this, dofs);
}

Point3d BoundedLine::getMidPoint() const {
  throw PosturePredictionException("BoundedLine", __LINE__, 54, getName());
}

void BoundedLine::computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max,
                                     double& z_min, double& z_max) const {
  AxisLineBox(direction_, point_, x_min, x_max, y_min, y_max, z_min, z_max);
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
