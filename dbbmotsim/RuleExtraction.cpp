/*
 * Translates the texts describing a rule input into a source kind and an extract kind, then
 * fetches the input for a given task. setKinds does the translation once at construction, and
 * interpretation switches on the stored kinds. Manikin inputs are read from the active manikin at
 * each call, so their results can change between calls, while texts and constants come from the
 * object itself.
 */
#include "dbbmotsim/RuleExtraction.h"

#include <cstdio>

#include "base/str.h"
#include "dbbmotsim/DesignParameter.h"
#include "dbbmotsim/MiscKGSFunctionality.h"
#include "dbbmotsim/MotionSimulationTask.h"
#include "dbbmotsim/PostureRestriction.h"
#include "misc/i_model_node.h"
#include "ngkernel/flat_interface/kvs.h"

int AC_String2ExtractionSource(const std::string& text) {
  using R = NSAnimCore::RuleExtraction;
  // Built on the first call and then reused. The match is exact, so "Geometry" in mixed case gives
  // SOURCE_UNKNOWN.
  static const std::map<std::string, int> table = {
      {"GEOMETRY", R::GEOMETRY}, {"MANIKIN", R::MANIKIN},
      {"STRATEGY", R::STRATEGY}, {"SUBSTRATEGY", R::SUBSTRATEGY},
      {"TEXT", R::TEXT},         {"CONSTANT", R::CONSTANT},
      {"DESIGN", R::DESIGN}};
  const auto it = table.find(text);
  return it == table.end() ? R::SOURCE_UNKNOWN : it->second;
}

