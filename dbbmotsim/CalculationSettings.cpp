/*
 * Turns the XML node of a motion model's calculation steps into settings in one pass over its
 * children. The node name picks a branch, which passes the step to the constructor of a nested
 * type or to a small reader and stores the result in the members. Lists are looked up through
 * FirstChild(), so a missing list reads as empty instead of failing. Some steps must also hold
 * certain entries before their flag is set, but their data is kept either way. KeyFrameAdaption
 * stands apart: it gets its value from a task, not from XML.
 */
#include "dbbmotsim/CalculationSettings.h"

#include <iterator>
#include <list>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/MotionSimulationTask.h"
#include "misc/i_model_node.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSAnimCore {

namespace {

using Node = NS_XMLInputOutput::IModelNode;
using Calc = CalculationSettings;

// The first child of that name, or none.
bool FirstChild(const Node& node, const std::string& name, std::list<Node>& out) {
  // The assignment replaces whatever out held, so callers can reuse one list for several lookups,
  // and a miss leaves it empty rather than holding the former result.
  out = node.getNodes(name);
  if (out.empty()) return false;
  // Later siblings of the same name are dropped here: of two JOINT_LIST nodes, only the entries of
  // the first are ever read.
  out.erase(std::next(out.begin()), out.end());
  return true;
}

// Each Name of the given elements inside the first list element.
void ReadNames(const Node& node, const std::string& listName, const std::string& elementName,
               Calc::tNameList& names) {
  std::list<Node> list;
  // Without the list, names stays as it was. Since names is a set, an element listed twice ends up
  // in it once.
  if (!FirstChild(node, listName, list)) return;
  for (const Node& element : list.front().getNodes(elementName))
    names.insert(element.getStringAttribute("Name"));
}

}  // namespace

int Calc::interpretationType(const std::string& text) {
  static const std::map<std::string, int> table = {
      {"RELATIVE", KFI_RELATIVE}, {"ABSOLUTE", KFI_ABSOLUTE}, {"ALL", KFI_ALL}};
  const auto it = table.find(text);
  // The match is exact, so "relative" or an empty text throws just like an unknown word.
  if (it == table.end())
    throw BaseException("CalculationSettings", __LINE__, 57,
                        "Unknown interpretation type string ( " + text + " )");
  return it->second;
}

int Calc::postureModel(const std::string& text) {
  static const std::map<std::string, int> table = {{"AUTO", PM_CAR}, {"STEH", PM_STANDING}};
  const auto it = table.find(text);
  // Unlike interpretationType(), an unknown text is no error here. For the inverse-kinematic step,
  // PM_UNKNOWN later keeps its flag off.
  return it == table.end() ? PM_UNKNOWN : it->second;
}

Calc::KeyFrameIdentification Calc::readKeyFrameIdentification(const Node& node) {
  KeyFrameIdentification identification;
  identification.importFunction = node.getStringAttribute("ImportFunction");
  std::list<Node> definition;
  if (FirstChild(node, "DEFINITION", definition))
    for (const Node& keyFrame : definition.front().getNodes("KEY_FRAME")) {
      const std::string name = keyFrame.getStringAttribute("KeyFrameName");
      KeyFrameDefinition entry;
      entry.number = keyFrame.getDoubleAttribute("KeyFrameNumber");
      // This conversion runs before the emplace, so a bad interpretation throws even in a repeated
      // KEY_FRAME whose entry would have been dropped.
      entry.interpretation = static_cast<KeyFrameInterpretationType>(
          interpretationType(keyFrame.getStringAttribute("KeyFrameNumberInterpretation")));
      identification.keyFrames.emplace(name, entry);  // the first of a name wins
    }
  return identification;
}

Calc::KeyFrameIdentification* Calc::clone(const KeyFrameIdentification& identification) {
  return new KeyFrameIdentification(identification);
}

Calc::PostureInfo::PostureInfo(const Node& node)
    : keyFrameName_(node.getStringAttribute("KeyFrameName")),
      preAdjustmentPoint_(node.getStringAttribute("PreAdjustmentPoint")),
      basisPostureModel_(postureModel(node.getStringAttribute("BasisPostureModel"))) {
  ReadNames(node, "JOINT_LIST", "JOINT", jointList_);
  std::list<Node> list;
  if (FirstChild(node, "BODY_POINT_LIST", list))
    for (const Node& point : list.front().getNodes("BODY_POINT")) {
      const std::string name = point.getStringAttribute("Name");
      bodyPointList_.insert(name);
      // The existence check comes first so that a point without the attribute simply counts as not
      // continued. The name has already gone into bodyPointList_, which keeps the continued points
      // a subset of it.
      if (point.attributeExists("Continue") && point.getStringAttribute("Continue") == "YES")
        continueBodyPointList_.insert(name);
    }
}
Calc::PostureInfo::~PostureInfo() = default;
Calc::PostureInfo* Calc::PostureInfo::clone() const { return new PostureInfo(*this); }

