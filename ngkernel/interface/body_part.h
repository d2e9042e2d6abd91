// The object-interface facade of one simple body part (non-owning): its
// name, its degrees of freedom and its scaling transformation.
#ifndef KORVEL_NGKERNEL_INTERFACE_BODY_PART_H
#define KORVEL_NGKERNEL_INTERFACE_BODY_PART_H

#include <string>
#include <vector>

#include "base/matrix.h"
#include "ngkernel/interface/facade.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSKorvel {
namespace NSInterface {

class IJoint;

class BodyPart {
 public:
  BodyPart(NSModelFoundation::SimpleBodyPart* body_part, bool undestroyable)
      : body_part_(body_part, undestroyable) {}
  BodyPart(const BodyPart&) = default;
  BodyPart& operator=(const BodyPart&) = default;
  virtual ~BodyPart() = default;

  NSModelFoundation::SimpleBodyPart* getObject() const { return body_part_.get(); }
  bool isValid() const { return body_part_.get() != nullptr; }

  const std::string& getName() const;
  int getNumDOFs() const;
  // The operations on one degree of freedom take its index, 0 to
  // getNumDOFs() - 1; another index gives InterfaceException 90083 and
  // reads or changes nothing.
  const std::string& getDOFName(int index) const;
  void getLimits(int index, double& lower, double& upper) const;
  double getCurrentValue(int index) const;
  void setCurrentValue(int index, double value);
  // A copy of the body part's scaling transformation.
  Matrix3d getScalingTrafo() const;

  // Neighbours in the body-part tree: the predecessor (invalid for the
  // root), the joint where this part starts, and every part below this one
  // (its direct successors and all of theirs down to the leaves, ordered by
  // name; empty for a leaf).  The direct successors are those whose
  // predecessor is this part.
  BodyPart getPredecessor();
  IJoint getStartJoint();
  std::vector<BodyPart> getSuccessors() const;
  // The direct successors alone, ordered by name as getSuccessors orders
  // them (found from this part's joints, not from every part below).
  std::vector<BodyPart> getDirectSuccessors() const;
  // An owning handle over a copy of the body part's coordinate system.
  ICoordSys getCoordSys();
  // Same kernel body part (two invalid facades are equal too).
  bool operator==(const BodyPart& other) const { return getObject() == other.getObject(); }
  bool operator!=(const BodyPart& other) const { return !(*this == other); }

 private:
  // The body part, after checking `index`.
  NSModelFoundation::SimpleBodyPart& dof(int index) const;

  FacadeRef<NSModelFoundation::SimpleBodyPart> body_part_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_BODY_PART_H
