#include "ngkernel/common_code/posture_prediction/restrictions/plane.h"

#include <cmath>
#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geom_dep_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

ValueVector Plane::dispatchValues(const GeomDepRestriction& restriction) const {
  return restriction.getValuesForPlane(*this);
}

DerivativeMap Plane::dispatchDerivatives(const GeomDepRestriction& restriction,
                                         const DOFSet& dofs) const {
  return restriction.getDerivativesForPlane(*this, dofs);
}

Plane::Plane(const std::string& name, const Vector3d& normal, double distance)
    : GeometryObject(name), normal_(normal), distance_(distance) {
  const double length = normal.length();
  if (!(length > 0.0) || !std::isfinite(length)) {
    throw PosturePredictionException("Plane", __LINE__, 15, name);
  }
  normal_ = normal * (1.0 / length);
  distance_ = distance / length;
}

Point3d Plane::getMidPoint() const {
  throw PosturePredictionException("Plane", __LINE__, 54, getName());
}

void Plane::computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max,
                               double& z_min, double& z_max) const {
  BoundingBox().get(x_min, x_max, y_min, y_max, z_min, z_max);
  // With a unit normal along an axis, the coordinate on it is the distance
  // (or its negative for the negative axis).
  if (normal_.x() == 0.0 && normal_.y() == 0.0) z_min = z_max = distance_ / normal_.z();
  if (normal_.x() == 0.0 && normal_.z() == 0.0) y_min = y_max = distance_ / normal_.y();
  if (normal_.y() == 0.0 && normal_.z() == 0.0) x_min = x_max = distance_ / normal_.x();
}
}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
