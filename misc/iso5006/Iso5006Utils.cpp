/*
 * Supplies plane vector arithmetic, with angles in radians obtained through norm and
 * scalarProduct, and builds the paths of data files below standards/iso5006.
 */
#include "misc/iso5006/Iso5006Utils.h"

#include <algorithm>
#include <cmath>

#include "misc/autonom/proc_base.h"

namespace ISO_5006 {

t2DVector calculateLongitudinalVector(VehicleLongitudinalAxis axis) {
  switch (axis) {
    case POS_X_AXIS:
      return {1.0, 0.0};
    case NEG_X_AXIS:
      return {-1.0, 0.0};
    case POS_Y_AXIS:
      return {0.0, 1.0};
    case NEG_Y_AXIS:
      return {0.0, -1.0};
  }
  return {0.0, 0.0};
}

double scalarProduct(const t2DVector& a, const t2DVector& b) { return a.x * b.x + a.y * b.y; }

double norm(const t2DVector& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

double angle(const t2DVector& a, const t2DVector& b) {
  const double lengths = norm(b) * norm(a);
  // The negated test also catches NaN, and returning here avoids a division by zero.
  if (!(lengths > 0.0)) return 0.0;
  // Rounding can push the quotient for parallel vectors just past 1, where acos gives NaN.
  const double c = std::clamp(scalarProduct(a, b) / lengths, -1.0, 1.0);
  return std::acos(c);
}

bool angleInRange(double angle, double start, double end) {
  if (start <= end) return start <= angle && angle <= end;
  // With start 330 and end 30, 350 passes the first test and 10 the second, while 180 fails both.
  return angle >= start || angle <= end;
}

t2DVector rotate(const t2DVector& v, double phi) {
  const double c = std::cos(phi);
  const double s = std::sin(phi);
  return {v.x * c - s * v.y, s * v.x + c * v.y};
}

t2DVector operator*(double factor, const t2DVector& v) { return {factor * v.x, factor * v.y}; }

}  // namespace ISO_5006

std::string Iso5006Utils::getRuntimeFileName(const std::string& file) {
  const std::string directory = "standards" + ProcBase::getFileSeperator() + "iso5006";
  return ProcBase::getRuntimeFileName(directory, file);
}
