// Reading and writing user-model files, and the name tables.
#include "misc/palomir/palomir_user_model.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <stdexcept>

#include "base/filestat.h"
#include "base/host.h"
#include "base/timefunc.h"
#include "misc/autonom/proc_base.h"
#include "misc/i_model_node.h"
#include "misc/model_file.h"
#include "ngkernel/flat_interface/kvs.h"

using NS_XMLInputOutput::IModelNode;
using NS_XMLInputOutput::ModelFile;

namespace {

// A decimal number with nothing but blanks around it.
bool parseNumber(const std::string& text, double& value) {
  // strtod skips leading blanks and leaves end at the first character it cannot use, so "1.5 "
  // gives 1.5 while "1.5 cm" and an empty text fail. On failure value keeps what it had.
  const char* begin = text.c_str();
  char* end = nullptr;
  const double parsed = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
  if (*end != '\0') return false;
  value = parsed;
  return true;
}

// These element names are also the first part of the limb keys in parameterValues, so the reader,
// the name maps and the export all depend on the same spelling.
const char* const kUpperLimb = "upperLimbAnthropometric";
const char* const kLowerLimb = "lowerLimbAnthropometric";

}  // namespace

// Reads the whole document into the maps; the manikin is made later by createManikin. The motor
// and vision sections are looked up only when their flag is set, so a file without them can still
// be loaded with the flags off. A throw leaves no object behind, so a caller does not meet a
// half-read model.
PalomirUserModel::PalomirUserModel(const std::string& fileName, bool withJointLimits,
                                   bool withVision)
    : ageGroup("18-70"), visualAcuity(0.0) {
  fillNameMaps();
  ModelFile file(fileName);
  const IModelNode root = file.getTopNode(false);
  const IModelNode capability = root.getNode("capabilityModel");
  const IModelNode general = capability.getNode("general");
  // The text is not checked against the name maps. An empty gender is accepted here and turned
  // into code 4 by importPalomirUserModelFile.
  gender = general.getNode("gender").getTextContent();
  ageGroup = general.getNode("ageGroup").getTextContent();

  for (const IModelNode& child : capability.getNode("anthropometric").getNodes()) {
    const std::string name = child.getNodeName();
    double value = 0.0;
    // Limb measures sit one level deeper, in a group per side, and get keys such as
    // "lowerLimbAnthropometric-left-footLength". fillNameMaps builds the same form and
    // getExtremityNode takes it apart again, so the three must change together. If a key occurs
    // twice, the later value wins.
    if (name == kUpperLimb || name == kLowerLimb) {
      const std::string side = child.getStringAttribute("leftRight");
      for (const IModelNode& parameter : child.getNodes())
        if (readParameter(parameter, value))
          parameterValues[name + "-" + side + "-" + parameter.getNodeName()] = value;
    } else if (readParameter(child, value)) {
      parameterValues[name] = value;
    }
  }

  if (withJointLimits) {
    for (const IModelNode& joint : capability.getNode("motor").getNodes()) {
      double angle = 0.0;
      // A joint without a side holds its movements directly, which gives keys such as
      // "neck-flexion".
      if (!joint.attributeExists("leftRight")) {
        for (const IModelNode& movement : joint.getNodes())
          if (getUpperJointLimit(movement, angle))
            upperJointLimits[joint.getNodeName() + "-" + movement.getNodeName()] = angle;
        continue;
      }
      // A sided joint has one more level, and the key takes the joint name from that inner
      // element, not from the outer one. The side comes last, as in "wrist-flexion-left", whereas
      // limb measures carry it in the middle. jointLimitTable and calcKorvelBoundary expect
      // exactly this order.
      const std::string side = joint.getStringAttribute("leftRight");
      for (const IModelNode& sided : joint.getNodes())
        for (const IModelNode& movement : sided.getNodes())
          if (getUpperJointLimit(movement, angle))
            upperJointLimits[sided.getNodeName() + "-" + movement.getNodeName() + "-" + side] =
                angle;
    }
  }

  if (withVision) {
    double sum = 0.0;
    int count = 0;
    // Unlike a bad measure or joint limit, which is skipped, an unreadable acuity ends the import,
    // since leaving one eye out would shift the mean. Eyes of 0.8 and 1.0 give 0.9.
    for (const IModelNode& eye : capability.getNode("vision").getNodes("eye")) {
      double acuity = 0.0;
      if (!parseNumber(eye.getNode("visualAcuity").getTextContent(), acuity))
        throw std::runtime_error("visual acuity is not a number");
      sum += acuity;
      ++count;
    }
    // Without any eye the mean is undefined: no acuity.
    visualAcuity = count > 0 ? sum / count : 0.0;
  }
}

