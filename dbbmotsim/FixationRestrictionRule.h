// A rule that holds a body point; the run places the point later.
#ifndef KORVEL_DBBMOTSIM_FIXATIONRESTRICTIONRULE_H
#define KORVEL_DBBMOTSIM_FIXATIONRESTRICTIONRULE_H

#include "dbbmotsim/RestrictionRule.h"

namespace NSAnimCore {

class FixationRestrictionRule : public ObjectRestrictionRule {
 public:
  explicit FixationRestrictionRule(const NS_XMLInputOutput::IModelNode& node);
  FixationRestrictionRule(const FixationRestrictionRule&) = default;
  FixationRestrictionRule* clone() const override;
  // A FixationRestriction at (0, 0, 0), or null without task entry.
  Restriction* interpretation(const MotionSimulationTask& task) const override;

 private:
  std::ostream& print(std::ostream& out) const override;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_FIXATIONRESTRICTIONRULE_H