namespace NSAnimCore {

namespace {

int LookUp(const std::map<std::string, int>& table, const std::string& text) {
  const auto it = table.find(text);
  return it == table.end() ? RuleExtraction::EXTRACT_UNKNOWN : it->second;
}

}  // namespace

RuleExtraction::RuleExtraction(const NS_XMLInputOutput::IModelNode& node) {
  const std::string type = node.getStringAttribute("Type");
  source_ = node.getStringAttribute("Source");
  setKinds(type, node.getStringAttribute("Extract"));
}

RuleExtraction::RuleExtraction(const std::string& type, const std::string& source,
                               const std::string& extract)
    : source_(source) {
  setKinds(type, extract);
}

RuleExtraction::~RuleExtraction() = default;

RuleExtraction* RuleExtraction::clone() const { return new RuleExtraction(*this); }

// What extract means depends on the source kind: a coordinate or measure name looked up in a
// table, a sub-strategy type, a plain text or a number. An unknown word does not throw but is
// stored as EXTRACT_UNKNOWN.
void RuleExtraction::setKinds(const std::string& type, const std::string& extract) {
  static const std::map<std::string, int> geometry = {
      {"POS_X", POS_X}, {"POS_Y", POS_Y}, {"POS_Z", POS_Z}};
  static const std::map<std::string, int> manikin = {
      {"BODY_HEIGHT", BODY_HEIGHT},
      {"SITTING_HEIGHT", SITTING_HEIGHT},
      {"GENDER", GENDER},
      {"AGE_GROUP", AGE_GROUP},
      {"CURRENT_POSTURE", CURRENT_POSTURE},
      {"SHOULDER_WIDTH_DELTOIDAL", SHOULDER_WIDTH_DELTOIDAL},
      {"UPPER_ARM_LENGTH", UPPER_ARM_LENGTH},
      {"LOWER_ARM_LENGTH_WITH_HAND", LOWER_ARM_LENGTH_WITH_HAND}};
  sourceKind_ = AC_String2ExtractionSource(type);
  constant_ = 0.0;
  text_.clear();
  switch (sourceKind_) {
    case GEOMETRY:
      extractKind_ = LookUp(geometry, extract);
      break;
    case MANIKIN:
      extractKind_ = LookUp(manikin, extract);
      break;
    case STRATEGY:
    // Neither kind uses extract: the strategy comes from the task, and a design parameter is found
    // through source_.
    case DESIGN:
      extractKind_ = EXTRACT_NONE;
      break;
    case SUBSTRATEGY:
      extractKind_ = EXTRACT_SUBSTRATEGY;
      // Kept as the key for the task's subStrategies map; the selected name is looked up in
      // interpretation.
      text_ = extract;
      break;
    case TEXT:
      extractKind_ = EXTRACT_TEXT;
      text_ = extract;
      break;
    case CONSTANT: {
      text_ = extract;
      double value = 0.0;
      // A leading number is enough: "2.5cm" gives 2.5, while "cm" converts nothing and gives
      // EXTRACT_UNKNOWN.
      if (std::sscanf(extract.c_str(), "%lf", &value) == 1) {
        extractKind_ = EXTRACT_CONSTANT;
        constant_ = value;
      } else {
        extractKind_ = EXTRACT_UNKNOWN;
      }
      break;
    }
    default:
      extractKind_ = EXTRACT_UNKNOWN;
  }
}

// Needs an active manikin with a positive id. Every path that returns false does so before writing
// to the maps.
bool RuleExtraction::interpretManikin(tTexts& texts, tValues& values, tPoints& points) const {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return false;
  switch (extractKind_) {
    case BODY_HEIGHT:
    case SITTING_HEIGHT: {
      // The same text names the measure for the kernel and the key of the result.
      const std::string name = extractKind_ == BODY_HEIGHT ? "BODY_HEIGHT" : "SITTING_HEIGHT";
      double value = 0;
      if (AC_GetBodyMeasure(manikin, name, value) != 0) return false;
      values[name] = value;
      return true;
    }
    case GENDER:
    case AGE_GROUP: {
      tManState state{};
      if (KVS_GetManState(manikin, &state) != KVSERR_OK) return false;
      // The state carries an allocated string that is not used here, so it is freed before the
      // branches below can return.
      StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
      if (extractKind_ == GENDER) {
        if (state.gender == GENDER_MAN)
          texts["GENDER"] = "MALE";
        else if (state.gender == GENDER_WOMAN)
          texts["GENDER"] = "FEMALE";
        else
          return false;
        return true;
      }
      double group = 0;
      // The groups become numbers, so medium gives 2. Unknown and child fail the extraction, while
      // a value outside the listed ones succeeds with 0.
      switch (state.ageGroup) {
        case AGE_YOUNG:
          group = 1;
          break;
        case AGE_MEDIUM:
          group = 2;
          break;
        case AGE_OLD:
          group = 3;
          break;
        case AGE_UNKNOWN:
        case AGE_CHILD:
          return false;
        default:
          group = 0;
      }
      values["AGE_GROUP"] = group;
      return true;
    }
    case CURRENT_POSTURE: {
      std::array<double, 3> position{0.0, 0.0, 0.0};
      PostureRestriction::tJointAngleMap angles;
      // Any nonzero result rejects the whole posture, whereas the PostureRestriction constructor
      // keeps what was gathered.
      if (AC_ReadPostureSnapshot(manikin, position, angles) != 0) return false;
      points["POSITION"] = position;
      // Joint angles share the map with the position, each under its joint name, "GHZ" included.
      for (const auto& joint : angles) points[joint.first] = joint.second;
      return true;
    }
    case SHOULDER_WIDTH_DELTOIDAL:
    case UPPER_ARM_LENGTH:
    case LOWER_ARM_LENGTH_WITH_HAND: {
      // Pairs the kernel's measure name with the key of the result. The keys match the three case
      // labels above, so at() finds an entry; a new label needs a new row here.
      static const std::map<int, std::pair<std::string, std::string>> measures = {
          {SHOULDER_WIDTH_DELTOIDAL, {"LSBD", "SHOULDER_WIDTH_DELTOIDAL"}},
          {UPPER_ARM_LENGTH, {"LOAL", "UPPER_ARM_LENGTH"}},
          {LOWER_ARM_LENGTH_WITH_HAND, {"LUALHD", "LOWER_ARM_LENGTH_WITH_HAND"}}};
      const auto& names = measures.at(extractKind_);
      double value = 0;
      if (AC_GetBodyMeasure(manikin, names.first, value) == 0) values[names.second] = value;
      return true;
    }
    default:
      return false;
  }
}

bool RuleExtraction::interpretation(const MotionSimulationTask& task,
                                    const std::vector<const DesignParameter*>& designParameters,
                                    tTexts& texts, tValues& values, tPoints& points) const {
  // Cleared before anything can fail, so a false result leaves the maps empty and no values of an
  // earlier call survive.
  texts.clear();
  values.clear();
  points.clear();
  switch (sourceKind_) {
    case GEOMETRY: {
      t3DPoint position{};
      std::string name;
      if (!AC_GetTaskObjectPosition(source_, task.environment, task.restrictions, position, &name))
        return false;
      // Checked before the maps are written, and it leaves POS_Z as the only kind for the last
      // branch of the choice below.
      if (extractKind_ != POS_X && extractKind_ != POS_Y && extractKind_ != POS_Z) return false;
      texts["GEOMETRY"] = name;
      // A position of (10, 20, 30) with POS_Y gives 20 here, while GEOMETRY_POINT receives all
      // three coordinates.
      values["GEOMETRY_VALUE"] = extractKind_ == POS_X   ? position.x
                                 : extractKind_ == POS_Y ? position.y
                                                         : position.z;
      points["GEOMETRY_POINT"] = {position.x, position.y, position.z};
      return true;
    }
    case MANIKIN:
      return interpretManikin(texts, values, points);
    case STRATEGY:
      // Succeeds even when the task's strategy is empty.
      texts["STRATEGY"] = task.strategy;
      return true;
    case SUBSTRATEGY: {
      const auto it = task.subStrategies.find(text_);
      // A type for which the task has no selection fails the extraction.
      if (it == task.subStrategies.end()) return false;
      texts["SUBSTRATEGY"] = it->second;
      return true;
    }
    case TEXT:
      texts["TEXT"] = text_;
      return true;
    case CONSTANT:
      values["CONSTANT"] = constant_;
      return true;
    case DESIGN: {
      double value = 0;
      // The parameter is named by source_; the task's environment and restrictions go along
      // because its value is determined for this task.
      if (!AC_GetDesignParameterValue(source_, task.environment, task.restrictions,
                                      designParameters, value))
        return false;
      values["DESIGN"] = value;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace NSAnimCore
