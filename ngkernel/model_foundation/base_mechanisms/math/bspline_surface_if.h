// The interface of a B-spline surface: parameter range, knots, orders, point
// evaluation and the control net as world positions.  Target surfaces, the
// skin's surface descriptions and the surfaces handed to CAD answer through
// it.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_BSPLINE_SURFACE_IF_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_BSPLINE_SURFACE_IF_H

#include <vector>

#include "base/vector.h"

namespace NSModelFoundation {

class BSplineSurfaceIf {
 public:
  using Knots = std::vector<double>;
  // One row per control point in u, each row running in v.
  using PointNet = std::vector<std::vector<Point3d>>;

  // The parameter range: first and last knot in u and in v.
  virtual void getLimits(double& u_min, double& u_max, double& v_min, double& v_max) const = 0;
  virtual const Knots& getUKnots() const = 0;
  virtual const Knots& getVKnots() const = 0;
  // Degree + 1 in each direction.
  virtual int getUOrder() const = 0;
  virtual int getVOrder() const = 0;
  // The surface point at (u, v).
  virtual Point3d eval(double u, double v) const = 0;
  // A copy of the control net in world coordinates.
  virtual PointNet getCtrlPoints() const = 0;
  virtual ~BSplineSurfaceIf() = default;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_BSPLINE_SURFACE_IF_H
