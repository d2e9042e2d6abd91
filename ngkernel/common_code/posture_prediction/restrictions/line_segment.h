// Target line segment from a start to an end point.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_LINE_SEGMENT_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_LINE_SEGMENT_H

#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class LineSegment : public GeometryObject {
 public:
  LineSegment(const std::string& name, const Point3d& start, const Point3d& end)
      : GeometryObject(name), start_(start), end_(end), direction_(end - start) {}

  ValueVector dispatchValues(const GeomDepRestriction& restriction) const override;
  DerivativeMap dispatchDerivatives(const GeomDepRestriction& restriction,
                                    const DOFSet& dofs) const override;
  Point3d getMidPoint() const override { return start_ + 0.5 * direction_; }
  int getDimension() const override { return 1; }
  void computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max, double& z_min,
                          double& z_max) const override;

  const Point3d& getStartPoint() const { return start_; }
  const Point3d& getEndPoint() const { return end_; }
  // End minus start.
  const Vector3d& getDirection() const { return direction_; }

 private:
  Point3d start_;
  Point3d end_;
  Vector3d direction_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_LINE_SEGMENT_H
