// The motion database: the actions a manikin can perform and, for each, its
// motion models.  A motion model names the strategies and sub-strategies a
// task may choose, the geometry roles it binds, how the reference motion is
// selected, the restrictions and rules that shape the computed motion, the
// design parameters and control points evaluated and the calculation
// steps.  Read once, never changed afterwards.
#ifndef KORVEL_DBBMOTSIM_MOTIONDATABASE_H
#define KORVEL_DBBMOTSIM_MOTIONDATABASE_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "dbbmotsim/CalculationSettings.h"
#include "dbbmotsim/MotionSelection.h"

namespace NS_XMLInputOutput {
class IModelNode;
}

namespace NSAnimCore {

class ControlPoint;
class DesignParameter;
class Restriction;
class RestrictionRule;

class MotionModel {
 public:
  struct Geometry {
    std::string objectDescription;
    std::string objectName;  // the role a task binds to a scene object
  };

  // Reads the MOTION_MODEL element; every model part failing throws.
  MotionModel(const NS_XMLInputOutput::IModelNode& node, const std::string& baseDirectory);
  MotionModel(const MotionModel& other);
  MotionModel& operator=(const MotionModel& other) = delete;
  virtual ~MotionModel();
  // A deep copy of every part.
  virtual MotionModel* clone() const;

  std::string getDescription() const { return description_; }
  const std::set<std::string>& getStrategyRange() const { return strategyRange_; }
  const std::multimap<std::string, std::string>& getSubStrategyRanges() const {
    return subStrategyRanges_;
  }
  std::vector<Geometry> getEnvironmentalDefinition() const { return environment_; }
  const std::vector<const RestrictionRule*>& getRestrictionRules() const { return rules_; }
  const std::vector<const Restriction*>& getAdditionalRestrictions() const {
    return additionalRestrictions_;
  }
  const std::vector<const DesignParameter*>& getDesignParameter() const {
    return designParameters_;
  }
  const std::vector<ControlPoint*>& getControlPointDefinition() const { return controlPoints_; }
  const MotionSelection& getMotionSelection() const { return selection_; }
  const CalculationSettings& getCalcSettings() const { return settings_; }
  std::string getModelKernel() const { return settings_.getSelectionKernel(); }
  std::string getBaseDirectory() const { return baseDirectory_; }

  bool hasStrategy(const std::string& strategy) const;
  bool hasSubStrategyRange(const std::string& type) const;

 private:
  void destroy();

  std::string description_;
  std::set<std::string> strategyRange_;
  std::multimap<std::string, std::string> subStrategyRanges_;
  std::vector<Geometry> environment_;
  std::vector<const RestrictionRule*> rules_;
  MotionSelection selection_;
  CalculationSettings settings_;
  std::vector<const Restriction*> additionalRestrictions_;
  std::vector<const DesignParameter*> designParameters_;
  std::vector<ControlPoint*> controlPoints_;
  std::string baseDirectory_;
};

class MotionDatabase {
 public:
  // The models of an action, in document order.
  using tActions = std::map<std::string, std::vector<const MotionModel*>>;

  // Any failure throws BaseException 21 "Exception occurred while motion
  // model reading nodes!".
  MotionDatabase(const NS_XMLInputOutput::IModelNode& node, const std::string& baseDirectory);
  MotionDatabase(const MotionDatabase& other);
  MotionDatabase& operator=(const MotionDatabase& other);
  virtual ~MotionDatabase();

  const tActions& getActions() const { return actions_; }

 private:
  void destroy();
  void cloning(const MotionDatabase& other);

  tActions actions_;
};

// 0 read (the caller owns database); 25 empty path; 26 the file cannot be
// opened (errorText the system's text); 27 reading failed (errorText the
// motion simulation's message, or empty).  The models' base directory is
// the file's directory with a trailing "/".
int LoadMotionDatabase(const std::string& path, MotionDatabase*& database, std::string& errorText);

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_MOTIONDATABASE_H
