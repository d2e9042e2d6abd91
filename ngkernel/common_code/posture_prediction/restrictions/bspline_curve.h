// Target curve: a rational B-spline curve in space.  Its one parameter
// becomes a degree of freedom of the restrictions that target it.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_BSPLINE_CURVE_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_BSPLINE_CURVE_H

#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"
#include "ngkernel/model_foundation/base_mechanisms/math/bspline_curve_base.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class BSplineCurve : public ParametrizedGeometryObject,
                     public NSModelFoundation::BSplineCurveBase<Point3d> {
 public:
  // The curve definition is checked first (ModelBaseException 43).
  BSplineCurve(const std::string& name, int order, const std::vector<double>& knots,
               const std::vector<Point3d>& control_points, const std::vector<double>& weights);

  ValueVector dispatchValues(const GeomDepRestriction& restriction) const override;
  DerivativeMap dispatchDerivatives(const GeomDepRestriction& restriction,
                                    const DOFSet& dofs) const override;
  // The point at the middle of the parameter range.
  Point3d getMidPoint() const override;
  // The box of the control points.
  void computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max, double& z_min,
                          double& z_max) const override;

  int getParamDimension() const override { return 1; }
  // PosturePredictionException 11 for an index other than 0.
  void getParamLimits(int index, double& lower, double& upper) const override;
  // PosturePredictionException 12 for a parameter count other than 1 or an
  // index other than 0; ModelBaseException 44 outside the range.
  Point3d evalAt(const std::vector<double>& params) const override;
  Vector3d evalDerAt(const std::vector<double>& params, int index) const override;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_BSPLINE_CURVE_H
