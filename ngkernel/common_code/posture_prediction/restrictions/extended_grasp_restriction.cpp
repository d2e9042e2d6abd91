#include "ngkernel/common_code/posture_prediction/restrictions/extended_grasp_restriction.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "ngkernel/common_code/posture_models/hand_posture.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/direction_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/grasp_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/target_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_name_tables.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelFile;
using NSModelFoundation::OModelNode;
using NSModelFoundation::PathMap;

namespace {
const char* const kSource = "ExtendedGraspRestriction";
const char* const kListFile = "ExtendedGraspTypes.info";
const char* const kShrinkFile = "ShrinkInfoList.info";

const NSModelFoundation::RegisterStorable kRegister(ExtendedGraspRestriction::getClassName(),
                                                    &ExtendedGraspRestriction::create,
                                                    typeid(ExtendedGraspRestriction));

[[noreturn]] void Fail(int line, int error, const std::string& info = "") {
  throw PosturePredictionException(kSource, line, error, info);
}

// Constants of the shrink search.
constexpr double kShrinkTolerance = 0.1;
constexpr double kProbeFraction = 1.0 / 10000.0;
constexpr double kStepFraction = 0.1;
constexpr double kReduction = 0.1;
constexpr int kMaxReductions = 3;
constexpr double kLimitMargin = 1e-6;
constexpr double kMinFirstStep = 1e-6;
}  // namespace

// ------------------------------------------------------------- construction

ExtendedGraspRestriction::ExtendedGraspRestriction(int handType_, const std::string& graspType_)
    : Restriction("", ""),
      graspFileDirectory(PathMap::getFile("EXTENDED_GRASP_FILE_PATH", "")),
      graspType(graspType_),
      handType(handType_) {
  graspTypeFile = getGraspTypeFile(graspType);
  buildParameterInfo();
}

ExtendedGraspRestriction::ExtendedGraspRestriction(const IModelNode& node, const std::string&)
    : Restriction(node.getBaseClassNode("Restriction"), "", ""),
      graspFileDirectory(PathMap::getFile("EXTENDED_GRASP_FILE_PATH", "")) {
  // A constructor that fails has no destructor: the sub-restrictions made
  // before the failure are freed here.
  try {
    initByNode(node);
  } catch (...) {
    clearSubRestrictions();
    throw;
  }
}

ExtendedGraspRestriction::ExtendedGraspRestriction(const ExtendedGraspRestriction& other)
    : Restriction(other),
      parameterTypes(other.parameterTypes),
      geometryMap(other.geometryMap),
      valueMap(other.valueMap),
      vectorMap(other.vectorMap),
      manikin(other.manikin),
      graspTypeFile(other.graspTypeFile),
      graspFileDirectory(other.graspFileDirectory),
      graspType(other.graspType),
      handType(other.handType) {
  try {
    if (allParametersSet()) createSubRestrictions();
  } catch (...) {
    clearSubRestrictions();
    throw;
  }
}

ExtendedGraspRestriction::~ExtendedGraspRestriction() { clearSubRestrictions(); }

NSModelFoundation::Storable* ExtendedGraspRestriction::create(const IModelNode& node,
                                                              const std::string& name) {
  return new ExtendedGraspRestriction(node, name);
}

void ExtendedGraspRestriction::clearSubRestrictions() {
  for (auto& sub : subRestrictions) delete sub.first;
  subRestrictions.clear();
}

// ---------------------------------------------------------- saved form

void ExtendedGraspRestriction::save(OModelNode& node, OModelNode::SaveType type,
                                    bool qualified) const {
  const std::string hand = getHandTypeName(handType);
  OModelNode own = node.createChild(getClassName(), type);
  Restriction::save(own, OModelNode::BaseClass, qualified);
  own.setAttribute("HandType", hand);
  own.setAttribute("GraspType", graspType);
  const OModelNode values = own.createChild("ValueMap", OModelNode::Member);
  for (const auto& [key, value] : valueMap) {
    const OModelNode entry = values.createChild("Entry", OModelNode::Member);
    entry.setAttribute("Key", key);
    entry.setAttribute("Data", value);
  }
  const OModelNode vectors = own.createChild("VectorMap", OModelNode::Member);
  for (const auto& [key, v] : vectorMap) {
    const OModelNode entry = vectors.createChild("Entry", OModelNode::Member);
    entry.setAttribute("Key", key);
    entry.setAttribute("DataX", v.x());
    entry.setAttribute("DataY", v.y());
    entry.setAttribute("DataZ", v.z());
  }
  const OModelNode geometries = own.createChild("GeometryMap", OModelNode::Member);
  for (const auto& [key, name] : geometryMap) {
    const OModelNode entry = geometries.createChild("Entry", OModelNode::Member);
    entry.setAttribute("Key", key);
    entry.setAttribute("Data", name);
  }
}

