#include "ngkernel/common_code/posture_prediction/restrictions/bounding_box.h"

#include <cmath>

namespace NSCommonCode {
namespace NSPosturePrediction {

namespace {
double excess(double p, double lo, double hi) {
  if (lo > hi) return std::numeric_limits<double>::infinity();
  if (p < lo) return lo - p;
  if (p > hi) return p - hi;
  return 0.0;
}
}  // namespace

double BoundingBox::distance(const Point3d& p) const {
  const double dx = excess(p.x(), x_min_, x_max_);
  const double dy = excess(p.y(), y_min_, y_max_);
  const double dz = excess(p.z(), z_min_, z_max_);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
