// Target polygon: an open chain of edges, edge i from corner i to corner
// i + 1.  A closed outline repeats its first corner at the end.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_POLYGON_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_POLYGON_H

#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class Polygon : public GeometryObject {
 public:
  // An empty corner list throws PosturePredictionException 8.
  Polygon(const std::string& name, const std::vector<Point3d>& corners);

  ValueVector dispatchValues(const GeomDepRestriction& restriction) const override;
  DerivativeMap dispatchDerivatives(const GeomDepRestriction& restriction,
                                    const DOFSet& dofs) const override;
  // The point at half the total edge length.
  Point3d getMidPoint() const override;
  int getDimension() const override { return 1; }
  void computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max, double& z_min,
                          double& z_max) const override;

  int getNumSegments() const { return static_cast<int>(corners_.size()) - 1; }
  const std::vector<Point3d>& getCorners() const { return corners_; }
  // Edge accessors; an index outside 0 .. getNumSegments() - 1 throws
  // PosturePredictionException 9.
  const Point3d& getStartPoint(int index) const;
  const Point3d& getEndPoint(int index) const;
  Vector3d getDir(int index) const;
  double getSegmentLength(int index) const;

 private:
  void checkIndex(int index, int line) const;

  std::vector<Point3d> corners_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_POLYGON_H