PalomirUserModel::~PalomirUserModel() = default;

// Builds the translations between file names and kernel names or codes, in both directions. Left
// and right limb measures share one kernel name, so the 31 file names lead to 19 kernel names.
void PalomirUserModel::fillNameMaps() {
  static const char* const kMeasures[][2] = {
      {"weight", "BM_WEIGHT"},      {"stature", "KPH"},       {"headLength", "LKOT"},
      {"headBreadth", "LKOB"},      {"sittingHeight", "STL"}, {"bideltoidBreadth", "LSBD"},
      {"waistCircumference", "TU"},
  };
  static const char* const kUpper[][2] = {
      {"bicepsCircumferenceRelaxed", "UOAU"},
      {"forearmCircumferenceFlexed", "UUAU"},
      {"forearmHandLength", "LUALHD"},
      {"shoulderElbowLength", "LOAL"},
  };
  static const char* const kLower[][2] = {
      {"ankleHeight", "LFUH"},        {"buttockKneeLength", "LKNGSL"},
      {"calfCircumference", "UWADU"}, {"footBreadth", "LFUB"},
      {"footLength", "LFUL"},         {"hipBreadth", "LHUEB"},
      {"kneeHeightSitting", "LKNHS"}, {"thighCircumference", "UOSU"},
  };
  kernelMeasureNames.clear();
  for (const auto& row : kMeasures) kernelMeasureNames[row[0]] = row[1];
  for (const char* side : {"left", "right"}) {
    for (const auto& row : kUpper)
      kernelMeasureNames[std::string(kUpperLimb) + "-" + side + "-" + row[0]] = row[1];
    for (const auto& row : kLower)
      kernelMeasureNames[std::string(kLowerLimb) + "-" + side + "-" + row[0]] = row[1];
  }
  fileMeasureNames.clear();
  // The way back needs a set per kernel name: "LFUH" leads to the ankleHeight keys of both the
  // left and the right leg.
  for (const auto& entry : kernelMeasureNames) fileMeasureNames[entry.second].insert(entry.first);

  sexByName = {{"male", GENDER_MAN},
               {"female", GENDER_WOMAN},
               {"child", GENDER_CHILD},
               {"[unknown]", GENDER_UNKNOWN},
               {"unisex", GENDER_UNISEX}};
  nameBySex.clear();
  // Reversing keeps every name only while the codes differ; of two names with one code, the
  // alphabetically later would remain. The same holds for the age groups below.
  for (const auto& entry : sexByName) nameBySex[entry.second] = entry.first;
  ageGroupByName = {{"18-70", AGE_ALL}, {"18-29", AGE_YOUNG},       {"30-49", AGE_MEDIUM},
                    {"50-70", AGE_OLD}, {"[unknown]", AGE_UNKNOWN}, {"[child]", AGE_CHILD}};
  nameByAgeGroup.clear();
  for (const auto& entry : ageGroupByName) nameByAgeGroup[entry.second] = entry.first;
}

// Delivers a measure in millimetres or kilograms: 175 "cm" becomes 1750 and 72500 "g" becomes
// 72.5. Any other unit text leaves the number unchanged, which is how "mm" and "kg" pass through.
// False means that the measure is to be skipped, and value is then untouched.
bool PalomirUserModel::readParameter(const IModelNode& node, double& value) const {
  std::string unit;
  std::string text;
  try {
    if (!node.attributeExists("measureUnits") || !node.attributeExists("value")) return false;
    unit = node.getStringAttribute("measureUnits");
    text = node.getStringAttribute("value");
  } catch (...) {
    return false;
  }
  // A value that is not a number is skipped like a missing one: it must
  // not become a measure of 0.
  double number = 0.0;
  if (text.empty() || !parseNumber(text, number)) return false;
  if (unit == "g")
    number /= 1000.0;
  else if (unit == "cm")
    number *= 10.0;
  else if (unit == "m")
    number *= 1000.0;
  value = number;
  return true;
}

// Accepts a limit given in "degrees" and nothing else, because the conversions in
// calcKorvelBoundary add and subtract 90 and 180 degrees. A missing attribute, another unit or a
// bad number gives false, and the constructor then records no limit for that movement.
bool PalomirUserModel::getUpperJointLimit(const IModelNode& node, double& value) const {
  try {
    if (!node.attributeExists("measureUnits") || !node.attributeExists("maxValue")) return false;
    if (node.getStringAttribute("measureUnits") != "degrees") return false;
    return parseNumber(node.getStringAttribute("maxValue"), value);
  } catch (...) {
    return false;
  }
}

