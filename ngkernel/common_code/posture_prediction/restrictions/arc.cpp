#include "ngkernel/common_code/posture_prediction/restrictions/arc.h"

#include <algorithm>
#include <cmath>

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geom_dep_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

namespace {
bool finite(const Vector3d& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
}  // namespace

Arc::Arc(const std::string& name, const Point3d& center, double radius, const Vector3d& dir1,
         const Vector3d& dir2, double start_angle, double end_angle)
    : GeometryObject(name),
      center_(center),
      radius_(radius),
      dir1_(dir1),
      dir2_(dir2),
      start_angle_(start_angle),
      end_angle_(end_angle) {
  if (radius < 0.0) throw PosturePredictionException("Arc", __LINE__, 14, name);
  // A zero direction passes the dot-product test but spans no plane.
  if (std::fabs(dir1 * dir2) > 1e-6 || !finite(dir1) || !finite(dir2) || dir1.sqrlen() == 0.0 ||
      dir2.sqrlen() == 0.0)
    throw PosturePredictionException("Arc", __LINE__, 15, name);
  dir1_.normalize();
  dir2_.normalize();
}

ValueVector Arc::dispatchValues(const GeomDepRestriction& restriction) const {
  return restriction.getValuesForArc(*this);
}

DerivativeMap Arc::dispatchDerivatives(const GeomDepRestriction& restriction,
                                       const DOFSet& dofs) const {
  return restriction.getDerivativesForArc(*this, dofs);
}

Point3d Arc::getMidPoint() const { return getPointAtAngle((start_angle_ + end_angle_) / 2.0); }

Point3d Arc::getPointAtAngle(double a) const {
  const double lo = std::min(start_angle_, end_angle_);
  const double hi = std::max(start_angle_, end_angle_);
  if (!(a >= lo && a <= hi)) throw PosturePredictionException("Arc", __LINE__, 16, getName());
  return center_ + radius_ * std::cos(a) * dir1_ + radius_ * std::sin(a) * dir2_;
}

void Arc::computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max,
                             double& z_min, double& z_max) const {
  BoundingBox().get(x_min, x_max, y_min, y_max, z_min, z_max);
  for (int i = 0; i <= 100; ++i) {
    const double a = start_angle_ + (end_angle_ - start_angle_) * i / 100.0;
    const Point3d p = center_ + radius_ * std::cos(a) * dir1_ + radius_ * std::sin(a) * dir2_;
    x_min = std::min(x_min, p.x());
    x_max = std::max(x_max, p.x());
    y_min = std::min(y_min, p.y());
    y_max = std::max(y_max, p.y());
    z_min = std::min(z_min, p.z());
    z_max = std::max(z_max, p.z());
  }
  const double widen = (1.0 - std::cos(0.031415926535897934)) * radius_;
  x_min -= widen;
  y_min -= widen;
  z_min -= widen;
  x_max += widen;
  y_max += widen;
  z_max += widen;
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