void ExtendedGraspRestriction::restore(const IModelNode& node) {
  Restriction::restore(node.getBaseClassNode("Restriction"));
  initByNode(node);
}

void ExtendedGraspRestriction::initByNode(const IModelNode& node) {
  handType = getHandTypeFromName(node.getStringAttribute("HandType"));
  graspType = node.getStringAttribute("GraspType");
  valueMap.clear();
  vectorMap.clear();
  geometryMap.clear();
  for (const IModelNode& entry : node.getMemberNode("ValueMap").getMemberNodes("Entry")) {
    valueMap.emplace(entry.getIntAttribute("Key"), entry.getDoubleAttribute("Data"));
  }
  for (const IModelNode& entry : node.getMemberNode("VectorMap").getMemberNodes("Entry")) {
    vectorMap.emplace(entry.getIntAttribute("Key"),
                      Vector3d(entry.getDoubleAttribute("DataX"), entry.getDoubleAttribute("DataY"),
                               entry.getDoubleAttribute("DataZ")));
  }
  for (const IModelNode& entry : node.getMemberNode("GeometryMap").getMemberNodes("Entry")) {
    geometryMap.emplace(entry.getIntAttribute("Key"), entry.getStringAttribute("Data"));
  }
  clearSubRestrictions();
  shrinkPending = false;
  // Until the sub-restrictions are built again the restriction cannot take
  // part in a prediction.
  setManConsistent(false);
  graspTypeFile = getGraspTypeFile(graspType);
  buildParameterInfo();
  if (allParametersSet()) createSubRestrictions();
}

// ----------------------------------------------------------- name words

std::string ExtendedGraspRestriction::getHandTypeName(int type) {
  if (type < 0 || type >= NSModelFoundation::kNumHandTypes) Fail(__LINE__, 6, std::to_string(type));
  return NSModelFoundation::kHandTypeNames[type];
}

int ExtendedGraspRestriction::getHandTypeFromName(const std::string& name) {
  const int index = NSModelFoundation::findNameIndex(NSModelFoundation::kHandTypeNames,
                                                     NSModelFoundation::kNumHandTypes, name);
  if (index < 0) Fail(__LINE__, 6, name);
  return index;
}

std::vector<int> ExtendedGraspRestriction::getParameterIDs(const std::string& s) {
  std::vector<int> ids;
  std::string::size_type start = 0;
  while (start <= s.size()) {
    std::string::size_type end = s.find('+', start);
    if (end == std::string::npos) end = s.size();
    const std::string piece = s.substr(start, end - start);
    if (!piece.empty()) ids.push_back(std::atoi(piece.c_str()));
    start = end + 1;
  }
  return ids;
}

// ------------------------------------------------------------ files

std::vector<std::pair<std::string, std::string>> ExtendedGraspRestriction::getListInfo(
    const IModelNode& top) {
  if (top.getStringAttribute("TYPE") != "EXTENDEDGRASPTYPELIST") Fail(__LINE__, 42);
  std::vector<std::pair<std::string, std::string>> list;
  for (const IModelNode& type : top.getMemberNode("TypeList").getMemberNodes()) {
    list.emplace_back(type.getStringAttribute("ID"), type.getStringAttribute("FILE"));
  }
  return list;
}

std::vector<std::pair<std::string, std::string>> ExtendedGraspRestriction::readList() {
  ModelFile file(PathMap::getFile("EXTENDED_GRASP_FILE_PATH", kListFile));
  return getListInfo(file.getTopNode());
}

std::string ExtendedGraspRestriction::getGraspTypeFile(const std::string& type) {
  for (const auto& [id, file] : readList()) {
    if (id == type) return file;
  }
  Fail(__LINE__, 34, type);
}

std::vector<std::string> ExtendedGraspRestriction::getAvailableGraspTypes() {
  std::vector<std::string> ids;
  for (const auto& entry : readList()) ids.push_back(entry.first);
  return ids;
}

