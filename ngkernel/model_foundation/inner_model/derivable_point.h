// A point whose world position depends on degrees of freedom and that can
// give the derivatives of that position.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DERIVABLE_POINT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DERIVABLE_POINT_H

#include <vector>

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
  // The same derivatives densely: out[i] for dofs[i], where `dofs` lists
  // the degrees of freedom of `set` in ascending order; every entry is set.
  // Points that know their moving degrees of freedom fill it without a map;
  // here it is taken from getDerivatives.
  virtual void getDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                                   Point3d* out) const {
    const DOFPointMap map = getDerivatives(set);
    auto it = map.begin();
    for (std::size_t i = 0; i < dofs.size(); ++i) {
      while (it != map.end() && it->first < dofs[i]) ++it;
      out[i] = it != map.end() && it->first == dofs[i] ? it->second : Point3d();
    }
  }
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DERIVABLE_POINT_H
