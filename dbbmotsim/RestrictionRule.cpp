/*
 * Reads the common attributes of restriction rules from a model node and finds a rule's entry in a
 * task. The restriction name links the two: it is the key findEntry looks up in the task's
 * restrictions.
 */
#include "dbbmotsim/RestrictionRule.h"

#include "dbbmotsim/MotionSimulationTask.h"
#include "misc/i_model_node.h"

namespace NSAnimCore {

namespace {

// Turns any exception into an empty name, which makes the attribute optional. KeyFrameName is read
// without this guard, so its exception leaves the constructor.
std::string OptionalName(const NS_XMLInputOutput::IModelNode& node) {
  try {
    return node.getStringAttribute("RestrictionName");
  } catch (...) {
    return std::string();
  }
}

}  // namespace

RestrictionRule::RestrictionRule(const NS_XMLInputOutput::IModelNode& node)
    : restrictionName_(OptionalName(node)),
      keyFrameName_(node.getStringAttribute("KeyFrameName")) {}

RestrictionRule::~RestrictionRule() = default;

std::ostream& RestrictionRule::print(std::ostream& out) const {
  return out << "KeyFrameName=>" << keyFrameName_ << "< ";
}

ObjectRestrictionRule::ObjectRestrictionRule(const NS_XMLInputOutput::IModelNode& node)
    : RestrictionRule(node),
      bodyPointName_(node.getStringAttribute("BodyPointName")),
      objectDescription_(node.getStringAttribute("ObjectDescription")),
      taskDescription_(node.getStringAttribute("TaskDescription")) {
  // Body point "P" and key frame "K1" give the name "P-K1".
  if (getRestrictionName().empty()) setRestrictionName(bodyPointName_ + "-" + getKeyFrameName());
}

// object and active are written only when an entry is found.
bool ObjectRestrictionRule::findEntry(const MotionSimulationTask& task, std::string& object,
                                      bool& active) const {
  const auto it = task.restrictions.find(getRestrictionName());
  if (it == task.restrictions.end()) return false;
  object = it->second.first;
  active = it->second.second;
  return true;
}

}  // namespace NSAnimCore
