// Target curve on a B-spline surface: a rational B-spline curve in the
// surface's parameter plane, mapped into space by the surface.  Boundary
// pieces of trimmed faces are curves on surfaces; for them the curve also
// finds the parameter of its point nearest to a point in space.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_CURVE_ON_SURFACE_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_CURVE_ON_SURFACE_H

#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"
#include "ngkernel/model_foundation/base_mechanisms/math/bspline_curve_base.h"
#include "ngkernel/model_foundation/base_mechanisms/math/quasi_newton_wrapper.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class CurveOnSurface : public ParametrizedGeometryObject,
                       public NSModelFoundation::BSplineCurveBase<Point2d> {
 public:
  // The squared distance from a point in space to the curve point at one
  // parameter, clamped into [lower, upper], and its derivative.
  class ClosestPointComputation : public NSModelFoundation::QuasiNewtonWrapper::QuasiNewtonUser {
   public:
    ClosestPointComputation(const CurveOnSurface& curve, const Point3d& target, double lower,
                            double upper)
        : curve_(curve), target_(target), lower_(lower), upper_(upper) {}
    double computeFunc(const std::vector<double>& x) const override;
    std::vector<double> computeDerivative(const std::vector<double>& x) const override;
    void getLimits(int index, double& lower, double& upper) const override;

   private:
    double clamp(double t) const;

    const CurveOnSurface& curve_;
    const Point3d& target_;
    double lower_;
    double upper_;
  };

  // The plane curve is checked first (ModelBaseException 43).  The surface
  // is not owned; plane points outside its range fail at evaluation (45,
  // 46).
  CurveOnSurface(const std::string& name, const BSplineSurface* surface, int order,
                 const std::vector<double>& knots, const std::vector<Point2d>& control_points,
                 const std::vector<double>& weights);

  ValueVector dispatchValues(const GeomDepRestriction& restriction) const override;
  DerivativeMap dispatchDerivatives(const GeomDepRestriction& restriction,
                                    const DOFSet& dofs) const override;
  Point3d getMidPoint() const override;
  // The surface.
  std::vector<GeometryObject*> getSubObjects() const override;
  // The box of 101 curve points, evenly spaced in the parameter.
  void computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max, double& z_min,
                          double& z_max) const override;

  int getParamDimension() const override { return 1; }
  // Errors 11 and 12 as a B-spline curve's.
  void getParamLimits(int index, double& lower, double& upper) const override;
  Point3d evalAt(const std::vector<double>& params) const override;
  Vector3d evalDerAt(const std::vector<double>& params, int index) const override;

  // The point and derivative at parameter t.
  Point3d pointAt(double t) const;
  Vector3d derivativeAt(double t) const;

  // The parameter in [lower, upper] of the curve point nearest to `point`:
  // a bounded quasi-Newton search from the middle of the interval, which
  // finds a local minimum.  PosturePredictionException 2 when the search
  // fails.
  double getClosestParam(const Point3d& point, double lower, double upper) const;

  const BSplineSurface* getSurface() const { return surface_; }

 private:
  const BSplineSurface* surface_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_CURVE_ON_SURFACE_H
