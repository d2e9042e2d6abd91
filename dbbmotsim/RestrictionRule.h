// The model-side description of a restriction: the body point, the key
// frame and where the missing values come from.  interpretation turns it
// into a restriction for a concrete task (the caller owns the result).
#ifndef KORVEL_DBBMOTSIM_RESTRICTIONRULE_H
#define KORVEL_DBBMOTSIM_RESTRICTIONRULE_H

#include <ostream>
#include <string>

#include "dbbmotsim/Restriction.h"

namespace NS_XMLInputOutput {
class IModelNode;
}

namespace NSAnimCore {

class MotionSimulationTask;

class RestrictionRule {
 public:
  virtual ~RestrictionRule() = 0;
  virtual RestrictionRule* clone() const = 0;
  // A new restriction for the task, or null.
  virtual Restriction* interpretation(const MotionSimulationTask& task) const = 0;

  const std::string& getRestrictionName() const { return restrictionName_; }
  const std::string& getKeyFrameName() const { return keyFrameName_; }

  friend std::ostream& operator<<(std::ostream& out, const RestrictionRule& rule) {
    return rule.print(out);
  }
  std::ostream& describe(std::ostream& out) const { return print(out); }

 protected:
  // Reads KeyFrameName (required) and RestrictionName (optional: a failure
  // leaves it empty).
  explicit RestrictionRule(const NS_XMLInputOutput::IModelNode& node);
  RestrictionRule(const RestrictionRule&) = default;
  RestrictionRule& operator=(const RestrictionRule&) = default;
  void setRestrictionName(const std::string& name) { restrictionName_ = name; }
  // The base part: "KeyFrameName=>", the key frame, "< ".
  virtual std::ostream& print(std::ostream& out) const;

 private:
  std::string restrictionName_;
  std::string keyFrameName_;
};

// Target, limit and fixation rules: body point, object and task
// descriptions; an empty restriction name becomes body point + "-" + key
// frame.
class ObjectRestrictionRule : public RestrictionRule {
 public:
  const std::string& getBodyPointName() const { return bodyPointName_; }
  const std::string& getObjectDescription() const { return objectDescription_; }
  const std::string& getTaskDescription() const { return taskDescription_; }

 protected:
  explicit ObjectRestrictionRule(const NS_XMLInputOutput::IModelNode& node);
  ObjectRestrictionRule(const ObjectRestrictionRule&) = default;
  ObjectRestrictionRule& operator=(const ObjectRestrictionRule&) = default;
  // The task's entry of the restriction name; false when absent.
  bool findEntry(const MotionSimulationTask& task, std::string& object, bool& active) const;

 private:
  std::string bodyPointName_;
  std::string objectDescription_;
  std::string taskDescription_;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_RESTRICTIONRULE_H
