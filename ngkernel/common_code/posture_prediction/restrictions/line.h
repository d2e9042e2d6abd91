// Target line through a point along a direction (not normalised), unbounded
// both ways.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_LINE_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_LINE_H

#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

// The box of a straight line through `point` along `direction` (also of a
// half-line): unbounded along every axis the direction moves along, the
// point's coordinate along the others.
void AxisLineBox(const Vector3d& direction, const Point3d& point, double& x_min, double& x_max,
                 double& y_min, double& y_max, double& z_min, double& z_max);

class Line : public GeometryObject {
 public:
  Line(const std::string& name, const Vector3d& direction, const Point3d& point)
      : GeometryObject(name), direction_(direction), point_(point) {}

  ValueVector dispatchValues(const GeomDepRestriction& restriction) const override;
  DerivativeMap dispatchDerivatives(const GeomDepRestriction& restriction,
                                    const DOFSet& dofs) const override;
  // A line has no mid point: PosturePredictionException 54.
  Point3d getMidPoint() const override;
  // Bounded only on the axes along which the direction has no component.
  void computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max, double& z_min,
                          double& z_max) const override;

  const Vector3d& getDirection() const { return direction_; }
  const Point3d& getPoint() const { return point_; }

 private:
  Vector3d direction_;
  Point3d point_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_LINE_H
