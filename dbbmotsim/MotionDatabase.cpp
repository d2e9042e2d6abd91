#include "dbbmotsim/MotionDatabase.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/ControlPoint.h"
#include "dbbmotsim/ControlRestrictionRule.h"
#include "dbbmotsim/DesignParameter.h"
#include "dbbmotsim/FixationRestrictionRule.h"
#include "dbbmotsim/HandRestriction.h"
#include "dbbmotsim/JointAngleRestriction.h"
#include "dbbmotsim/LimitRestriction.h"
#include "dbbmotsim/LimitRestrictionRule.h"
#include "dbbmotsim/PostureRestriction.h"
#include "dbbmotsim/TargetRestriction.h"
#include "dbbmotsim/TargetRestrictionRule.h"
#include "misc/i_model_node.h"
#include "misc/model_file.h"

namespace NSAnimCore {

namespace {

template <class T, class Base>
void ReadEach(const NS_XMLInputOutput::IModelNode& parent, const char* name,
              std::vector<const Base*>& into) {
  for (const auto& child : parent.getNodes(name)) {
    std::unique_ptr<const Base> item(new T(child));
    into.push_back(item.get());
    item.release();
  }
}

}  // namespace

MotionModel::MotionModel(const NS_XMLInputOutput::IModelNode& node,
                         const std::string& baseDirectory)
    : description_(node.getStringAttribute("Description")),
      selection_(node.getNode("MOTION_SELECTION")),
      settings_(node.getNode("SPECIFICATION_CALCULATION_PROCESS")),
      baseDirectory_(baseDirectory) {
  try {
    for (const auto& s : node.getNode("STRATEGY_RANGE").getNodes("STRATEGY"))
      strategyRange_.insert(s.getStringAttribute("Name"));
    for (const auto& range : node.getNodes("SUBSTRATEGY_RANGE")) {
      const std::string type = range.getStringAttribute("Type");
      for (const auto& s : range.getNodes("SUBSTRATEGY"))
        subStrategyRanges_.emplace(type, s.getStringAttribute("Name"));
    }
    for (const auto& definition : node.getNodes("ENVIRONMENTAL_DEFINITION"))
      for (const auto& g : definition.getNodes("GEOMETRY"))
        environment_.push_back(
            {g.getStringAttribute("ObjectDescription"), g.getStringAttribute("ObjectName")});

    const auto task = node.getNode("TASK_DEFINITION");
    ReadEach<TargetRestrictionRule>(task, "TARGET_RESTRICTION", rules_);
    ReadEach<LimitRestrictionRule>(task, "LIMIT_RESTRICTION", rules_);
    ReadEach<FixationRestrictionRule>(task, "FIXATION_RESTRICTION", rules_);
    ReadEach<ControlRestrictionRule>(task, "CONTROL_RESTRICTION", rules_);

    const auto additional = node.getNode("ADDITIONAL_RESTRICTIONS");
    ReadEach<TargetRestriction>(additional, "TARGET_RESTRICTION", additionalRestrictions_);
    ReadEach<LimitRestriction>(additional, "LIMIT_RESTRICTION", additionalRestrictions_);
    ReadEach<HandRestriction>(additional, "HAND_RESTRICTION", additionalRestrictions_);
    ReadEach<JointAngleRestriction>(additional, "JOINT_RESTRICTION", additionalRestrictions_);
    // The posture is frozen as the active manikin holds it now.
    for (const auto& child : additional.getNodes("POSTURE_RESTRICTION"))
      for (auto& restriction : PostureRestriction(child).expand())
        additionalRestrictions_.push_back(restriction.release());

    ReadEach<DesignParameter>(node.getNode("DESIGN_PARAMETER_CALCULATION"), "DESIGN_PARAMETER",
                              designParameters_);

    // Control points are optional: a failure keeps those read so far.
    try {
      for (const auto& child : node.getNode("CONTROL_POINT_DEFINITION").getNodes("CONTROL_POINT")) {
        std::unique_ptr<ControlPoint> point(new ControlPoint(child));
        controlPoints_.push_back(point.get());
        point.release();
      }
    } catch (...) {
    }
  } catch (...) {
    destroy();
    throw;
  }
}

MotionModel::MotionModel(const MotionModel& other)
    : description_(other.description_),
      strategyRange_(other.strategyRange_),
      subStrategyRanges_(other.subStrategyRanges_),
      environment_(other.environment_),
      selection_(other.selection_),
      settings_(other.settings_),
      baseDirectory_(other.baseDirectory_) {
  try {
    for (const auto* r : other.rules_) rules_.push_back(r->clone());
    for (const auto* r : other.additionalRestrictions_)
      additionalRestrictions_.push_back(r->clone());
    for (const auto* d : other.designParameters_)
      designParameters_.push_back(new DesignParameter(*d));
    for (const auto* c : other.controlPoints_) controlPoints_.push_back(new ControlPoint(*c));
  } catch (...) {
    destroy();
    throw;
  }
}

MotionModel::~MotionModel() { destroy(); }

MotionModel* MotionModel::clone() const { return new MotionModel(*this); }

void MotionModel::destroy() {
  for (const auto* r : rules_) delete r;
  rules_.clear();
  for (const auto* r : additionalRestrictions_) delete r;
  additionalRestrictions_.clear();
  for (const auto* d : designParameters_) delete d;
  designParameters_.clear();
  for (auto* c : controlPoints_) delete c;
  controlPoints_.clear();
}

bool MotionModel::hasStrategy(const std::string& strategy) const {
  return strategyRange_.count(strategy) > 0;
}

bool MotionModel::hasSubStrategyRange(const std::string& type) const {
  return subStrategyRanges_.count(type) > 0;
}

MotionDatabase::MotionDatabase(const NS_XMLInputOutput::IModelNode& node,
                               const std::string& baseDirectory) {
  try {
    const auto actions = node.getNodes("ACTION");
    if (actions.empty()) throw BaseException("MotionDatabase", __LINE__, 17, "No actions!");
    for (const auto& action : actions) {
      const std::string name = action.getStringAttribute("Name");
      const auto models = action.getNodes("MOTION_MODEL");
      if (models.empty()) throw BaseException("MotionDatabase", __LINE__, 18, "No motion models!");
      auto& list = actions_[name];
      for (const auto& model : models) {
        std::unique_ptr<const MotionModel> m(new MotionModel(model, baseDirectory));
        list.push_back(m.get());
        m.release();
      }
    }
  } catch (...) {
    destroy();
    throw BaseException("MotionDatabase", __LINE__, 21,
                        "Exception occurred while motion model reading nodes!");
  }
}

MotionDatabase::MotionDatabase(const MotionDatabase& other) {
  try {
    cloning(other);
  } catch (...) {
    destroy();
    throw;
  }
}

MotionDatabase& MotionDatabase::operator=(const MotionDatabase& other) {
  if (this != &other) {
    destroy();
    cloning(other);
  }
  return *this;
}

MotionDatabase::~MotionDatabase() { destroy(); }

void MotionDatabase::destroy() {
  for (auto& action : actions_)
    for (const auto* model : action.second) delete model;
  actions_.clear();
}

void MotionDatabase::cloning(const MotionDatabase& other) {
  for (const auto& action : other.actions_) {
    auto& list = actions_[action.first];
    for (const auto* model : action.second) {
      std::unique_ptr<const MotionModel> copy(model->clone());
      list.push_back(copy.get());
      copy.release();
    }
  }
}

int LoadMotionDatabase(const std::string& path, MotionDatabase*& database, std::string& errorText) {
  database = nullptr;
  errorText.clear();
  if (path.empty()) return 25;
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) {
    errorText = std::strerror(errno);
    return 26;
  }
  std::fclose(file);
  try {
    NS_XMLInputOutput::ModelFile model(path);
    const NS_XMLInputOutput::IModelNode top = model.getTopNode(true);
    const std::string::size_type slash = path.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? "./" : path.substr(0, slash) + "/";
    database = new MotionDatabase(top, base);
    return 0;
  } catch (const BaseException& e) {
    errorText = e.getMessage();
  } catch (...) {
  }
  return 27;
}

}  // namespace NSAnimCore
