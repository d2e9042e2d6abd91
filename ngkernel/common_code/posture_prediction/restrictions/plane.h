// Target plane: the points p with normal * p = distance.  The normal is
// kept as a unit vector (normal and distance divided by the length of the
// given normal: the same plane), because every user of a plane measures
// distances and directions with it.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_PLANE_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_PLANE_H

#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class Plane : public GeometryObject {
 public:
  // A zero (or non-finite) normal throws PosturePredictionException 15.
  Plane(const std::string& name, const Vector3d& normal, double distance);

  ValueVector dispatchValues(const GeomDepRestriction& restriction) const override;
  DerivativeMap dispatchDerivatives(const GeomDepRestriction& restriction,
                                    const DOFSet& dofs) const override;
  // A plane has no mid point: PosturePredictionException 54.
  Point3d getMidPoint() const override;
  // Bounded only along an axis the plane is normal to.
  void computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max, double& z_min,
                          double& z_max) const override;

  // The unit normal and the distance of the plane from the origin along it.
  const Vector3d& getNormal() const { return normal_; }
  double getDistance() const { return distance_; }

 private:
  Vector3d normal_;
  double distance_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_PLANE_H
