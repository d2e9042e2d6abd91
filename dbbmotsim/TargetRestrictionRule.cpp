/*
 * Turns a rule of the motion model into a concrete TargetRestriction, using the object the task
 * assigns to it.
 */
#include "dbbmotsim/TargetRestrictionRule.h"

#include "dbbmotsim/TargetRestriction.h"

namespace NSAnimCore {

TargetRestrictionRule::TargetRestrictionRule(const NS_XMLInputOutput::IModelNode& node)
    : ObjectRestrictionRule(node) {}

TargetRestrictionRule* TargetRestrictionRule::clone() const {
  return new TargetRestrictionRule(*this);
}

// The caller owns the new object. An inactive entry still yields a restriction, with its flag
// false; null means no entry was found.
Restriction* TargetRestrictionRule::interpretation(const MotionSimulationTask& task) const {
  std::string object;
  bool active = false;
  if (!findEntry(task, object, active)) return nullptr;
  return new TargetRestriction(getBodyPointName(), object, getKeyFrameName(), active);
}

std::ostream& TargetRestrictionRule::print(std::ostream& out) const {
  out << "TargetRestrictionRule: "
      << "BodyPointName=>" << getBodyPointName() << "<, ";
  return RestrictionRule::print(out);
}

}  // namespace NSAnimCore