// Finds the element of a limb key by cutting it at its first and last hyphen:
// "upperLimbAnthropometric-right-forearmHandLength" gives group, side and element. A key with
// fewer than two hyphens has no side and throws, as does a group that is not there for that side.
IModelNode PalomirUserModel::getExtremityNode(const IModelNode& node,
                                              const std::string& name) const {
  const std::string::size_type first = name.find('-');
  const std::string::size_type last = name.rfind('-');
  if (first == std::string::npos || first == last)
    throw std::runtime_error("no side parameter: " + name);
  const std::string group = name.substr(0, first);
  const std::string side = name.substr(first + 1, last - first - 1);
  const std::string element = name.substr(last + 1);
  // The groups of both sides have the same element name, so the leftRight attribute has to decide.
  for (const IModelNode& candidate : node.getNodes(group))
    if (candidate.attributeExists("leftRight") && candidate.getStringAttribute("leftRight") == side)
      return candidate.getNode(element);
  throw std::runtime_error("no group " + group + " " + side);
}

// Loads the existing file or the template, changes it in memory and saves it under fileName.
// Starting from the existing file keeps the content that is not set here, such as its joint
// limits. Failures come out as exceptions; the returned code is 0 whenever the function returns.
PalomirUserModel::PUM_Errorcode PalomirUserModel::exportPalomirUserModelFile(
    const std::string& fileName) {
  const std::string source =
      FileExists(fileName.c_str()) == 1
          ? fileName
          : ProcBase::getRuntimeFileName("palomir", "PALOMIR_UserModel_Template.usi");
  ModelFile file(source);
  const IModelNode root = file.getTopNode(false);

  TimeTV now{};
  TimeStruct(TimeNow(), &now);
  // Year, day, month: the order the files have always carried.
  char date[64];
  std::snprintf(date, sizeof date, "%d/%02d/%02d %d:%02d:%02d", now.year, now.mday, now.mon + 1,
                now.hour, now.min, now.sec);
  const IModelNode head = root.getNode("head");
  head.getNode("version").setAttribute("modifDate", std::string(date));
  // The buffer is read only after a successful call; otherwise "[unknown]" replaces whatever
  // author the source document named.
  char user[50];
  const bool known = BsxIsSuccess(static_cast<BsxResult>(BaseGetUserName(user, sizeof user)));
  head.getNode("authorName").setTextContent(known ? user : "[unknown]");

  const IModelNode capability = root.getNode("capabilityModel");
  const IModelNode general = capability.getNode("general");
  general.getNode("gender").setTextContent(gender);
  general.getNode("ageGroup").setTextContent(ageGroup);
  const IModelNode anthropometric = capability.getNode("anthropometric");
  for (const auto& entry : parameterValues) {
    char value[64];
    // Six decimals are written, so 172.5 becomes "172.500000".
    std::snprintf(value, sizeof value, "%lf", entry.second);
    // A key is first tried as an element directly below anthropometric. Limb keys are not found
    // there, and the exception leads to the search by side. A measure that has no place in the
    // document either way is dropped, so that the others are still written.
    try {
      anthropometric.getNode(entry.first).setAttribute("value", std::string(value));
    } catch (...) {
      try {
        getExtremityNode(anthropometric, entry.first).setAttribute("value", std::string(value));
      } catch (...) {
      }
    }
  }
  // Saving comes after all changes, so an exception in an earlier step leaves the target file as
  // it was.
  file.save(fileName, ModelFile::Plain, true);
  return 0;
}

