// A named group of target objects.  It holds the members' names and looks
// them up in the geometry archive whenever it needs them, so a member
// deleted from the archive drops out of the group.  A member that is the
// group itself, or a group on the current lookup path (a cycle of groups),
// counts as not found.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_GROUP_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_GROUP_H

#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class Group : public GeometryObject {
 public:
  Group(const std::string& name, const std::vector<std::string>& members)
      : GeometryObject(name), members_(members) {}

  ValueVector dispatchValues(const GeomDepRestriction& restriction) const override;
  DerivativeMap dispatchDerivatives(const GeomDepRestriction& restriction,
                                    const DOFSet& dofs) const override;
  // The mid point of the first member found; the origin when none is.
  Point3d getMidPoint() const override;
  // The members found in the archive, in member order.
  std::vector<GeometryObject*> getSubObjects() const override;
  // The union of the found members' boxes.
  void computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max, double& z_min,
                          double& z_max) const override;

  const std::vector<std::string>& getMemberNames() const { return members_; }

 private:
  std::vector<std::string> members_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_GROUP_H
