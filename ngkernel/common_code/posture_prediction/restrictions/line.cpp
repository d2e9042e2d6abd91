#include "ngkernel/common_code/posture_prediction/restrictions/line.h"

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geom_dep_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

ValueVector Line::dispatchValues(const GeomDepRestriction& restriction) const {
  return restriction.getValuesForLine(*this);
}

DerivativeMap Line::dispatchDerivatives(const GeomDepRestriction& restriction,
                                        const DOFSet& dofs) const {
  return restriction.getDerivativesForLine(*this, dofs);
}

Point3d Line::getMidPoint() const {
  throw PosturePredictionException("Line", __LINE__, 54, getName());
}

void AxisLineBox(const Vector3d& direction, const Point3d& point, double& x_min, double& x_max,
                 double& y_min, double& y_max, double& z_min, double& z_max) {
  BoundingBox().get(x_min, x_max, y_min, y_max, z_min, z_max);
  if (direction.x() == 0.0) x_min = x_max = point.x();
  if (direction.y() == 0.0) y_min = y_max = point.y();
  if (direction.z() == 0.0) z_min = z_max = point.z();
}

void Line::computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max,
                              double& z_min, double& z_max) const {
  AxisLineBox(direction_, point_, x_min, x_max, y_min, y_max, z_min, z_max);
}
}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
