/*
 * Turns a task entry for a body point into a FixationRestriction, using findEntry of the base
 * class to decide whether there is one.
 */
#include "dbbmotsim/FixationRestrictionRule.h"

#include "dbbmotsim/FixationRestriction.h"

namespace NSAnimCore {

FixationRestrictionRule::FixationRestrictionRule(const NS_XMLInputOutput::IModelNode& node)
    : ObjectRestrictionRule(node) {}

FixationRestrictionRule* FixationRestrictionRule::clone() const {
  return new FixationRestrictionRule(*this);
}

Restriction* FixationRestrictionRule::interpretation(const MotionSimulationTask& task) const {
  std::string object;
  bool active = false;
  // The object name is fetched only because findEntry delivers it; the active flag alone reaches
  // the restriction, which the caller then owns.
  if (!findEntry(task, object, active)) return nullptr;
  return new FixationRestriction(getBodyPointName(), {0.0, 0.0, 0.0}, getKeyFrameName(), active);
}

std::ostream& FixationRestrictionRule::print(std::ostream& out) const {
  out << "FixationRestrictionRule: "
      << "BodyPointName=>" << getBodyPointName() << "<, ";
  return RestrictionRule::print(out);
}

}  // namespace NSAnimCore