// The file gives the extent of each movement as its own angle, while the kernel keeps one signed
// range per axis, so opposite movements need opposite signs or offsets. Many axes are also
// mirrored between the sides: a hip abduction of 40 gives 40 on the left and -40 on the right. A
// caller has to test for DBL_MAX before using the result as an angle.
double PalomirUserModel::calcKorvelBoundary(const std::string& name, double a) {
  enum Formula { A, MINUS_A, A_MINUS_90, A_PLUS_90, A_MINUS_180, A180_MINUS };
  // Built once, on the first call. Its names are the same 60 as in jointLimitTable, so a new
  // movement needs an entry in both.
  static const std::map<std::string, Formula> kFormula = [] {
    std::map<std::string, Formula> f;
    auto both = [&f](const std::string& stem, Formula formula) {
      f[stem + "-left"] = formula;
      f[stem + "-right"] = formula;
    };
    // The formula and the bound in jointLimitTable belong together: A, A_PLUS_90 and A180_MINUS go
    // with UPPER, and MINUS_A, A_MINUS_90 and A_MINUS_180 go with LOWER. Changing a sign here
    // without the bound there would move the wrong end of the range.
    both("shoulder-flexion", A);
    both("shoulder-extension", MINUS_A);
    both("shoulder-abduction", A_MINUS_90);
    both("shoulder-adduction", A_PLUS_90);
    f["shoulder-internalRotation-left"] = A;
    f["shoulder-internalRotation-right"] = MINUS_A;
    f["shoulder-externalRotation-left"] = MINUS_A;
    f["shoulder-externalRotation-right"] = A;
    both("elbow-flexion", MINUS_A);
    f["forearm-pronation-left"] = A;
    f["forearm-pronation-right"] = MINUS_A;
    f["forearm-supination-left"] = MINUS_A;
    f["forearm-supination-right"] = A;
    // The wrist is offset by 180 degrees and mirrored: a flexion of 70 gives -110 on the left and
    // 110 on the right.
    f["wrist-flexion-left"] = A_MINUS_180;
    f["wrist-flexion-right"] = A180_MINUS;
    f["wrist-extension-left"] = A180_MINUS;
    f["wrist-extension-right"] = A_MINUS_180;
    both("wrist-radialDeviation", MINUS_A);
    both("wrist-ulnarDeviation", A);
    both("hip-flexion", A);
    both("hip-extension", MINUS_A);
    f["hip-abduction-left"] = A;
    f["hip-abduction-right"] = MINUS_A;
    f["hip-adduction-left"] = MINUS_A;
    f["hip-adduction-right"] = A;
    f["hip-internalRotation-left"] = A;
    f["hip-internalRotation-right"] = MINUS_A;
    f["hip-externalRotation-left"] = MINUS_A;
    f["hip-externalRotation-right"] = A;
    both("knee-flexion", A);
    // The ankle is offset by 90 degrees: a plantar flexion of 50 gives -40.
    both("ankle-plantarFlexion", A_MINUS_90);
    both("ankle-dorsiFlexion", A_PLUS_90);
    f["ankle-eversion-left"] = A;
    f["ankle-eversion-right"] = MINUS_A;
    f["ankle-inversion-left"] = MINUS_A;
    f["ankle-inversion-right"] = A;
    f["neck-flexion"] = A;
    f["neck-extension"] = MINUS_A;
    f["neck-leftLateralFlexion"] = MINUS_A;
    f["neck-rightLateralFlexion"] = A;
    f["neck-leftLateralRotation"] = A;
    f["neck-rightLateralRotation"] = MINUS_A;
    f["spinalColumn-leftLateralFlexion"] = MINUS_A;
    f["spinalColumn-rightLateralFlexion"] = A;
    f["spinalColumn-flexion"] = A;
    f["spinalColumn-extension"] = MINUS_A;
    f["spinalColumn-leftLateralRotation"] = A;
    f["spinalColumn-rightLateralRotation"] = MINUS_A;
    return f;
  }();
  // A lookup with find leaves the shared map unchanged for an unknown name, where the index
  // operator would add an entry that reads as formula A.
  const auto found = kFormula.find(name);
  if (found == kFormula.end()) return DBL_MAX;
  switch (found->second) {
    case A:
      return a;
    case MINUS_A:
      return -a;
    case A_MINUS_90:
      return a - 90.0;
    case A_PLUS_90:
      return a + 90.0;
    case A_MINUS_180:
      return a - 180.0;
    case A180_MINUS:
      return 180.0 - a;
  }
  // Each formula returns above; an enumerator added without its own case would end here and count
  // as having no conversion.
  return DBL_MAX;
}

