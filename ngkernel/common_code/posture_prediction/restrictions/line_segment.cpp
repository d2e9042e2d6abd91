#include "ngkernel/common_code/posture_prediction/restrictions/line_segment.h"

#include <algorithm>
#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geom_dep_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

ValueVector LineSegment::dispatchValues(const GeomDepRestriction& restriction) const {
  return restriction.getValuesForLineSegment(*this);
}

DerivativeMap LineSegment::dispatchDerivatives(const GeomDepRestriction& restriction,
                                               const DOFSet& dofs) const {
  return restriction.getDerivativesForLineSegment(*this, dofs);
}

void LineSegment::computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max,
                                     double& z_min, double& z_max) const {
  x_min = std::min(start_.x(), end_.x());
  x_max = std::max(start_.x(), end_.x());
  y_min = std::min(start_.y(), end_.y());
  y_max = std::max(start_.y(), end_.y());
  z_min = std::min(start_.z(), end_.z());
  z_max = std::max(start_.z(), end_.z());
}
}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
