#include "ngkernel/common_code/posture_prediction/restrictions/polygon.h"

#include <algorithm>
#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geom_dep_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

ValueVector Polygon::dispatchValues(const GeomDepRestriction& restriction) const {
  return restriction.getValuesForPolygon(*this);
}

DerivativeMap Polygon::dispatchDerivatives(const GeomDepRestriction& restriction,
                                           const DOFSet& dofs) const {
  return restriction.getDerivativesForPolygon(*this, dofs);
}

Polygon::Polygon(const std::string& name, const std::vector<Point3d>& corners)
    : GeometryObject(name), corners_(corners) {
  if (corners_.empty()) throw PosturePredictionException("Polygon", __LINE__, 8, name);
}

void Polygon::checkIndex(int index, int line) const {
  if (index < 0 || index >= getNumSegments()) {
    throw PosturePredictionException("Polygon", line, 9, std::to_string(index));
  }
}

const Point3d& Polygon::getStartPoint(int index) const {
  checkIndex(index, __LINE__);
  return corners_[static_cast<std::size_t>(index)];
}

const Point3d& Polygon::getEndPoint(int index) const {
  checkIndex(index, __LINE__);
  return corners_[static_cast<std::size_t>(index) + 1];
}

Vector3d Polygon::getDir(int index) const { return getEndPoint(index) - getStartPoint(index); }

double Polygon::getSegmentLength(int index) const { return getDir(index).length(); }

Point3d Polygon::getMidPoint() const {
  const int n = getNumSegments();
  double total = 0.0;
  for (int i = 0; i < n; ++i) total += getSegmentLength(i);
  const double half = total / 2.0;
  double walked = 0.0;
  for (int i = 0; i < n; ++i) {
    const double length = getSegmentLength(i);
    if (walked + length >= half) {
      if (length > 0.0) return getStartPoint(i) + ((half - walked) / length) * getDir(i);
      return getStartPoint(i);
    }
    walked += length;
  }
  return corners_.front();
}

void Polygon::computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max,
                                 double& z_min, double& z_max) const {
  BoundingBox().get(x_min, x_max, y_min, y_max, z_min, z_max);
  for (const Point3d& p : corners_) {
    x_min = std::min(x_min, p.x());
    x_max = std::max(x_max, p.x());
    y_min = std::min(y_min, p.y());
    y_max = std::max(y_max, p.y());
    z_min = std::min(z_min, p.z());
    z_max = std::max(z_max, p.z());
  }
}
}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
