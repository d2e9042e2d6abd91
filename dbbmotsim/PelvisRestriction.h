// The pelvis held at a placement: per degree of freedom (rotation x, y, z,
// then translation x, y, z) fixed or free.
#ifndef KORVEL_DBBMOTSIM_PELVISRESTRICTION_H
#define KORVEL_DBBMOTSIM_PELVISRESTRICTION_H

#include "dbbmotsim/Restriction.h"

namespace NSAnimCore {

class PelvisRestriction : public Restriction {
 public:
  PelvisRestriction(const std::array<bool, 6>& fixed, const tVector3& origin,
                    const tVector3& rotationAngles, const std::string& keyFrameName);
  PelvisRestriction(const PelvisRestriction&) = default;
  PelvisRestriction* clone() const override;
  // Moves the start element to the placement, defines the pelvis there and
  // puts the start element back on every path; the first failure is the
  // result.
  int applyToManikin(int manikin) const override;
  std::ostream& print(std::ostream& out) const override;

  const std::array<bool, 6>& getDOFs() const { return fixed_; }
  const tVector3& getOrigin() const { return origin_; }
  const tVector3& getRotationAngles() const { return rotationAngles_; }

 private:
  std::array<bool, 6> fixed_;
  tVector3 origin_;
  tVector3 rotationAngles_;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_PELVISRESTRICTION_H
