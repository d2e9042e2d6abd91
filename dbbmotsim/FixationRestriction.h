// A body point held at a position.
#ifndef KORVEL_DBBMOTSIM_FIXATIONRESTRICTION_H
#define KORVEL_DBBMOTSIM_FIXATIONRESTRICTION_H

#include "dbbmotsim/Restriction.h"

namespace NSAnimCore {

class FixationRestriction : public Restriction {
 public:
  FixationRestriction(const std::string& bodyPointName, const tVector3& position,
                      const std::string& keyFrameName, bool active);
  FixationRestriction(const FixationRestriction&) = default;
  FixationRestriction* clone() const override;
  // A fixed-point restriction; a refusal throws BaseException 60 with the
  // body point name.
  int applyToManikin(int manikin) const override;
  std::ostream& print(std::ostream& out) const override;

  const std::string& getBodyPointName() const { return bodyPointName_; }
  const tVector3& getPosition() const { return position_; }
  void setPosition(const tVector3& position) { position_ = position; }

 private:
  std::string bodyPointName_;
  tVector3 position_;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_FIXATIONRESTRICTION_H
