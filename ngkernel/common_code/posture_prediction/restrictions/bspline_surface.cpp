#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"

#include <algorithm>
#include <cmath>

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geom_dep_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/math/bspline_curve_base.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

namespace {
const char* const kSource = "BSplineSurface";

// A result that is not finite (sums that overflow for extreme data) fails
// as an evaluation outside the range does.
Vector3d Finite(const Vector3d& v) {
  if (!std::isfinite(v.x()) || !std::isfinite(v.y()) || !std::isfinite(v.z()))
    throw NSModelFoundation::ModelBaseException("BSplineSurfaceBase", __LINE__, 45, "");
  return v;
}

// Refuses what the surface template accepts but a target cannot evaluate.
const BSplineSurface::ControlNet& checkedNet(const BSplineSurface::ControlNet& net, int u_order,
                                             int v_order) {
  if (!net.empty() && static_cast<long>(net.size()) < u_order)
    throw NSModelFoundation::ModelBaseException("BSplineSurfaceBase", __LINE__, 48, "");
  if (!net.empty() && static_cast<long>(net.front().size()) < v_order)
    throw NSModelFoundation::ModelBaseException("BSplineSurfaceBase", __LINE__, 49, "");
  for (const auto& row : net) {
    for (const Point3d& p : row) {
      if (!NSModelFoundation::bspline_detail::finitePoint(p))
        throw NSModelFoundation::ModelBaseException("BSplineSurfaceBase", __LINE__, 50, "");
    }
  }
  return net;
}
}  // namespace

BSplineSurface::BSplineSurface(const std::string& name, int u_order, int v_order,
                               const std::vector<double>& u_knots,
                               const std::vector<double>& v_knots, const ControlNet& control_net,
                               const WeightNet& weight_net)
    : BSplineSurfaceBase<Point3d>(checkedNet(control_net, u_order, v_order), weight_net, u_knots,
                                  v_knots, u_order, v_order),
      ParametrizedGeometryObject(name) {}

ValueVector BSplineSurface::dispatchValues(const GeomDepRestriction& restriction) const {
  return restriction.getValuesForBSplineSurface(*this);
}

DerivativeMap BSplineSurface::dispatchDerivatives(const GeomDepRestriction& restriction,
                                                  const DOFSet& dofs) const {
  return restriction.getDerivativesForBSplineSurface(*this, dofs);
}

Point3d BSplineSurface::getMidPoint() const {
  double u0, u1, v0, v1;
  getLimits(u0, u1, v0, v1);
  return evalAt({(u0 + u1) / 2.0, (v0 + v1) / 2.0});
}

void BSplineSurface::computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max,
                                        double& z_min, double& z_max) const {
  BoundingBox().get(x_min, x_max, y_min, y_max, z_min, z_max);
  for (const auto& row : getControlNet()) {
    for (const Point3d& p : row) {
      x_min = std::min(x_min, p.x());
      x_max = std::max(x_max, p.x());
      y_min = std::min(y_min, p.y());
      y_max = std::max(y_max, p.y());
      z_min = std::min(z_min, p.z());
      z_max = std::max(z_max, p.z());
    }
  }
}

void BSplineSurface::getParamLimits(int index, double& lower, double& upper) const {
  getParamLimits(index, lower, upper, getName());
}
Point3d BSplineSurface::evalAt(const std::vector<double>& params) const {
  return evalAt(params, getName());
}
Vector3d BSplineSurface::evalDerAt(const std::vector<double>& params, int index) const {
  return evalDerAt(params, index, getName());
}
Vector3d BSplineSurface::evalDer2At(const std::vector<double>& params, int i, int j) const {
  return evalDer2At(params, i, j, getName());
}

void BSplineSurface::getParamLimits(int index, double& lower, double& upper,
                                    const std::string& name) const {
  double u0, u1, v0, v1;
  getLimits(u0, u1, v0, v1);
  if (index == 0) {
    lower = u0;
    upper = u1;
  } else if (index == 1) {
    lower = v0;
    upper = v1;
  } else {
    throw PosturePredictionException(kSource, __LINE__, 11, name);
  }
}

Point3d BSplineSurface::evalAt(const std::vector<double>& params, const std::string& name) const {
  if (params.size() != 2) throw PosturePredictionException(kSource, __LINE__, 12, name);
  return Point3d() + Finite(eval(params[0], params[1]) - Point3d());
}

Vector3d BSplineSurface::evalDerAt(const std::vector<double>& params, int index,
                                   const std::string& name) const {
  if (params.size() != 2 || index < 0 || index > 1)
    throw PosturePredictionException(kSource, __LINE__, 12, name);
  const auto d = getFirstDerivatives(params[0], params[1]);
  return Finite(index == 0 ? d.first : d.second);
}

Vector3d BSplineSurface::evalDer2At(const std::vector<double>& params, int i, int j,
                                    const std::string& name) const {
  if (params.size() != 2 || i < 0 || i > 1 || j < 0 || j > 1)
    throw PosturePredictionException(kSource, __LINE__, 12, name);
  return Finite(getSecondDerivatives(params[0], params[1])[static_cast<std::size_t>(2 * i + j)]);
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
