// A rule that keeps a body point at a distance from the object the task
// names for it.
#ifndef KORVEL_DBBMOTSIM_LIMITRESTRICTIONRULE_H
#define KORVEL_DBBMOTSIM_LIMITRESTRICTIONRULE_H

#include "dbbmotsim/RestrictionRule.h"

namespace NSAnimCore {

class LimitRestrictionRule : public ObjectRestrictionRule {
 public:
  // Also LimitDistance and LimitDirection (a vector attribute).
  explicit LimitRestrictionRule(const NS_XMLInputOutput::IModelNode& node);
  LimitRestrictionRule(const LimitRestrictionRule&) = default;
  LimitRestrictionRule* clone() const override;
  // A LimitRestriction against the task entry's object, or null.
  Restriction* interpretation(const MotionSimulationTask& task) const override;

  double getLimitDistance() const { return distance_; }
  const tVector3& getLimitDirection() const { return direction_; }

 private:
  std::ostream& print(std::ostream& out) const override;

  double distance_;
  tVector3 direction_;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_LIMITRESTRICTIONRULE_H
