// A body point brought to a target object of the geometry store.
#ifndef KORVEL_DBBMOTSIM_TARGETRESTRICTION_H
#define KORVEL_DBBMOTSIM_TARGETRESTRICTION_H

#include "dbbmotsim/Restriction.h"

namespace NS_XMLInputOutput {
class IModelNode;
}

namespace NSAnimCore {

class TargetRestriction : public Restriction {
 public:
  // From TARGET_RESTRICTION (KeyFrameName only): an empty body point and
  // the target "[unknown]".
  explicit TargetRestriction(const NS_XMLInputOutput::IModelNode& node);
  TargetRestriction(const std::string& bodyPointName, const std::string& targetName,
                    const std::string& keyFrameName, bool active);
  TargetRestriction(const TargetRestriction&) = default;
  TargetRestriction* clone() const override;
  // BaseException 35 (the target name) when the target is not in the store,
  // 61 (the body point name) when it cannot be defined.
  int applyToManikin(int manikin) const override;
  std::ostream& print(std::ostream& out) const override;

  const std::string& getBodyPointName() const { return bodyPointName_; }
  const std::string& getTargetName() const { return targetName_; }

 private:
  std::string bodyPointName_;
  std::string targetName_;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_TARGETRESTRICTION_H
