// Target arc: a circular arc in space around a centre, in the plane spanned
// by two perpendicular unit directions (angle 0 along the first, pi/2 along
// the second), over the closed interval between its two angles (in either
// order).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_ARC_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_ARC_H

#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class Arc : public GeometryObject {
 public:
  // A negative radius throws PosturePredictionException 14; directions
  // whose dot product (as given) exceeds 1e-6 in size, or that are zero or
  // not finite, throw 15.  The directions are stored normalised.
  Arc(const std::string& name, const Point3d& center, double radius, const Vector3d& dir1,
      const Vector3d& dir2, double start_angle, double end_angle);

  ValueVector dispatchValues(const GeomDepRestriction& restriction) const override;
  DerivativeMap dispatchDerivatives(const GeomDepRestriction& restriction,
                                    const DOFSet& dofs) const override;
  // The point at the middle angle.
  Point3d getMidPoint() const override;
  int getDimension() const override { return 1; }
  // The box of 101 points along the arc, widened by (1 - cos(pi / 100)) *
  // radius on every side.
  void computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max, double& z_min,
                          double& z_max) const override;

  const Point3d& getCenter() const { return center_; }
  double getRadius() const { return radius_; }
  const Vector3d& getDir1() const { return dir1_; }
  const Vector3d& getDir2() const { return dir2_; }
  void getAngles(double& start, double& end) const {
    start = start_angle_;
    end = end_angle_;
  }
  // dir1 x dir2.
  Vector3d getNormalVec() const { return dir1_ ^ dir2_; }
  // The point at angle `a`; an angle outside the arc's interval throws
  // PosturePredictionException 16.
  Point3d getPointAtAngle(double a) const;

 private:
  Point3d center_;
  double radius_;
  Vector3d dir1_;
  Vector3d dir2_;
  double start_angle_;
  double end_angle_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_ARC_H