// Filled on the first call and handed out by reference afterwards; a table with entries counts as
// finished. The reference stays valid between calls because the map is static.
const std::map<std::string, PalomirUserModel::DOFInfo>& PalomirUserModel::jointLimitTable() {
  static std::map<std::string, DOFInfo> table;
  if (!table.empty()) return table;
  const DOFInfo::LowerUpper L = DOFInfo::LOWER;
  const DOFInfo::LowerUpper U = DOFInfo::UPPER;
  // Rows with a left and a right entry: stem, left joint, right joint.
  struct Sided {
    const char* stem;
    const char* left;
    const char* right;
    long dof;
    // Each side has its own bound, since on a mirrored axis the same movement ends at the upper
    // limit on one side and at the lower limit on the other.
    DOFInfo::LowerUpper left_bound;
    DOFInfo::LowerUpper right_bound;
  };
  // Opposite movements share joint and axis and take the two ends of its range: shoulder flexion
  // bounds DOF_Z of "GSL" from above, extension from below. Elbow and knee have a flexion row
  // alone, so no name here leads to the other end of their range.
  const Sided sided[] = {
      {"shoulder-flexion", "GSL", "GSR", DOF_Z, U, U},
      {"shoulder-extension", "GSL", "GSR", DOF_Z, L, L},
      {"shoulder-abduction", "GSL", "GSR", DOF_Y, L, L},
      {"shoulder-adduction", "GSL", "GSR", DOF_Y, U, U},
      {"shoulder-internalRotation", "GSL", "GSR", DOF_X, U, L},
      {"shoulder-externalRotation", "GSL", "GSR", DOF_X, L, U},
      {"elbow-flexion", "GELL", "GELR", DOF_Y, L, L},
      {"forearm-pronation", "GELL", "GELR", DOF_X, U, L},
      {"forearm-supination", "GELL", "GELR", DOF_X, L, U},
      {"wrist-flexion", "GHAL", "GHAR", DOF_Y, L, U},
      {"wrist-extension", "GHAL", "GHAR", DOF_Y, U, L},
      {"wrist-radialDeviation", "GHAL", "GHAR", DOF_Z, L, L},
      {"wrist-ulnarDeviation", "GHAL", "GHAR", DOF_Z, U, U},
      {"hip-flexion", "GHUL", "GHUR", DOF_Z, U, U},
      {"hip-extension", "GHUL", "GHUR", DOF_Z, L, L},
      {"hip-abduction", "GHUL", "GHUR", DOF_Y, U, L},
      {"hip-adduction", "GHUL", "GHUR", DOF_Y, L, U},
      {"hip-internalRotation", "GHUL", "GHUR", DOF_X, U, L},
      {"hip-externalRotation", "GHUL", "GHUR", DOF_X, L, U},
      {"knee-flexion", "GKNL", "GKNR", DOF_Y, U, U},
      {"ankle-plantarFlexion", "GSPL", "GSPR", DOF_Z, L, L},
      {"ankle-dorsiFlexion", "GSPL", "GSPR", DOF_Z, U, U},
      {"ankle-eversion", "GSPL", "GSPR", DOF_X, U, L},
      {"ankle-inversion", "GSPL", "GSPR", DOF_X, L, U},
  };
  // The suffixes must match the leftRight texts of the file, from which the constructor forms its
  // keys.
  for (const Sided& row : sided) {
    table[std::string(row.stem) + "-left"] = DOFInfo(row.left, row.dof, row.left_bound);
    table[std::string(row.stem) + "-right"] = DOFInfo(row.right, row.dof, row.right_bound);
  }
  // Neck and spine stand for chains of two and four kernel joints, so one limit from the file
  // concerns several joints.
  const char* const neck = "GKH_GHH";
  const char* const spine = "GLK_GLL_GBL_GBB";
  // These keys carry no side suffix because the file's joints have no leftRight attribute; "left"
  // and "right" are part of the movement name. As a result, leftward and rightward bending are two
  // ends of one axis and not two joints.
  table["neck-flexion"] = DOFInfo(neck, DOF_Z, U);
  table["neck-extension"] = DOFInfo(neck, DOF_Z, L);
  table["neck-leftLateralFlexion"] = DOFInfo(neck, DOF_Y, L);
  table["neck-rightLateralFlexion"] = DOFInfo(neck, DOF_Y, U);
  table["neck-leftLateralRotation"] = DOFInfo(neck, DOF_X, U);
  table["neck-rightLateralRotation"] = DOFInfo(neck, DOF_X, L);
  table["spinalColumn-leftLateralFlexion"] = DOFInfo(spine, DOF_Y, L);
  table["spinalColumn-rightLateralFlexion"] = DOFInfo(spine, DOF_Y, U);
  table["spinalColumn-flexion"] = DOFInfo(spine, DOF_Z, U);
  table["spinalColumn-extension"] = DOFInfo(spine, DOF_Z, L);
  table["spinalColumn-leftLateralRotation"] = DOFInfo(spine, DOF_X, U);
  table["spinalColumn-rightLateralRotation"] = DOFInfo(spine, DOF_X, L);
  return table;
}
