/*
 * Reads a distance and a direction from the model once and combines them with the object named by
 * each task to make a LimitRestriction. The rule itself stays unchanged, so it can interpret
 * several tasks.
 */
#include "dbbmotsim/LimitRestrictionRule.h"

#include "dbbmotsim/LimitRestriction.h"
#include "misc/i_model_node.h"

namespace NSAnimCore {

LimitRestrictionRule::LimitRestrictionRule(const NS_XMLInputOutput::IModelNode& node)
    : ObjectRestrictionRule(node), distance_(node.getDoubleAttribute("LimitDistance")) {
  const t3DVector d = node.getVectorAttribute("LimitDirection");
  direction_ = {d.x, d.y, d.z};
}

LimitRestrictionRule* LimitRestrictionRule::clone() const {
  return new LimitRestrictionRule(*this);
}

Restriction* LimitRestrictionRule::interpretation(const MotionSimulationTask& task) const {
  std::string object;
  bool active = false;
  // Without an entry there is no object to keep a distance from, so null is a normal result that
  // callers must handle.
  if (!findEntry(task, object, active)) return nullptr;
  return new LimitRestriction(getBodyPointName(), object, distance_, direction_, getKeyFrameName(),
                              active);
}

std::ostream& LimitRestrictionRule::print(std::ostream& out) const {
  out << "LimitRestrictionRule: "
      << "BodyPointName=>" << getBodyPointName() << "<, ";
  return RestrictionRule::print(out);
}

}  // namespace NSAnimCore