// These values stand for a motion model without an IK_ADAPTION step: no posture model and a filter
// rate of 1.
Calc::InverseKinematicAdaption::InverseKinematicAdaption()
    : basisPostureModel_(PM_UNKNOWN), frameFilterRate_(1) {}

Calc::InverseKinematicAdaption::InverseKinematicAdaption(const Node& node)
    : preAdjustmentPoint_(node.getStringAttribute("PreAdjustmentPoint")),
      basisPostureModel_(postureModel(node.getStringAttribute("BasisPostureModel"))),
      frameFilterRate_(node.getIntAttribute("FrameFilterRate")) {
  ReadNames(node, "JOINT_LIST", "JOINT", jointList_);
  ReadNames(node, "TRAJECTORY_BODY_POINT_LIST", "BODY_POINT", trajectoryBodyPointList_);
  ReadNames(node, "TARGET_BODY_POINT_LIST", "BODY_POINT", targetBodyPointList_);
}
Calc::InverseKinematicAdaption::~InverseKinematicAdaption() = default;
Calc::InverseKinematicAdaption* Calc::InverseKinematicAdaption::clone() const {
  return new InverseKinematicAdaption(*this);
}

Calc::TrajectoryAdaption::TrajectoryAdaption() : doJointAngleAdaption_(false) {}

// "FORWARD" holds only when there is no KEY_POSTURES node; otherwise the Direction attribute
// replaces it as read.
Calc::TrajectoryAdaption::TrajectoryAdaption(const Node& node)
    : adaptationMethod_(node.getStringAttribute("AdaptationMethod")),
      doJointAngleAdaption_(node.getStringAttribute("DoJointAngleAdaption") == "YES"),
      direction_("FORWARD") {
  std::list<Node> list;
  if (FirstChild(node, "KEY_POSTURES", list)) {
    direction_ = list.front().getStringAttribute("Direction");
    for (const Node& posture : list.front().getNodes("POSTURE")) {
      PostureInfo info(posture);
      // The name is copied out first so that the map key does not depend on info while it is being
      // handed over. PostureInfo declares its own copy operations and so has no move constructor;
      // the std::move below ends in a copy.
      const std::string name = info.getKeyFrameName();
      keyPostures_.emplace(name, std::move(info));  // the first of a name wins
    }
  }
  if (FirstChild(node, "BODY_POINT_LIST", list))
    for (const Node& point : list.front().getNodes("BODY_POINT")) {
      const std::string name = point.getStringAttribute("Name");
      bodyPointList_.insert(name);
      // A point without Reference belongs to the key postures only. "CONTROL_POINT" turns that
      // round, "KEY_POSTURE_AND_CONTROL_POINT" puts the name in both lists, and any other text
      // puts it in neither, though it stays in bodyPointList_.
      bool keyPosture = true, controlPoint = false;
      if (point.attributeExists("Reference")) {
        const std::string reference = point.getStringAttribute("Reference");
        keyPosture = reference == "KEY_POSTURE" || reference == "KEY_POSTURE_AND_CONTROL_POINT";
        controlPoint = reference == "CONTROL_POINT" || reference == "KEY_POSTURE_AND_CONTROL_POINT";
      }
      if (keyPosture) keyPostureBodyPointList_.insert(name);
      if (controlPoint) controlPointBodyPointList_.insert(name);
    }
}
Calc::TrajectoryAdaption::~TrajectoryAdaption() = default;
Calc::TrajectoryAdaption* Calc::TrajectoryAdaption::clone() const {
  return new TrajectoryAdaption(*this);
}

Calc::TrajectoryBodyPoint::TrajectoryBodyPoint(const Node& node)
    : name_(node.getStringAttribute("Name")) {}
Calc::TrajectoryBodyPoint::~TrajectoryBodyPoint() = default;
Calc::TrajectoryBodyPoint* Calc::TrajectoryBodyPoint::clone() const {
  return new TrajectoryBodyPoint(*this);
}

Calc::GenBodyPointTrajectories::GenBodyPointTrajectories() = default;

Calc::GenBodyPointTrajectories::GenBodyPointTrajectories(const Node& node)
    : referenceBodyPoint_(node.getStringAttribute("ReferenceBodyPoint")) {
  std::list<Node> list;
  if (FirstChild(node, "BODY_POINT_LIST", list))
    for (const Node& point : list.front().getNodes("BODY_POINT")) {
      points_.emplace_back(point);
      // emplace keeps the first entry of a name, while points_ takes every element: points A, B, A
      // give three points but two map entries.
      map_.emplace(points_.back().getName(), points_.back().getSecondText());
    }
}
Calc::GenBodyPointTrajectories::~GenBodyPointTrajectories() = default;
Calc::GenBodyPointTrajectories* Calc::GenBodyPointTrajectories::clone() const {
  return new GenBodyPointTrajectories(*this);
}