ExtendedGraspRestriction::extended_info_ ExtendedGraspRestriction::getExtendedInfo(
    const IModelNode& top) {
  if (top.getStringAttribute("TYPE") != "EXTENDEDGRASPTYPE") Fail(__LINE__, 41);
  extended_info_ info;
  info.shrink = top.getMemberNode("ShrinkInfo").getStringAttribute("SHRINK") == "YES";
  for (const IModelNode& p : top.getMemberNodes("ParameterValue")) {
    info.parameters.emplace_back(p.getStringAttribute("ID"), p.getStringAttribute("LABEL"));
  }
  for (const IModelNode& g : top.getMemberNodes("GraspType")) {
    info.graspTypes.push_back(g.getStringAttribute("GRASPTYPE"));
  }
  return info;
}

void ExtendedGraspRestriction::buildParameterInfo() {
  ModelFile file(graspFileDirectory + graspTypeFile);
  const extended_info_ info = getExtendedInfo(file.getTopNode());
  std::vector<ParameterType> types;
  for (const auto& parameter : info.parameters) {
    const int index = NSModelFoundation::findNameIndex(NSModelFoundation::kExtGraspParamTypeNames,
                                                       NSModelFoundation::kNumExtGraspParamTypes,
                                                       parameter.first);
    if (index < 0) Fail(__LINE__, 2, parameter.first);
    types.push_back(static_cast<ParameterType>(index));
  }
  parameterTypes = std::move(types);
}

std::vector<std::pair<ExtendedGraspRestriction::ParameterType, std::string>>
ExtendedGraspRestriction::getParameterInfo(const std::string& type) {
  ModelFile file(PathMap::getFile("EXTENDED_GRASP_FILE_PATH", getGraspTypeFile(type)));
  std::vector<std::pair<ParameterType, std::string>> out;
  for (const auto& parameter : getExtendedInfo(file.getTopNode()).parameters) {
    const int index = NSModelFoundation::findNameIndex(NSModelFoundation::kExtGraspParamTypeNames,
                                                       NSModelFoundation::kNumExtGraspParamTypes,
                                                       parameter.first);
    if (index >= 0) out.emplace_back(static_cast<ParameterType>(index), parameter.second);
  }
  return out;
}

void ExtendedGraspRestriction::createRestrictionsFromFile(const IModelNode& top, bool leftHand,
                                                          double value) {
  const std::list<IModelNode> variants = top.getMemberNodes("GraspType");
  if (variants.empty()) Fail(__LINE__, 18, graspType);
  const IModelNode* chosen = &variants.front();
  for (const IModelNode& variant : variants) {
    if (variant.getDoubleAttribute("ACTIVATE") <= value) chosen = &variant;
  }
  const char* side_name = leftHand ? "LeftHandRestriction" : "RightHandRestriction";
  for (const IModelNode& sub : chosen->getMemberNodes("SubRestriction")) {
    shrinkGraspType = chosen->getStringAttribute("GRASPTYPE");
    const std::string ids = sub.getStringAttribute("PARAMETERID");
    const std::list<IModelNode> members = sub.getMemberNode(side_name).getMemberNodes();
    if (members.size() != 1) Fail(__LINE__, 19, graspType);
    const IModelNode& element = members.front();
    const std::string class_name = element.getNodeName();
    std::unique_ptr<NSModelFoundation::Storable> created(
        NSModelFoundation::SaveRestoreRegistry::getInstance().create(class_name, element, ""));
    auto* restriction = dynamic_cast<Restriction*>(created.get());
    // A storable that is no restriction cannot take part in the grasp.
    if (!restriction) Fail(__LINE__, 38, class_name);
    created.release();
    subRestrictions.emplace_back(restriction, ids);
  }
}

// ------------------------------------------------------------ parameters

void ExtendedGraspRestriction::checkParameter(int index, ParameterType type, int line) const {
  if (index < 0 || index >= static_cast<int>(parameterTypes.size())) {
    Fail(line, 32, std::to_string(index));
  }
  if (parameterTypes[index] != type) Fail(line, 33, std::to_string(index));
}

void ExtendedGraspRestriction::setTargetValue(int index, double value) {
  checkParameter(index, Value, __LINE__);
  valueMap[index] = value;
  notifyModified();
}

