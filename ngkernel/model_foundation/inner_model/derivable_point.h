// A point whose world position depends on degrees of freedom and that can
// give the derivatives of that position.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DERIVABLE_POINT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DERIVABLE_POINT_H

#include "base/vector.h"
#include "ngkernel/model_foundation/inner_model/dof_containers.h"

namespace NSModelFoundation {

class DerivablePoint {
 public:
  virtual ~DerivablePoint() = default;
  // The position in world coordinates in the current posture.
  virtual Point3d getWorldCoordinates() const = 0;
  // The degrees of freedom of that type that move the point.
  virtual DOFSet getInfluencingDOFs(DegreeOfFreedom::Type type) const = 0;
  // The derivative of the world position by every degree of freedom of
  // `dofs` (a zero vector for those that do not move it).
  virtual DOFPointMap getDerivatives(const DOFSet& dofs) const = 0;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DERIVABLE_POINT_H
