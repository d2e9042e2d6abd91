// A joint held at given angles (degrees); the joint "GHZ" stands for the
// pelvis rotation.
#ifndef KORVEL_DBBMOTSIM_JOINTANGLERESTRICTION_H
#define KORVEL_DBBMOTSIM_JOINTANGLERESTRICTION_H

#include "dbbmotsim/Restriction.h"

namespace NS_XMLInputOutput {
class IModelNode;
}

namespace NSAnimCore {

class JointAngleRestriction : public Restriction {
 public:
  // From JOINT_RESTRICTION (KeyFrameName, JointName): the joint's current
  // angles on the active manikin, zeros without one.
  explicit JointAngleRestriction(const NS_XMLInputOutput::IModelNode& node);
  JointAngleRestriction(const std::string& jointName, const tVector3& angles,
                        const std::string& keyFrameName, bool active = true);
  JointAngleRestriction(const JointAngleRestriction&) = default;
  JointAngleRestriction* clone() const override;
  // "GHZ": a pelvis restriction (rotation fixed at the angles, translation
  // free) at the current position.  Another joint: fixed in the kernel at
  // the angles while the posture keeps the joint's previous angles (put
  // back on every path); the first failure is the result.
  int applyToManikin(int manikin) const override;
  std::ostream& print(std::ostream& out) const override;

  const std::string& getJointName() const { return jointName_; }
  const tVector3& getJointAngles() const { return angles_; }

 private:
  std::string jointName_;
  tVector3 angles_;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_JOINTANGLERESTRICTION_H