void ExtendedGraspRestriction::setTargetVector(int index, const Vector3d& direction) {
  checkParameter(index, Direction, __LINE__);
  vectorMap[index] = direction;
  notifyModified();
}

void ExtendedGraspRestriction::setTargetGeometry(int index, const std::string& geometryName) {
  checkParameter(index, Geometry, __LINE__);
  geometryMap[index] = geometryName;
  if (allParametersSet()) {
    createSubRestrictions();
    updateGeomRef();
  } else {
    setGeomConsistent(false);
  }
  notifyModified();
}

double ExtendedGraspRestriction::getTargetValue(int index) const {
  if (valueMap.empty()) Fail(__LINE__, 45, std::to_string(index));
  checkParameter(index, Value, __LINE__);
  const auto found = valueMap.find(index);
  if (found == valueMap.end()) Fail(__LINE__, 46, std::to_string(index));
  return found->second;
}

Vector3d ExtendedGraspRestriction::getTargetVector(int index) const {
  if (vectorMap.empty()) Fail(__LINE__, 45, std::to_string(index));
  checkParameter(index, Direction, __LINE__);
  const auto found = vectorMap.find(index);
  if (found == vectorMap.end()) Fail(__LINE__, 46, std::to_string(index));
  return found->second;
}

std::string ExtendedGraspRestriction::getTargetGeometry(int index) const {
  if (geometryMap.empty()) Fail(__LINE__, 45, std::to_string(index));
  checkParameter(index, Geometry, __LINE__);
  const auto found = geometryMap.find(index);
  if (found == geometryMap.end()) Fail(__LINE__, 46, std::to_string(index));
  return found->second;
}

bool ExtendedGraspRestriction::allParametersSet() const {
  for (std::size_t i = 0; i < parameterTypes.size(); ++i) {
    const int index = static_cast<int>(i);
    switch (parameterTypes[i]) {
      case Value:
        if (!valueMap.count(index)) return false;
        break;
      case Direction:
        if (!vectorMap.count(index)) return false;
        break;
      case Geometry:
        if (!geometryMap.count(index)) return false;
        break;
      default:
        Fail(__LINE__, 2, std::to_string(index));
    }
  }
  return true;
}

// ------------------------------------------------------- sub-restrictions

void ExtendedGraspRestriction::createSubRestrictions() {
  try {
    clearSubRestrictions();
    ModelFile file(graspFileDirectory + graspTypeFile);
    const IModelNode top = file.getTopNode();
    const extended_info_ info = getExtendedInfo(top);
    double value = 0.0;
    if (info.shrink || info.graspTypes.size() > 1) {
      const auto found = valueMap.find(0);
      if (found == valueMap.end()) Fail(__LINE__, 26, graspType);
      value = found->second;
    }
    const bool leftHand = handType == 0;
    createRestrictionsFromFile(top, leftHand, value);
    fillSubRestrictions();
    shrinkValue = value;
    shrinkLeftHand = leftHand;
    shrinkPending = info.shrink;
  } catch (...) {
    // A half-built grasp must not take part in a prediction.
    setManConsistent(false);
    throw;
  }
  updateManRef(manikin);
}

void ExtendedGraspRestriction::fillSubRestrictions() {
  for (auto& [sub, ids_text] : subRestrictions) {
    if (ids_text.empty()) continue;
    auto* target = dynamic_cast<TargetRestriction*>(sub);
    auto* direction = dynamic_cast<DirectionRestriction*>(sub);
    if (!target && !direction) Fail(__LINE__, 38, sub->getClassNameForObject());
    const std::vector<int> ids = getParameterIDs(ids_text);
    if (ids.empty()) Fail(__LINE__, 27, ids_text);
    const ParameterType wanted = target ? Geometry : Direction;
    int chosen = -1;
    for (int id : ids) {
      // An id outside the list is the list's range error.
      if (id < 0 || id >= static_cast<int>(parameterTypes.size())) {
        Fail(__LINE__, 32, std::to_string(id));
      }
      if (parameterTypes[id] == wanted) {
        chosen = id;
        break;
      }
    }
    if (chosen < 0) Fail(__LINE__, 28, ids_text);
    if (target) {
      const auto found = geometryMap.find(chosen);
      if (found == geometryMap.end()) Fail(__LINE__, 30, std::to_string(chosen));
      target->setGeomObjName(found->second);
    } else {
      const auto found = vectorMap.find(chosen);
      if (found == vectorMap.end()) Fail(__LINE__, 30, std::to_string(chosen));
      direction->updateDirection(found->second);
    }
  }
}