void Calc::KeyFrameAdaption::interpretation(const MotionSimulationTask& task) const {
  RuleExtraction::tTexts texts;
  RuleExtraction::tValues values;
  RuleExtraction::tPoints points;
  // Each early return leaves hasValue_ and value_ untouched. A value is taken only if the rule
  // applies, its kind is one of the three position coordinates and the result holds
  // "GEOMETRY_VALUE".
  if (!extraction_.interpretation(task, {}, texts, values, points)) return;
  const int kind = extraction_.getExtractKind();
  if (kind != RuleExtraction::POS_X && kind != RuleExtraction::POS_Y &&
      kind != RuleExtraction::POS_Z)
    return;
  const auto it = values.find("GEOMETRY_VALUE");
  if (it == values.end()) return;
  hasValue_ = true;
  value_ = it->second;
}

// Steps may come in any order, and unknown names are skipped. If a step occurs twice, the later
// one replaces shares, texts and parameter objects, but joint names add up and a flag once set
// stays set.
Calc::CalculationSettings(const Node& node) {
  for (const Node& step : node.getNodes()) {
    const std::string name = step.getNodeName();
    if (name == "REFERENCE_MOTION_GENERATION") {
      selectionKernel_ = step.getStringAttribute("SelectionKernel");
      progress_[REFERENCE_MOTION_GENERATION] = step.getIntAttribute("PercentageProgress");
    } else if (name == "KEY_FRAME_IDENTIFICATION") {
      const int share = step.getIntAttribute("PercentageProgress");
      keyFrames_ = readKeyFrameIdentification(step);
      progress_[KEY_FRAME_IDENTIFICATION] = share;
    } else if (name == "JOINT_ANGLE_INTERPOLATION") {
      const int share = step.getIntAttribute("PercentageProgress");
      std::list<Node> list;
      tNameList joints;
      // ReadNames() gives no joints both for a missing and for an empty JOINT_LIST. This flag
      // tells them apart: an empty list still switches the interpolation on.
      const bool present = FirstChild(step, "JOINT_LIST", list);
      ReadNames(step, "JOINT_LIST", "JOINT", joints);
      progress_[JOINT_ANGLE_INTERPOLATION] = share;
      jointList_.insert(joints.begin(), joints.end());
      if (present) jointAngleInterpolation_ = true;
    } else if (name == "GENERATION_BODY_POINT_TRAJECTORIES") {
      const int share = step.getIntAttribute("PercentageProgress");
      GenBodyPointTrajectories trajectories(step);
      progress_[GENERATION_BODY_POINT_TRAJECTORIES] = share;
      genTrajectories_ = trajectories;
      // Both parts are needed: three points with an empty reference point leave the step off, yet
      // genTrajectories_ still returns them.
      if (!genTrajectories_.getTrajectoryBodyPoints().empty() &&
          !genTrajectories_.getReferenceBodyPoint().empty())
        bodyPointTrajectories_ = true;
    } else if (name == "TRAJECTORY_ADAPTION") {
      const int share = step.getIntAttribute("PercentageProgress");
      TrajectoryAdaption adaption(step);
      progress_[TRAJECTORY_ADAPTION] = share;
      adaption_ = adaption;
      // The mere presence of the element switches this step on, even with no postures or body
      // points in it.
      trajectoryAdaption_ = true;
    } else if (name == "IK_ADAPTION") {
      const int share = step.getIntAttribute("PercentageProgress");
      InverseKinematicAdaption ik(step);
      progress_[IK_ADAPTION] = share;
      ikAdaption_ = ik;
      // One of the two point lists is enough, but the pre-adjustment point and a known posture
      // model are required. With one target point, a pre-adjustment point and "AUTO" the flag is
      // set; with a model text outside the table it is not.
      if ((!ik.getTrajectoryBodyPointList().empty() || !ik.getTargetBodyPointList().empty()) &&
          !ik.getPreAdjustmentPoint().empty() && ik.getBasisPostureModel() != PM_UNKNOWN)
        inverseKinematicAdaption_ = true;
    } else if (name == "POSTURE_INTERPOLATION") {
      // This step has no entry in Step, so no progress share is read for it.
      interpolatedPostures_ = step.getIntAttribute("NumberInterpolatedPostures");
    }
  }
}

Calc::~CalculationSettings() = default;

Calc* Calc::clone() const { return new CalculationSettings(*this); }

}  // namespace NSAnimCore

int AC_GetKeyFrameNumber(const std::string& keyFrameName) {
  const std::map<std::string, int>& table = AC_GetKeyFrameTable();
  const auto it = table.find(keyFrameName);
  return it == table.end() ? -1 : it->second;
}
