// Target surface: a rational B-spline surface.  Its two parameters become
// degrees of freedom of the restrictions that target it.
//
// The surface part is the first base, so a BSplineSurface* and its
// geometry-object part lie at different addresses: code that hands the
// surface on as a target hands on the ParametrizedGeometryObject part (an
// implicit conversion does this).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_BSPLINE_SURFACE_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_BSPLINE_SURFACE_H

#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"
#include "ngkernel/model_foundation/base_mechanisms/math/bspline_surface_base.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class BSplineSurface : public NSModelFoundation::BSplineSurfaceBase<Point3d>,
                       public ParametrizedGeometryObject {
 public:
  // The surface definition is checked first (ModelBaseException 48, 49,
  // 50 as the surface template); a target must also be evaluable: fewer
  // rows (columns) than the u (v) order throw 48 (49), a control point that
  // is not finite 50.
  BSplineSurface(const std::string& name, int u_order, int v_order,
                 const std::vector<double>& u_knots, const std::vector<double>& v_knots,
                 const ControlNet& control_net, const WeightNet& weight_net);

  ValueVector dispatchValues(const GeomDepRestriction& restriction) const override;
  DerivativeMap dispatchDerivatives(const GeomDepRestriction& restriction,
                                    const DOFSet& dofs) const override;
  // The point at the middle of both parameter ranges.
  Point3d getMidPoint() const override;
  // The box of the control net.
  void computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max, double& z_min,
                          double& z_max) const override;

  int getParamDimension() const override { return 2; }
  // PosturePredictionException 11 for an index other than 0 and 1.
  void getParamLimits(int index, double& lower, double& upper) const override;
  // PosturePredictionException 12 for a parameter count other than 2 or an
  // index outside 0, 1; ModelBaseException 45 (u) or 46 (v) outside the
  // range.
  Point3d evalAt(const std::vector<double>& params) const override;
  Vector3d evalDerAt(const std::vector<double>& params, int index) const override;
  Vector3d evalDer2At(const std::vector<double>& params, int i, int j) const override;

  // The parameter-interface operations with the errors naming `name`
  // (faces answer with their surface and their own or its name).
  void getParamLimits(int index, double& lower, double& upper, const std::string& name) const;
  Point3d evalAt(const std::vector<double>& params, const std::string& name) const;
  Vector3d evalDerAt(const std::vector<double>& params, int index, const std::string& name) const;
  Vector3d evalDer2At(const std::vector<double>& params, int i, int j,
                      const std::string& name) const;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_BSPLINE_SURFACE_H
