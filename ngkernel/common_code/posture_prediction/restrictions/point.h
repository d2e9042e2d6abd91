// Target point.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_POINT_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_POINT_H

#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class Point : public GeometryObject {
 public:
  Point(const std::string& name, const Point3d& coords) : GeometryObject(name), coords_(coords) {}

  ValueVector dispatchValues(const GeomDepRestriction& restriction) const override;
  DerivativeMap dispatchDerivatives(const GeomDepRestriction& restriction,
                                    const DOFSet& dofs) const override;
  Point3d getMidPoint() const override { return coords_; }
  int getDimension() const override { return 0; }
  // A box of extent zero around the point.
  void computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max, double& z_min,
                          double& z_max) const override;

  const Point3d& getCoords() const { return coords_; }

 private:
  Point3d coords_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_POINT_H
