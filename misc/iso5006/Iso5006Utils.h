// Plane vectors of the ISO 5006 analysis (the vehicle's ground plane), the
// direction of the vehicle's front, the sectors of the visibility test
// circle, and where the analysis keeps its data files.
#ifndef KORVEL_MISC_ISO5006_ISO5006UTILS_H
#define KORVEL_MISC_ISO5006_ISO5006UTILS_H

#include <string>

struct t2DVector {
  double x;
  double y;
};

struct t2DPoint {
  double x;
  double y;
};

namespace ISO_5006 {

// The axis of the model along which the vehicle's front points; the names
// are the words of the simulation file.
enum VehicleLongitudinalAxis : int {
  POS_X_AXIS = 0,
  NEG_X_AXIS = 1,
  POS_Y_AXIS = 2,
  NEG_Y_AXIS = 3
};

// The sectors of the visibility test circle, in the circle's own numbering
// (not the bit values of the configuration's sector parameters).
enum VTCSector : int {
  SECTOR_C = 0,
  SECTOR_A = 1,
  SECTOR_B = 2,
  SECTOR_D = 3,
  SECTOR_F = 4,
  SECTOR_E = 5
};

// The unit direction of the axis; (0, 0) for a value that names none.
t2DVector calculateLongitudinalVector(VehicleLongitudinalAxis axis);
double scalarProduct(const t2DVector& a, const t2DVector& b);
double norm(const t2DVector& v);
// The unsigned angle between a and b in radians, in [0, pi]; 0 when either
// has length zero.
double angle(const t2DVector& a, const t2DVector& b);
// Whether angle lies in the closed range from start to end; a range with
// start > end wraps through the origin of the scale.
bool angleInRange(double angle, double start, double end);
// v turned counter-clockwise by phi radians.
t2DVector rotate(const t2DVector& v, double phi);
t2DVector operator*(double factor, const t2DVector& v);

}  // namespace ISO_5006

class Iso5006Utils {
 public:
  Iso5006Utils() = delete;
  // <KORVEL_RT>/standards/iso5006/<file>; ProcessError PROC_ENV_NOT_SET
  // when KORVEL_RT is not set.
  static std::string getRuntimeFileName(const std::string& file);
};

#endif  // KORVEL_MISC_ISO5006_ISO5006UTILS_H
