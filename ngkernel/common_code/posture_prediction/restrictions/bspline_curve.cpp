#include "ngkernel/common_code/posture_prediction/restrictions/bspline_curve.h"

#include <algorithm>

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geom_dep_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

BSplineCurve::BSplineCurve(const std::string& name, int order, const std::vector<double>& knots,
                           const std::vector<Point3d>& control_points,
                           const std::vector<double>& weights)
    : ParametrizedGeometryObject(name),
      BSplineCurveBase<Point3d>(order, knots, control_points, weights) {}

ValueVector BSplineCurve::dispatchValues(const GeomDepRestriction& restriction) const {
  return restriction.getValuesForBSplineCurve(*this);
}

DerivativeMap BSplineCurve::dispatchDerivatives(const GeomDepRestriction& restriction,
                                                const DOFSet& dofs) const {
  return restriction.getDerivativesForBSplineCurve(*this, dofs);
}

Point3d BSplineCurve::getMidPoint() const {
  return getPoint((getLowerLimit() + getUpperLimit()) / 2.0);
}

void BSplineCurve::computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max,
                                      double& z_min, double& z_max) const {
  BoundingBox().get(x_min, x_max, y_min, y_max, z_min, z_max);
  for (const Point3d& p : getControlPoints()) {
    x_min = std::min(x_min, p.x());
    x_max = std::max(x_max, p.x());
    y_min = std::min(y_min, p.y());
    y_max = std::max(y_max, p.y());
    z_min = std::min(z_min, p.z());
    z_max = std::max(z_max, p.z());
  }
}

void BSplineCurve::getParamLimits(int index, double& lower, double& upper) const {
  if (index != 0) throw PosturePredictionException("BSplineCurve", __LINE__, 11, getName());
  lower = getLowerLimit();
  upper = getUpperLimit();
}

Point3d BSplineCurve::evalAt(const std::vector<double>& params) const {
  if (params.size() != 1) throw PosturePredictionException("BSplineCurve", __LINE__, 12, getName());
  return getPoint(params[0]);
}

Vector3d BSplineCurve::evalDerAt(const std::vector<double>& params, int index) const {
  if (params.size() != 1 || index != 0)
    throw PosturePredictionException("BSplineCurve", __LINE__, 12, getName());
  const Point3d d = getDerivative(params[0]);
  return Vector3d(d.x(), d.y(), d.z());
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