void ExtendedGraspRestriction::takeStatusOf(const Restriction& sub) {
  switch (sub.getStatus(manikin)) {
    case 2:
      setManConsistent(false);
      break;
    case 3:
      setGeomConsistent(false);
      break;
    case 4:
      setManConsistent(false);
      setGeomConsistent(false);
      break;
    default:
      break;
  }
}

void ExtendedGraspRestriction::updateManRef(BasicManikin* m) {
  Restriction::updateManRef(m);
  manikin = m;
  setManConsistent(!subRestrictions.empty());
  for (auto& sub : subRestrictions) {
    sub.first->updateManRef(m);
    takeStatusOf(*sub.first);
  }
}

void ExtendedGraspRestriction::updateGeomRef() {
  setGeomConsistent(true);
  for (auto& sub : subRestrictions) {
    sub.first->updateGeomRef();
    takeStatusOf(*sub.first);
  }
}

int ExtendedGraspRestriction::getNumOfValues() const {
  int n = 0;
  for (const auto& sub : subRestrictions) n += sub.first->getNumOfValues();
  return n;
}

DOFSet ExtendedGraspRestriction::getInfluencingDOFs() const {
  DOFSet dofs;
  for (const auto& sub : subRestrictions) {
    const DOFSet own = sub.first->getInfluencingDOFs();
    dofs.insert(own.begin(), own.end());
  }
  return dofs;
}

DOFSet ExtendedGraspRestriction::getFixedDOFs() const {
  DOFSet dofs;
  for (const auto& sub : subRestrictions) {
    const DOFSet own = sub.first->getFixedDOFs();
    dofs.insert(own.begin(), own.end());
  }
  return dofs;
}

void ExtendedGraspRestriction::applyFixedDOFs() {
  for (auto& sub : subRestrictions) sub.first->applyFixedDOFs();
}

std::list<Restriction*> ExtendedGraspRestriction::getSubRestrictions() {
  std::list<Restriction*> list;
  for (auto& sub : subRestrictions) list.push_back(sub.first);
  return list;
}

bool ExtendedGraspRestriction::lessThan(const Restriction& other) const {
  const auto* o = dynamic_cast<const ExtendedGraspRestriction*>(&other);
  if (!o) return lessRestrOfDifferentTypes(other);
  if (handType != o->handType) return handType < o->handType;
  const int by_type = graspType.compare(o->graspType);
  if (by_type != 0) return by_type < 0;
  return lessBySerial(other);
}

bool ExtendedGraspRestriction::isFulfilled() const {
  if (shrinkPending) {
    shrinkHand(shrinkValue, shrinkGraspType, shrinkLeftHand);
    shrinkPending = false;
  }
  for (const auto& sub : subRestrictions) {
    if (!sub.first->isFulfilled()) return false;
  }
  return true;
}

bool ExtendedGraspRestriction::isRelevantForLowerHalf() const {
  for (const auto& sub : subRestrictions) {
    if (sub.first->isRelevantForLowerHalf()) return true;
  }
  return false;
}

// -------------------------------------------------------------- shrink

void ExtendedGraspRestriction::shrinkHand(double gripDistance, const std::string& handGraspMode,
                                          bool leftHand) const {
  if (!manikin) Fail(__LINE__, 1, graspType);
  HandPosture(leftHand ? 0 : 1, GraspRestriction::stringToGraspType(handGraspMode)).load(*manikin);

  ModelFile file(PathMap::getFile("SHRINK_INFO_PATH", kShrinkFile));
  const IModelNode top = file.getTopNode();
  const std::list<IModelNode> modes = top.getMemberNodes();
  const IModelNode* mode = nullptr;
  for (const IModelNode& candidate : modes) {
    if (candidate.getStringAttribute("GRASPTYPE") == handGraspMode) {
      mode = &candidate;
      break;
    }
  }
  if (!mode) Fail(__LINE__, 37, graspType);
  const std::list<IModelNode> entries =
      mode->getMemberNode(leftHand ? "LeftHandData" : "RightHandData").getMemberNodes();
  if (entries.empty() || entries.size() > 5) Fail(__LINE__, 36, graspType);
  for (const IModelNode& entry : entries) {
    const int n = entry.getIntAttribute("DOFCOUNT");
    std::vector<DegreeOfFreedom> dofs;
    for (int k = 1; k <= n; ++k) {
      const std::string name = entry.getStringAttribute("DOF" + std::to_string(k));
      DegreeOfFreedom* dof = nullptr;
      try {
        dof = manikin->find<DegreeOfFreedom>(name);
      } catch (const BasicManikinException&) {
        dof = nullptr;
      }
      if (!dof) Fail(__LINE__, 22, name);
      dofs.push_back(*dof);
    }
    std::vector<BodyPoint*> points;
    for (const char* key : {"SKINPOINT1", "SKINPOINT2"}) {
      const std::string name = entry.getStringAttribute(key);
      BodyPoint* point = nullptr;
      try {
        point = manikin->find<BodyPoint>(name);
      } catch (const BasicManikinException&) {
        point = nullptr;
      }
      if (!point) Fail(__LINE__, 23, name);
      points.push_back(point);
    }
    shrinkFinger(gripDistance, kShrinkTolerance, points, dofs);
  }
}

