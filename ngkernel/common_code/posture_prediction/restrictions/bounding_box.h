// An axis-aligned box, cached by every target geometry object.  The empty
// box has every minimum at the largest double and every maximum at its
// negative; an axis left empty makes the distance to the box infinite, so
// unbounded objects (lines, planes) come last when targets are ordered by
// their distance.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_BOUNDING_BOX_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_BOUNDING_BOX_H

#include <limits>

#include "base/vector.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class BoundingBox {
 public:
  static constexpr double kHuge = std::numeric_limits<double>::max();

  BoundingBox() = default;
  BoundingBox(double x_min, double x_max, double y_min, double y_max, double z_min, double z_max) {
    set(x_min, x_max, y_min, y_max, z_min, z_max);
  }

  void setEmpty() { set(kHuge, -kHuge, kHuge, -kHuge, kHuge, -kHuge); }
  void set(double x_min, double x_max, double y_min, double y_max, double z_min, double z_max) {
    x_min_ = x_min;
    x_max_ = x_max;
    y_min_ = y_min;
    y_max_ = y_max;
    z_min_ = z_min;
    z_max_ = z_max;
  }
  void get(double& x_min, double& x_max, double& y_min, double& y_max, double& z_min,
           double& z_max) const {
    x_min = x_min_;
    x_max = x_max_;
    y_min = y_min_;
    y_max = y_max_;
    z_min = z_min_;
    z_max = z_max_;
  }
  double xMin() const { return x_min_; }
  double xMax() const { return x_max_; }
  double yMin() const { return y_min_; }
  double yMax() const { return y_max_; }
  double zMin() const { return z_min_; }
  double zMax() const { return z_max_; }

  // Euclidean distance from `p` to the box: 0 inside, per axis the amount
  // by which p lies below the minimum or above the maximum; infinite when
  // an axis is empty.
  double distance(const Point3d& p) const;

 private:
  double x_min_ = kHuge;
  double x_max_ = -kHuge;
  double y_min_ = kHuge;
  double y_max_ = -kHuge;
  double z_min_ = kHuge;
  double z_max_ = -kHuge;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_BOUNDING_BOX_H
