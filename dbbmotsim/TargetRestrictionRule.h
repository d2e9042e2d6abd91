// A rule that brings a body point to the object the task names for it.
#ifndef KORVEL_DBBMOTSIM_TARGETRESTRICTIONRULE_H
#define KORVEL_DBBMOTSIM_TARGETRESTRICTIONRULE_H

#include "dbbmotsim/RestrictionRule.h"

namespace NSAnimCore {

class TargetRestrictionRule : public ObjectRestrictionRule {
 public:
  explicit TargetRestrictionRule(const NS_XMLInputOutput::IModelNode& node);
  TargetRestrictionRule(const TargetRestrictionRule&) = default;
  TargetRestrictionRule* clone() const override;
  // A TargetRestriction to the task entry's object, or null without entry.
  Restriction* interpretation(const MotionSimulationTask& task) const override;

 private:
  std::ostream& print(std::ostream& out) const override;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_TARGETRESTRICTIONRULE_H
