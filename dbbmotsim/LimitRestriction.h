// A body point kept at a distance from a limit object of the geometry store.
#ifndef KORVEL_DBBMOTSIM_LIMITRESTRICTION_H
#define KORVEL_DBBMOTSIM_LIMITRESTRICTION_H

#include "dbbmotsim/Restriction.h"

namespace NS_XMLInputOutput {
class IModelNode;
}

namespace NSAnimCore {

class LimitRestriction : public Restriction {
 public:
  // From LIMIT_RESTRICTION (KeyFrameName only): empty names, distance 0 and
  // direction (0, 0, 0).
  explicit LimitRestriction(const NS_XMLInputOutput::IModelNode& node);
  LimitRestriction(const std::string& bodyPointName, const std::string& limitName, double distance,
                   const tVector3& direction, const std::string& keyFrameName, bool active);
  LimitRestriction(const LimitRestriction&) = default;
  LimitRestriction* clone() const override;
  // BaseException 35 (the object name) when the object is not in the store,
  // 62 (the body point name) when it cannot be defined.
  int applyToManikin(int manikin) const override;
  std::ostream& print(std::ostream& out) const override;

  const std::string& getBodyPointName() const { return bodyPointName_; }
  const std::string& getLimitName() const { return limitName_; }
  double getLimitDistance() const { return distance_; }
  const tVector3& getLimitDirection() const { return direction_; }

 private:
  std::string bodyPointName_;
  std::string limitName_;
  double distance_;
  tVector3 direction_;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_LIMITRESTRICTION_H
