// A solid simplex of body or skin points (a tetrahedron of the skin-point
// model): its volume and its centroid in the current posture.  Body-part
// volumes are sums of simplices.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_MASS_I_SIMPLEX3_H
#define KORVEL_NGKERNEL_COMMON_CODE_MASS_I_SIMPLEX3_H

#include "base/vector.h"

namespace NSCommonCode {

class ISimplex3 {
 public:
  virtual ~ISimplex3() = default;
  // The volume, never negative, in the model's length unit cubed.
  virtual double getVolume() const = 0;
  // The centroid in world coordinates of the current posture.
  virtual Point3d getCenterOfGravity() const = 0;
  // A new simplex of the same class for the caller to own.
  virtual ISimplex3* clone() const = 0;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_MASS_I_SIMPLEX3_H