double ExtendedGraspRestriction::calcShrinkDistance(int index,
                                                    const std::vector<DegreeOfFreedom>& dofs,
                                                    const std::vector<BodyPoint*>& points,
                                                    const std::vector<double>& values) {
  if (index < 0) {
    for (std::size_t j = 0; j < dofs.size(); ++j) dofs[j].setCurrentValue(values[j]);
  } else {
    dofs[index].setCurrentValue(values[index]);
  }
  return dist(points[1]->getWorldCoordinates(), points[0]->getWorldCoordinates());
}

void ExtendedGraspRestriction::shrinkFinger(double gripDistance, double tolerance,
                                            const std::vector<BodyPoint*>& points,
                                            const std::vector<DegreeOfFreedom>& dofs) {
  const std::size_t n = dofs.size();
  std::vector<double> lo(n), hi(n), s(n), step(n);
  for (std::size_t j = 0; j < n; ++j) {
    dofs[j].getLimits(lo[j], hi[j]);
    s[j] = dofs[j].getCurrentValue();
  }
  const auto clamp = [&](std::vector<double>& x) {
    for (std::size_t j = 0; j < n; ++j) {
      if (x[j] < lo[j] + kLimitMargin) x[j] = lo[j];
      if (x[j] > hi[j] - kLimitMargin) x[j] = hi[j];
    }
  };
  const auto close = [&](double d) { return std::fabs(d - gripDistance) < tolerance; };

  // Probe each degree of freedom for the sense in which it moves the points.
  std::vector<double> trial = s;
  for (std::size_t j = 0; j < n; ++j) {
    const int index = static_cast<int>(j);
    trial[j] = s[j];
    const double a = calcShrinkDistance(index, dofs, points, trial);
    if (close(a)) return;
    double t = s[j] + (hi[j] - lo[j]) * kProbeFraction;
    if (t < lo[j] + kLimitMargin) t = lo[j];
    if (t > hi[j] - kLimitMargin) t = hi[j];
    trial[j] = t;
    const double b = calcShrinkDistance(index, dofs, points, trial);
    if (close(b)) return;
    const double sigma = b > a ? -1.0 : 1.0;
    const double k = (sigma > 0 ? hi[j] - s[j] : s[j] - lo[j]) * kStepFraction;
    if (std::fabs(k) < kMinFirstStep) Fail(__LINE__, 39, dofs[j].getName());
    step[j] = gripDistance < a ? sigma * k : -sigma * k;
    // The degree of freedom stays at its probe value for the next probes.
  }

  double best = calcShrinkDistance(-1, dofs, points, s);
  if (close(best)) return;
  std::vector<double> x(n);
  for (std::size_t j = 0; j < n; ++j) x[j] = s[j] + step[j];
  int reductions = 0;
  for (;;) {
    clamp(x);
    const double d = calcShrinkDistance(-1, dofs, points, x);
    if (close(d)) return;
    const bool between = (best < d && d < gripDistance) || (gripDistance < d && d < best);
    if (between) {
      s = x;
      best = d;
    } else {
      if (reductions == kMaxReductions) return;
      ++reductions;
      for (double& v : step) v *= kReduction;
    }
    for (std::size_t j = 0; j < n; ++j) x[j] = s[j] + step[j];
  }
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
