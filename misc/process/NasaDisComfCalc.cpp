/*
 * Calculates one posture or load value per joint of a manikin, for the body regions and the
 * analysis type in the parameters. calcResult turns regions into element chains and these into
 * start joints, then picks the formula. Load formulas collect the elements resting on a joint and
 * weigh them with support factors and external loads; posture formulas compare angles with limits
 * or a neutral posture. Intermediate values sit in a cache per calculation, held in a static
 * registry, while file tables are shared by the process. Nothing here locks that shared state, so
 * callers have to use it from one thread at a time.
 */
#include "misc/process/NasaDisComfCalc.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "misc/autonom/proc_base.h"
#include "misc/man_name.h"
#include "misc/process/NasaDisComfCalcCache.h"
#include "misc/process/errors.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"

namespace {

const char kModule[] = "NasaDisComfCalc";
constexpr double kGravity = 9.81;          // kilograms to newtons
constexpr double kAngleEpsilon = 0.05;     // degrees
constexpr double kMaxChainCoGLen = 280.0;  // mm, reference lever arm
// Small but not zero: a supported part of 40 N still counts as 0.4 N, so a fully supported chain
// keeps a weight and a centre.
constexpr double kSupportedFactor = 0.01;

// Fail reports kernel and file failures, Invalid reports values or list sizes that do not fit.
// Both are marked as not returning, so functions with a result may end in them.
[[noreturn]] void Fail(tNasaError code, int line) { throw NasaError(code, kModule, line); }
[[noreturn]] void Invalid(int line) { throw ProcessError(PROCERR_INVALID_VALUE, kModule, line); }

// Counts the mass and centre-of-gravity calls that the cache could not answer, summed over the
// calculations of the process.
long& KernelMassCalls() {
  static long calls = 0;
  return calls;
}

// The process's tables: discomfort factors, posture weights, and the
// neutral posture of men and women by generic joint name.
struct Tables {
  // An empty table means "not loaded yet": the getters test for it and read the file on first use.
  NasaDisComfCalc::NameTable discomfort;
  NasaDisComfCalc::NameTable posture;
  std::map<std::string, std::array<double, 3>> men;
  std::map<std::string, std::array<double, 3>> women;
};
Tables& ProcessTables() {
  static Tables tables;
  return tables;
}

// The registry of caches by calculation address, and the last lookup.
struct Registry {
  std::map<const NasaDisComfCalc*, std::unique_ptr<NasaDisComfCalcCache>> caches;
  // These two pointers own nothing. They must be cleared before the cache they point to is
  // destroyed, which deinit does.
  const NasaDisComfCalc* memoCalc = nullptr;
  NasaDisComfCalcCache* memoCache = nullptr;
};
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The state saved while a neutral posture is loaded.
struct SavedState {
  tDataRecord record{};
  bool saved = false;
};
SavedState& TheSavedState() {
  static SavedState state;
  return state;
}

// Called from a destructor, where an escaping exception would end the program; hence noexcept and
// the catch-all. Without a log instance, or with the level switched off, the text is dropped.
void LogError(const std::string& text) noexcept {
  try {
    if (NSModelFoundation::Log* log = NSModelFoundation::Log::tryInstance()) {
      if (log->isEnabled(log->getLogLevelId("Errors"))) log->getStream() << text << std::endl;
    }
  } catch (...) {
    // A failing report must not turn into a second failure.
  }
}

// Releases a kernel name list on every exit.
struct NameListGuard {
  // Starts zeroed because the destructor also runs when the kernel call failed and Fail throws.
  tListObject list{};
  ~NameListGuard() { DestroyListObjectCont(&list, LT_NAMES); }
};

t3DVector Zero() { return t3DVector{0.0, 0.0, 0.0}; }
double Length(const t3DVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

// ------------------------------------------------------------------ frame

NasaDisComfCalc::NasaDisComfCalc(long manId, const NasaDisComfParam& param)
    : manId_(manId), param_(param) {
  init();
}

NasaDisComfCalc::~NasaDisComfCalc() { deinit(); }

// Registers a fresh cache under the address of the calculation. The destructor has to remove it
// again, or a later object at the same address would meet values of another manikin.
void NasaDisComfCalc::init() {
  Registry& registry = TheRegistry();
  registry.caches[this] = std::make_unique<NasaDisComfCalcCache>(manId_);
}

void NasaDisComfCalc::deinit() {
  Registry& registry = TheRegistry();
  const auto it = registry.caches.find(this);
  if (it == registry.caches.end()) return;
  // The remembered pointer goes before the cache does. Otherwise cache() would hand out freed
  // memory as soon as a new calculation is placed at this address.
  if (registry.memoCache == it->second.get()) {
    registry.memoCalc = nullptr;
    registry.memoCache = nullptr;
  }
  registry.caches.erase(it);
}

// The last lookup is remembered because nearly each step of a calculation comes through here,
// mostly for the same object. A calculation without an entry is an error and gets no cache on the
// quiet.
NasaDisComfCalcCache& NasaDisComfCalc::cache() const {
  Registry& registry = TheRegistry();
  if (registry.memoCalc == this && registry.memoCache != nullptr) return *registry.memoCache;
  const auto it = registry.caches.find(this);
  if (it == registry.caches.end()) Invalid(__LINE__);
  registry.memoCalc = this;
  registry.memoCache = it->second.get();
  return *registry.memoCache;
}

// The flags are bits: 1 clears the manikin part, 2 the posture part, 3 both and 0 nothing.
void NasaDisComfCalc::clearCache(int flags) const {
  if (flags & 1) cache().clearManikin();
  if (flags & 2) cache().clearPosture();
}

long NasaDisComfCalc::getKernelMassCalls() { return KernelMassCalls(); }

NasaDisComfResult NasaDisComfCalc::calcResult() const {
  NasaDisComfResult result(manId_);
  // Posture values of an earlier call must not be used again, as the manikin may have moved since.
  // The manikin part stays until clearCache is called with bit 1.
  cache().clearPosture();
  // A joint that belongs to two chosen regions, such as the spine and the whole body, is
  // calculated and added once for each of them.
  for (tNasaDiscomfBodyRegion region : param_.getBodyRegions()) {
    const std::vector<long> joints = getAnalysisJoints(region);
    for (long joint : joints) {
      double value = 0.0;
      switch (param_.getAnalysisType()) {
        case NDA_DISCOMFORT:
          value = calcDiscomfortValue(joint);
          break;
        case NDA_POSTURE:
          value = calcPostureValue(joint);
          break;
        case NDA_RESISTANCE:
          value = calcResistanceValue(joint);
          break;
        case NDA_NASA:
          value = calcNasaValue(joint);
          break;
        case NDA_TORQUE:
          value = Length(calcTorqueValue(joint));
          break;
        case NDA_NORMAL_FORCE_X:
          value = calcNormalForceValue(joint).x;
          break;
        case NDA_NORMAL_FORCE_Y:
          value = calcNormalForceValue(joint).y;
          break;
        case NDA_NORMAL_FORCE_Z:
          value = calcNormalForceValue(joint).z;
          break;
        case NDA_NORMAL_FORCE:
          value = Length(calcNormalForceValue(joint));
          break;
        default:
          Invalid(__LINE__);
      }
      result.addAnalysisValue(NasaDisComfResultValue(joint, value));
    }
  }
  return result;
}

// Gives the reference value that belongs to an analysis type: 1.0 for the ratio types, a weight in
// newtons for the forces, and a weight times a lever for the torque. A mass of 70 kg with 5 kg of
// added loads gives 75 * 9.81 = 735.75; with a first lead measure of 1750 the torque reference is
// 735.75 * 0.00014 * 1750, about 180.3.
double NasaDisComfCalc::calcMaxValue() const {
  const tNasaDiscomfAnalysis type = param_.getAnalysisType();
  // Both tests lean on the order of the enumerators: the ratio types have to lie between
  // NDA_DISCOMFORT and NDA_NASA, and the rest must end with NDA_NORMAL_FORCE. A new type has to be
  // placed accordingly.
  if (type >= NDA_DISCOMFORT && type <= NDA_NASA) return 1.0;
  if (type < NDA_DISCOMFORT || type > NDA_NORMAL_FORCE) Invalid(__LINE__);
  double mass = 0.0;
  if (KVS_CalcBodyMass(manId_, &mass) != KVSERR_OK) Fail(NASAERR_BODY_MASS, __LINE__);
  const double weight = (mass + param_.getSumAddLoads()) * kGravity;
  if (type != NDA_TORQUE) return weight;
  tManState state{};
  state.gender = GENDER_UNKNOWN;
  const long result = KVS_GetManState(manId_, &state);
  // Freed before the result is checked, so that the throw below does not leak the string.
  kvsFreeString(&state.shoeModel);
  if (result != KVSERR_OK) Fail(NASAERR_MANIKIN_STATE, __LINE__);
  return weight * 0.00014 * state.leadMeasures[0];
}

// Keeps four decimals: 0.123456 becomes 1234.56, then 1235.06 with the half added, is cut to 1235
// and returned as 0.1235.
double NasaDisComfCalc::roundPercentValue(double x) { return roundValue(x, 10000.0); }
double NasaDisComfCalc::roundValue(double x, double f) {
  // The negated comparison that follows is also true for NaN, which is then returned unchanged.
  // Casting NaN or a number beyond the integer range would be undefined behaviour.
  const double scaled = x * f + 0.5;
  // Only numbers that an integer holds are rounded; others stay as they are.
  if (!(std::fabs(scaled) < 9.0e18)) return x;
  return static_cast<double>(static_cast<long long>(scaled)) / f;
}

// ------------------------------------------------------ elements and joints

bool NasaDisComfCalc::isSpecialElem(const std::string& element) const {
  // Elements in this set are filtered out of the chains by getChainElems, so they contribute
  // neither joints nor weight. The set is built on the first call and kept.
  static const std::set<std::string> special = {ManName::getThoraxElementname(),
                                                ManName::getLineOfVisionElementname(),
                                                ManName::getStartElementName()};
  return special.count(element) != 0;
}

// Keeps the kernel's order and drops null names and special elements. The order matters to the
// calcOutsideElems functions, which take a position in the list as a position along the leg.
NasaDisComfCalc::ElemList NasaDisComfCalc::getChainElems(const tNameList& names) const {
  ElemList list;
  for (int i = 0; i < names.count; ++i) {
    if (names.names[i] != nullptr && !isSpecialElem(names.names[i])) list.push_back(names.names[i]);
  }
  return list;
}

NasaDisComfCalc::ElemList NasaDisComfCalc::getChainElems(const std::string& from,
                                                         const std::string& to) const {
  NameListGuard guard;
  if (KVS_CalcChainElements(manId_, ECT_2_ELEM_CHAIN, from.c_str(), to.c_str(),
                            &guard.list.names) != KVSERR_OK) {
    Fail(NASAERR_ELEMENTS, __LINE__);
  }
  return getChainElems(guard.list.names);
}

// With keep set to false the starting element itself is removed. The hand regions use that to
// analyse what is linked to the hand without the joint of the hand itself.
NasaDisComfCalc::ElemList NasaDisComfCalc::getChainElems(const std::string& element,
                                                         bool keep) const {
  NameListGuard guard;
  if (KVS_CalcChainElements(manId_, ECT_LINKCHAIN, element.c_str(), nullptr, &guard.list.names) !=
      KVSERR_OK) {
    Fail(NASAERR_ELEMENTS, __LINE__);
  }
  ElemList list = getChainElems(guard.list.names);
  if (!keep) {
    const auto it = std::find(list.begin(), list.end(), element);
    if (it != list.end()) list.erase(it);
  }
  return list;
}

NasaDisComfCalc::ElemList NasaDisComfCalc::getAllElems() const {
  NameListGuard guard;
  if (KVS_GetElementNames(manId_, &guard.list.names) != KVSERR_OK) Fail(NASAERR_ELEMENTS, __LINE__);
  return getChainElems(guard.list.names);
}

namespace {
void Append(std::vector<std::string>& list, const std::vector<std::string>& more) {
  list.insert(list.end(), more.begin(), more.end());
}
}  // namespace

// The chain begins at the lower lumbar spine, so callers that need the pelvis add it separately
// with addPelvis.
void NasaDisComfCalc::addUpperBody(ElemList& list) const {
  Append(list, getChainElems(ManName::getLowerLumbarSpineElementName(), true));
}
void NasaDisComfCalc::addLeftLeg(ElemList& list) const {
  Append(list, getChainElems(ManName::getLeftThightElementName(), true));
}
void NasaDisComfCalc::addRightLeg(ElemList& list) const {
  Append(list, getChainElems(ManName::getRightThightElementName(), true));
}
void NasaDisComfCalc::addPelvis(ElemList& list) const {
  list.push_back(ManName::getPelvisElementName());
}

long NasaDisComfCalc::getStartJoint(const std::string& element) const {
  long joint = -1;
  if (KVS_GetStartJoint(manId_, element.c_str(), &joint) != KVSERR_OK)
    Fail(NASAERR_JOINT, __LINE__);
  return joint;
}

// Entry i of the result is the start joint of element i. The searches in the calcOutsideElems
// functions find a joint here and use its index in the element list, so no element may be skipped.
std::vector<long> NasaDisComfCalc::getAnalysisJoints(const ElemList& elements) const {
  std::vector<long> joints;
  for (const std::string& element : elements) joints.push_back(getStartJoint(element));
  return joints;
}
std::vector<long> NasaDisComfCalc::getAnalysisJoints(const std::string& from,
                                                     const std::string& to) const {
  return getAnalysisJoints(getChainElems(from, to));
}
std::vector<long> NasaDisComfCalc::getAnalysisJoints(const std::string& element, bool keep) const {
  return getAnalysisJoints(getChainElems(element, keep));
}
std::vector<long> NasaDisComfCalc::getAllJoints() const { return getAnalysisJoints(getAllElems()); }

// Translates a region into joints. The arms and legs list the right side first and then the left;
// a value outside the enumeration leaves the switch and ends in an error.
std::vector<long> NasaDisComfCalc::getAnalysisJoints(tNasaDiscomfBodyRegion region) const {
  std::vector<long> joints;
  switch (region) {
    case NDB_SPINE:
      return getAnalysisJoints(ManName::getPelvisElementName(), ManName::getHeadElementName());
    case NDB_ARMS: {
      joints = getAnalysisJoints(ManName::getRightClavicleElementName(),
                                 ManName::getRightHandElementName());
      const std::vector<long> left = getAnalysisJoints(ManName::getLeftClavicleElementName(),
                                                       ManName::getLeftHandElementName());
      joints.insert(joints.end(), left.begin(), left.end());
      return joints;
    }
    case NDB_LEGS: {
      joints = getAnalysisJoints(ManName::getRightThightElementName(), true);
      const std::vector<long> left = getAnalysisJoints(ManName::getLeftThightElementName(), true);
      joints.insert(joints.end(), left.begin(), left.end());
      return joints;
    }
    case NDB_LEFT_HAND:
      return getAnalysisJoints(ManName::getLeftHandElementName(), false);
    case NDB_RIGHT_HAND:
      return getAnalysisJoints(ManName::getRightHandElementName(), false);
    case NDB_WHOLE_BODY:
      return getAllJoints();
  }
  Invalid(__LINE__);
}

// ------------------------------------------------------ supports and loads

bool NasaDisComfCalc::isSupported(long joint) const {
  NasaDisComfCalcCache& c = cache();
  auto fill = [&](const std::vector<long>& joints, void (NasaDisComfCalcCache::*add)(long)) {
    for (long j : joints) (c.*add)(j);
  };
  if (param_.getSuppPartFlag(NDS_UPPER_BODY)) {
    if (c.isSuppUpperBodyEmpty()) {
      fill(getAnalysisJoints(ManName::getPelvisElementName(), ManName::getHeadElementName()),
           &NasaDisComfCalcCache::addSuppUpperBody);
    }
    if (c.isSuppUpperBody(joint)) return true;
  }
  if (param_.getSuppPartFlag(NDS_LEFT_ARM)) {
    if (c.isSuppLeftArmEmpty()) {
      fill(getAnalysisJoints(ManName::getLeftClavicleElementName(), true),
           &NasaDisComfCalcCache::addSuppLeftArm);
    }
    if (c.isSuppLeftArm(joint)) return true;
  }
  if (param_.getSuppPartFlag(NDS_RIGHT_ARM)) {
    if (c.isSuppRightArmEmpty()) {
      fill(getAnalysisJoints(ManName::getRightClavicleElementName(), true),
           &NasaDisComfCalcCache::addSuppRightArm);
    }
    if (c.isSuppRightArm(joint)) return true;
  }
  // A supported leg has this effect only together with a supported pelvis. Without the pelvis the
  // leg flags mean standing on that leg, and calcOutsideElems handles them by choosing other
  // elements.
  if (!param_.getSuppPartFlag(NDS_PELVIS)) return false;
  if (param_.getSuppPartFlag(NDS_LEFT_LEG)) {
    if (c.isSuppLeftLegEmpty()) {
      fill(getAnalysisJoints(ManName::getLeftThightElementName(), true),
           &NasaDisComfCalcCache::addSuppLeftLeg);
    }
    if (c.isSuppLeftLeg(joint)) return true;
  }
  if (param_.getSuppPartFlag(NDS_RIGHT_LEG)) {
    if (c.isSuppRightLegEmpty()) {
      fill(getAnalysisJoints(ManName::getRightThightElementName(), true),
           &NasaDisComfCalcCache::addSuppRightLeg);
    }
    if (c.isSuppRightLeg(joint)) return true;
  }
  return false;
}

// An element counts as supported when its start joint does. The factor is 0.01 or 1.0 and is
// cached by element name.
double NasaDisComfCalc::getSuppFactor(const std::string& element) const {
  double factor = 1.0;
  if (cache().getSuppFactor(element, factor)) return factor;
  factor = isSupported(getStartJoint(element)) ? kSupportedFactor : 1.0;
  cache().setSuppFactor(element, factor);
  return factor;
}

NasaDisComfCalc::FactorList NasaDisComfCalc::getSuppFactors(const ElemList& elements) const {
  FactorList factors;
  for (const std::string& element : elements) factors.push_back(getSuppFactor(element));
  return factors;
}

double NasaDisComfCalc::getBodyPartWeight(const std::string& element) const {
  double weight = 0.0;
  if (cache().getWeight(element, weight)) return weight;
  long found = 0;
  double mass = 0.0;
  ++KernelMassCalls();
  if (KVS_CalcMassAndCOG(manId_, KVS_MASS_ONLY, element.c_str(), &found, &mass, nullptr) !=
      KVSERR_OK) {
    Fail(NASAERR_MASS, __LINE__);
  }
  // Kilograms become newtons here. An element the kernel does not find weighs 0, and that answer
  // is cached too, so the kernel is not asked again.
  weight = found ? mass * kGravity : 0.0;
  cache().setWeight(element, weight);
  return weight;
}

NasaDisComfCalc::FactorList NasaDisComfCalc::getBodyPartWeights(const ElemList& elements) const {
  FactorList weights;
  for (const std::string& element : elements) weights.push_back(getBodyPartWeight(element));
  return weights;
}

t3DVector NasaDisComfCalc::getBodyPartCoG(const std::string& element) const {
  t3DVector cog = Zero();
  if (cache().getCoG(element, cog)) return cog;
  long found = 0;
  t3DPoint point{0.0, 0.0, 0.0};
  ++KernelMassCalls();
  if (KVS_CalcMassAndCOG(manId_, KVS_COG_ONLY, element.c_str(), &found, nullptr, &point) !=
      KVSERR_OK) {
    Fail(NASAERR_COG, __LINE__);
  }
  // An element the kernel does not find gets the origin as its centre, which is cached like a real
  // one.
  cog = found ? point : Zero();
  cache().setCoG(element, cog);
  return cog;
}

std::vector<t3DVector> NasaDisComfCalc::getBodyPartCoG(const ElemList& elements) const {
  std::vector<t3DVector> cogs;
  for (const std::string& element : elements) cogs.push_back(getBodyPartCoG(element));
  return cogs;
}

// Names the body point where an external load acts on an element. Hands and feet have one; for
// other elements, such as the head, the result is empty and calcRelativeChainCoG uses the centre
// of the element instead.
std::string NasaDisComfCalc::getForcePoint(const std::string& element) const {
  NasaDisComfCalcCache& c = cache();
  if (c.isForcePointsEmpty()) {
    c.setForcePoint(ManName::getLeftHandElementName(),
                    ManName::getLeftFirstMiddleFingerJointName());
    c.setForcePoint(ManName::getRightHandElementName(),
                    ManName::getRightFirstMiddleFingerJointName());
    c.setForcePoint(ManName::getLeftFootElementName(), ManName::getLeftBallJointName());
    c.setForcePoint(ManName::getRightFootElementName(), ManName::getRightBallJointName());
  }
  std::string point;
  return c.getForcePoint(element, point) ? point : std::string();
}

NasaDisComfCalc::ExtLoad NasaDisComfCalc::getExternalWeight(const std::string& element) const {
  const std::vector<tNasaDiscomfAddLoad>& loads = param_.getAddLoads();
  if (loads.empty()) return {0.0, std::string()};
  NasaDisComfCalcCache& c = cache();
  if (c.isExtLoadsEmpty()) {
    for (const tNasaDiscomfAddLoad& load : loads) {
      std::string carrier;
      switch (load.part) {
        case NDL_HEAD:
          carrier = ManName::getHeadElementName();
          break;
        case NDL_LEFT_HAND:
          carrier = ManName::getLeftHandElementName();
          break;
        case NDL_RIGHT_HAND:
          carrier = ManName::getRightHandElementName();
          break;
        case NDL_LEFT_FOOT:
          carrier = ManName::getLeftFootElementName();
          break;
        case NDL_RIGHT_FOOT:
          carrier = ManName::getRightFootElementName();
          break;
        default:
          Invalid(__LINE__);
      }
      c.setExtLoad(carrier, {load.load * kGravity, getForcePoint(carrier)});
    }
  }
  ExtLoad load{0.0, std::string()};
  c.getExtLoad(element, load);
  return load;
}

std::vector<NasaDisComfCalc::ExtLoad> NasaDisComfCalc::getExternalWeights(
    const ElemList& elements) const {
  std::vector<ExtLoad> loads;
  for (const std::string& element : elements) loads.push_back(getExternalWeight(element));
  return loads;
}

t3DVector NasaDisComfCalc::getCoords(long joint) const {
  t3DPoint point{0.0, 0.0, 0.0};
  if (KVS_GetBodyPointCoords(manId_, joint, &point) != KVSERR_OK) {
    Fail(NASAERR_BODY_POINT, __LINE__);
  }
  return point;
}

t3DVector NasaDisComfCalc::getCoords(const std::string& bodyPoint) const {
  long id = 0;
  if (KVS_MapName2Id(manId_, MPM_BODYPOINT, bodyPoint.c_str(), &id) != KVSERR_OK) {
    Fail(NASAERR_BODY_POINT, __LINE__);
  }
  return getCoords(id);
}

// ------------------------------------------------------- outside elements

void NasaDisComfCalc::setElemFactors(const ElemList& elements, FactorList& factors, double value) {
  while (factors.size() < elements.size()) factors.push_back(value);
}

// Chooses which elements press on a joint. Standing on one or both legs means that the leg flags
// are set while the pelvis is not supported; a leg joint then carries the body above it. In the
// remaining cases, a supported pelvis or no leg flag, a joint carries what hangs outward from it.
void NasaDisComfCalc::calcOutsideElems(long joint, ElemList& elements, FactorList& factors) const {
  const bool pelvis = param_.getSuppPartFlag(NDS_PELVIS);
  const bool left = param_.getSuppPartFlag(NDS_LEFT_LEG);
  const bool right = param_.getSuppPartFlag(NDS_RIGHT_LEG);
  if (!pelvis && left && right) {
    calcOutsideElemsBoth(joint, elements, factors);
  } else if (!pelvis && left) {
    calcOutsideElemsLeft(joint, elements, factors);
  } else if (!pelvis && right) {
    calcOutsideElemsRight(joint, elements, factors);
  } else {
    calcOutsideElemsStd(joint, elements, factors);
  }
}

void NasaDisComfCalc::calcOutsideElemsStd(long joint, ElemList& elements,
                                          FactorList& factors) const {
  // The hip centre has no single outgoing chain, so the body is put together from its four parts.
  if (isHipCenter(joint)) {
    addPelvis(elements);
    addLeftLeg(elements);
    addRightLeg(elements);
    addUpperBody(elements);
  } else {
    char* outgoing = nullptr;
    const long result = KVS_GetOutgoingElement(manId_, joint, &outgoing);
    // Copied into a string first, so the kernel's text can be freed before a failure is thrown.
    const std::string element = outgoing != nullptr ? outgoing : "";
    kvsFreeString(&outgoing);
    if (result != KVSERR_OK) Fail(NASAERR_ELEMENTS, __LINE__);
    Append(elements, getChainElems(element, true));
  }
  setElemFactors(elements, factors, 1.0);
}

// Collects the elements for standing on one foot. A joint on the chain from the pelvis to that
// foot is loaded from the pelvis side, by the free leg and the upper body as well. A joint
// elsewhere, for instance in an arm, keeps its outward chain. The elements count in full, since
// one leg bears them.
void NasaDisComfCalc::calcOutsideElemsStanding(long joint, const std::string& foot,
                                               const std::string& freeLeg, ElemList& elements,
                                               FactorList& factors) const {
  const ElemList chain = getChainElems(ManName::getPelvisElementName(), foot);
  const std::vector<long> joints = getAnalysisJoints(chain);
  const auto it = std::find(joints.begin(), joints.end(), joint);
  if (it == joints.end()) {
    calcOutsideElemsStd(joint, elements, factors);
    return;
  }
  long i = it - joints.begin();
  if (i == static_cast<long>(joints.size()) - 1) {
    calcOutsideElemsStd(joint, elements, factors);
    --i;
  }
  for (long k = i; k >= 0; --k) elements.push_back(chain[k]);
  Append(elements, getChainElems(freeLeg, true));
  addUpperBody(elements);
  setElemFactors(elements, factors, 1.0);
}

void NasaDisComfCalc::calcOutsideElemsLeft(long joint, ElemList& elements,
                                           FactorList& factors) const {
  calcOutsideElemsStanding(joint, ManName::getLeftFootElementName(),
                           ManName::getRightThightElementName(), elements, factors);
}

void NasaDisComfCalc::calcOutsideElemsRight(long joint, ElemList& elements,
                                            FactorList& factors) const {
  calcOutsideElemsStanding(joint, ManName::getRightFootElementName(),
                           ManName::getLeftThightElementName(), elements, factors);
}

// Standing on both feet, the legs share the body: the leg elements above the joint count in full,
// the pelvis and the upper body by half. For a right leg chain of pelvis, A, B, foot and the start
// joint of B (i = 2), the result is A with 1.0, then the pelvis and the upper body with 0.5.
// Joints outside the legs fall back to the outward chain.
void NasaDisComfCalc::calcOutsideElemsBoth(long joint, ElemList& elements,
                                           FactorList& factors) const {
  const ElemList right =
      getChainElems(ManName::getPelvisElementName(), ManName::getRightFootElementName());
  const std::vector<long> rightJoints = getAnalysisJoints(right);
  auto it = std::find(rightJoints.begin(), rightJoints.end(), joint);
  if (it != rightJoints.end()) {
    const long i = it - rightJoints.begin();
    // At the start joint of the pelvis nothing is shared yet, so the pelvis and the upper body
    // count in full and the legs are left out.
    if (i == 0) {
      addPelvis(elements);
      addUpperBody(elements);
      setElemFactors(elements, factors, 1.0);
      return;
    }
    if (i == static_cast<long>(rightJoints.size()) - 1)
      calcOutsideElemsStd(joint, elements, factors);
    // Stops at 1 because position 0 is the pelvis, which follows below with half its weight.
    for (long k = i - 1; k >= 1; --k) elements.push_back(right[k]);
    // setElemFactors fills up missing factors and leaves existing ones alone. It therefore has to
    // run before the pelvis is appended: the leg elements get 1.0 here, and the later call gives
    // 0.5 to the rest.
    setElemFactors(elements, factors, 1.0);
    addPelvis(elements);
    addUpperBody(elements);
    setElemFactors(elements, factors, 0.5);
    return;
  }
  // Starts at the thigh and not at the pelvis, whose joint the right chain has already dealt with.
  // Position 0 is thus a leg element, and the loop below runs down to 0.
  const ElemList left =
      getChainElems(ManName::getLeftThightElementName(), ManName::getLeftFootElementName());
  const std::vector<long> leftJoints = getAnalysisJoints(left);
  it = std::find(leftJoints.begin(), leftJoints.end(), joint);
  if (it != leftJoints.end()) {
    const long i = it - leftJoints.begin();
    if (i == static_cast<long>(leftJoints.size()) - 1)
      calcOutsideElemsStd(joint, elements, factors);
    for (long k = i - 1; k >= 0; --k) elements.push_back(left[k]);
    setElemFactors(elements, factors, 1.0);
    addPelvis(elements);
    addUpperBody(elements);
    setElemFactors(elements, factors, 0.5);
    return;
  }
  calcOutsideElemsStd(joint, elements, factors);
}

// ------------------------------------------------------------ chains

double NasaDisComfCalc::calcChainWeight(const ElemList& elements, const FactorList& factors) const {
  // Elements and factors are parallel lists; a mismatch in length would pair a factor with the
  // wrong element.
  if (elements.size() != factors.size()) Invalid(__LINE__);
  if (elements.empty()) return 0.0;
  return calcChainWeight(factors, getSuppFactors(elements), getBodyPartWeights(elements),
                         getExternalWeights(elements));
}

// Sums element factor * support factor * (own weight + external load). Factors 1 and 0.5, supports
// 1 and 0.01, weights 40 and 60 and a load of 10 on the second give 40 + 0.5 * 0.01 * 70 = 40.35.
// An empty support list means that supports are ignored, which calcDiscomfortValue uses for its
// reference weight.
double NasaDisComfCalc::calcChainWeight(const FactorList& elemFactors,
                                        const FactorList& suppFactors, const FactorList& weights,
                                        const std::vector<ExtLoad>& loads) {
  if (weights.size() != elemFactors.size() || loads.size() != elemFactors.size() ||
      (!suppFactors.empty() && suppFactors.size() != elemFactors.size())) {
    Invalid(__LINE__);
  }
  double sum = 0.0;
  for (std::size_t i = 0; i < elemFactors.size(); ++i) {
    const double s = suppFactors.empty() ? 1.0 : suppFactors[i];
    sum += elemFactors[i] * s * (weights[i] + loads[i].first);
  }
  return sum;
}

// Gives the vector from the joint to the weighted centre of the chain, the lever for torque and
// normal force. On one axis, 30 N at 100 and 10 N at 300 have their centre at 6000 / 40 = 150;
// with the joint at 50 the lever is 100. Numerator and total must use the same factors, or the
// centre drifts towards the origin.
t3DVector NasaDisComfCalc::calcRelativeChainCoG(long joint, const ElemList& elements,
                                                const FactorList& factors) const {
  if (elements.size() != factors.size()) Invalid(__LINE__);
  if (elements.empty()) return Zero();
  const FactorList supp = getSuppFactors(elements);
  const FactorList weights = getBodyPartWeights(elements);
  const std::vector<ExtLoad> loads = getExternalWeights(elements);
  const std::vector<t3DVector> cogs = getBodyPartCoG(elements);
  const double total = calcChainWeight(factors, supp, weights, loads);
  // A chain without weight has no centre: it loads nothing.
  if (total == 0.0) return Zero();
  t3DVector sum = Zero();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const double w = factors[i] * supp[i] * weights[i];
    sum.x += w * cogs[i].x;
    sum.y += w * cogs[i].y;
    sum.z += w * cogs[i].z;
    // The load is added apart from the element's own weight because it may act at another point,
    // such as a finger joint instead of the centre of the hand.
    if (loads[i].first != 0.0) {
      const t3DVector p = loads[i].second.empty() ? cogs[i] : getCoords(loads[i].second);
      const double x = factors[i] * supp[i] * loads[i].first;
      sum.x += x * p.x;
      sum.y += x * p.y;
      sum.z += x * p.z;
    }
  }
  const t3DVector j = getStartCoords(joint);
  return t3DVector{sum.x / total - j.x, sum.y / total - j.y, sum.z / total - j.z};
}

t3DVector NasaDisComfCalc::calcRelativeChainCoG1Elem(long joint, const std::string& element) const {
  const t3DVector c = getBodyPartCoG(element);
  const t3DVector j = getStartCoords(joint);
  const double s = getSuppFactor(element);
  const double w = getBodyPartWeight(element);
  const double x = getExternalWeight(element).first;
  const double total = x * s + w * s;
  if (total == 0.0) return Zero();
  // Places the external load at the joint mirrored through the element's centre, as if the centre
  // lay halfway along the element. With the joint at 0 and the centre at 90 the load acts at 180;
  // 12 N there and 4 N of own weight give a lever of (2160 + 360) / 16 = 157.5.
  const t3DVector f{2.0 * c.x - j.x, 2.0 * c.y - j.y, 2.0 * c.z - j.z};
  return t3DVector{(x * s * f.x + w * s * c.x) / total - j.x,
                   (x * s * f.y + w * s * c.y) / total - j.y,
                   (x * s * f.z + w * s * c.z) / total - j.z};
}

// ------------------------------------------------------------ joint values

NasaDisComfCalc::Shoulder NasaDisComfCalc::isShoulderJoint(long joint) const {
  if (joint == cache().rightShoulder()) return RIGHT_SHOULDER;
  if (joint == cache().leftShoulder()) return LEFT_SHOULDER;
  return NO_SHOULDER;
}

bool NasaDisComfCalc::isHipCenter(long joint) const { return joint == cache().hipCenter(); }

// Finds the resting angle from which deviations are measured: 0 if the interval contains it,
// otherwise the limit nearest to 0. So [-30, 80] gives 0, [10, 90] gives 10 and [-90, -5] gives
// -5. For the first space angle of the shoulders it is a limit instead, the maximum on the right
// and the minimum on the left.
double NasaDisComfCalc::calcMiddleDoF(long joint, const double interval[2], DofIndex k) const {
  const double minimum = interval[0], maximum = interval[1];
  if (k == FIRST_SPACE_ANGLE) {
    const Shoulder shoulder = isShoulderJoint(joint);
    if (shoulder == RIGHT_SHOULDER) return maximum;
    if (shoulder == LEFT_SHOULDER) return minimum;
  }
  if (minimum <= 0.0 && 0.0 <= maximum) return 0.0;
  if (minimum > 0.0) return minimum;
  if (maximum < 0.0) return maximum;
  // Reached only when a limit is NaN, since ordinary numbers satisfy one of the tests above.
  Invalid(__LINE__);
}

// Returns the share of the range used between the resting angle and the limit on the side of the
// deviation. With limits of [-30, 80] both 40 and -15 give 0.5. An axis that is missing or locked
// gives 0, as does a deviation within kAngleEpsilon.
double NasaDisComfCalc::calcPostureValueDoF(long joint, const t3DAngle angles, const t3DDof& limits,
                                            DofIndex k) const {
  if (!limits.dofExists[k] || !limits.dofMovable[k]) return 0.0;
  const double c = calcMiddleDoF(joint, limits.dofLimits[k], k);
  const double d = angles[k] - c;
  if (std::fabs(d) > kAngleEpsilon) {
    const double range = d > 0.0 ? limits.dofLimits[k][1] - c : c - limits.dofLimits[k][0];
    // An angle past the limit that is its own middle (the shoulder rule)
    // has used the whole range: no division by zero.
    if (!(range > 0.0)) return 1.0;
    return std::fabs(d) / range;
  }
  return 0.0;
}

double NasaDisComfCalc::calcPostureValueTorsion(long joint, const t3DAngle angles,
                                                const t3DDof& limits) const {
  double t = 1.0, w1 = 1.0, w2 = 1.0;
  // Torsion uses the first of the three posture weights and calcPostureValueSpace the other two. A
  // weight of 0 switches torsion off before its angle is evaluated.
  getMaxPosture(joint, t, w1, w2);
  if (t == 0.0) return 0.0;
  const double q0 = calcPostureValueDoF(joint, angles, limits, TORSION_ANGLE);
  return q0 != 0.0 ? q0 * t : 0.0;
}

double NasaDisComfCalc::calcPostureValueSpace(long joint, const t3DAngle angles,
                                              const t3DDof& limits) const {
  double t = 1.0, w1 = 1.0, w2 = 1.0;
  getMaxPosture(joint, t, w1, w2);
  return calcPostureValueSpace(w1, w2,
                               calcPostureValueDoF(joint, angles, limits, FIRST_SPACE_ANGLE),
                               calcPostureValueDoF(joint, angles, limits, SECOND_SPACE_ANGLE));
}

// Joins two ratios so that two full deflections give 1 whatever the weights are. With w1 = 0.5, w2
// = 0.3, q1 = 0.4 and q2 = 0.5 the result is 0.04 + 0.2 + 0.15 = 0.39. With both weights at 1, the
// value for joints without an entry, it is q1 + q2 - q1 * q2 = 0.7.
double NasaDisComfCalc::calcPostureValueSpace(double w1, double w2, double q1, double q2) {
  return (1.0 - w1 - w2) * q1 * q2 + w1 * q1 + w2 * q2;
}

void NasaDisComfCalc::readAngles(long joint, t3DAngle angles, t3DDof& limits) const {
  // An array parameter arrives as a pointer to its first element; the cast restores the pointer to
  // the whole array that the kernel expects.
  if (KVS_GetJointAngles(manId_, joint, reinterpret_cast<t3DAngle*>(angles)) != KVSERR_OK ||
      KVS_GetJointAngleLimits(manId_, joint, &limits) != KVSERR_OK) {
    Fail(NASAERR_JOINT, __LINE__);
  }
}

double NasaDisComfCalc::calcPostureValue(long joint) const {
  if (isHipCenter(joint)) return 0.0;
  t3DAngle angles = {0.0, 0.0, 0.0};
  t3DDof limits{};
  readAngles(joint, angles, limits);
  const double torsion = calcPostureValueTorsion(joint, angles, limits);
  const double space = calcPostureValueSpace(joint, angles, limits);
  // The worse of torsion and spatial deflection counts, not their sum.
  return roundPercentValue(std::max(torsion, space));
}

double NasaDisComfCalc::calcResistanceValue(long joint) const {
  const double p = calcPostureValue(joint);
  // The fourth power keeps moderate postures low and lets the value climb near the limit: 0.5
  // gives 0.0625 and 0.9 gives 0.6561. The input has already been rounded by calcPostureValue.
  return roundPercentValue(p * p * p * p);
}

// Takes the largest deviation from the neutral posture over the movable axes, relative to the
// distance from the neutral angle to the limit on that side. Neutral 20, limit 80 and angle 50
// give 30 / 60 = 0.5. An angle past its limit gives more than 1, and the hip centre is not exempt
// as it is in calcPostureValue.
double NasaDisComfCalc::calcNasaValue(long joint) const {
  t3DAngle angles = {0.0, 0.0, 0.0};
  t3DDof limits{};
  readAngles(joint, angles, limits);
  t3DAngle neutral = {0.0, 0.0, 0.0};
  getNasaJointAngle(joint, neutral);
  double largest = 0.0;
  for (int k = 0; k < 3; ++k) {
    if (!limits.dofExists[k] || !limits.dofMovable[k]) continue;
    const double d = angles[k] - neutral[k];
    if (std::fabs(d) < kAngleEpsilon) continue;
    const double g = d > 0.0 ? limits.dofLimits[k][1] : limits.dofLimits[k][0];
    const double ratio = std::fabs(d / (g - neutral[k]));
    // A limit at the neutral angle gives no finite ratio: it does not count.
    if (std::isfinite(ratio) && ratio > largest) largest = ratio;
  }
  return roundPercentValue(largest);
}

// The weight acts straight down, so there is no torque about z. A lever of (200, 0, 0) mm with 50
// N gives (0, 10, 0) newton metres.
t3DVector NasaDisComfCalc::calcTorqueValue(const t3DVector& r, double weight) {
  // 0.001 (r x (0, 0, -W)): millimetres to metres.
  return t3DVector{0.001 * (r.y * -weight), 0.001 * (-(r.x * -weight)), 0.0};
}

t3DVector NasaDisComfCalc::calcTorqueValueChain(long joint, const ElemList& elements,
                                                const FactorList& factors, double weight) const {
  return calcTorqueValue(calcRelativeChainCoG(joint, elements, factors), weight);
}

t3DVector NasaDisComfCalc::calcTorqueValue1Elem(long joint, const std::string& element,
                                                double weight) const {
  return calcTorqueValue(calcRelativeChainCoG1Elem(joint, element), weight);
}

t3DVector NasaDisComfCalc::calcTorqueValue(long joint) const {
  ElemList elements;
  FactorList factors;
  calcOutsideElems(joint, elements, factors);
  if (elements.empty()) return Zero();
  // The weight and the lever have to come from the same elements and factors. Supports enter
  // through both: they shrink the weight and pull the centre towards the parts that are not
  // supported.
  return calcTorqueValueChain(joint, elements, factors, calcChainWeight(elements, factors));
}

t3DVector NasaDisComfCalc::calcNormalForceValue(long joint) const {
  ElemList elements;
  FactorList factors;
  calcOutsideElems(joint, elements, factors);
  if (elements.empty()) return Zero();
  const double weight = calcChainWeight(elements, factors);
  if (weight == 0.0) return Zero();
  const t3DVector r = calcRelativeChainCoG(joint, elements, factors);
  const double l2 = r.x * r.x + r.y * r.y + r.z * r.z;
  if (l2 == 0.0) return Zero();
  // Projects the weight (0, 0, -W) onto the line from the joint to the centre. For r = (300, 0,
  // 400) and 50 N, f is -(400 * 50 / 250000) = -0.08 and the force is (-24, 0, -32), 40 N long. A
  // horizontal lever gives no force along the line; the checks above keep a zero length out of the
  // division.
  const double f = -(r.z * weight / l2);
  return t3DVector{f * r.x, f * r.y, f * r.z};
}

// Adds a posture, a resistance and a load term and caps the sum at 1. Returning as soon as 1 is
// reached spares the later and costlier terms. With f1 = f2 = 1 and a posture value of 0.5, the
// first two add 0.25 + 0.5 * 0.0625 = 0.28125. A factor of 0 switches its term off.
double NasaDisComfCalc::calcDiscomfortValue(long joint) const {
  double f1 = 0.0, f2 = 0.0, f3 = 0.0;
  getDiscomfortFactors(joint, f1, f2, f3);
  double d = 0.0;
  if (f1 > 0.0) {
    d = 0.5 * f1 * calcPostureValue(joint);
    if (d >= 1.0) return 1.0;
  }
  if (f2 > 0.0) {
    d += 0.5 * f2 * calcResistanceValue(joint);
    if (d >= 1.0) return 1.0;
  }
  if (f3 > 0.0) {
    ElemList elements;
    FactorList factors;
    calcOutsideElems(joint, elements, factors);
    if (!elements.empty()) {
      const double w = calcChainWeight(elements, factors);
      if (w != 0.0) {
        double term = 0.0;
        // A single element takes the formula that puts the external load at its far end. The head
        // is excluded and takes the chain formula, where its load acts at its centre.
        if (elements.size() == 1 && elements.front() != ManName::getHeadElementName()) {
          // The weight cancels out and leaves the horizontal lever relative to 280 mm, so 140 mm
          // gives 0.5.
          term = Length(calcTorqueValue1Elem(joint, elements.front(), w)) /
                 (w * kMaxChainCoGLen * 0.001);
        } else {
          const double lever = kMaxChainCoGLen * 0.001;
          const t3DVector tau = calcTorqueValueChain(joint, elements, factors, w);
          // The reference weight ignores supports while tau includes them. A chain whose parts are
          // all supported therefore gets a hundredth of the term it would have without support.
          const double w1 = calcChainWeight(factors, FactorList(), getBodyPartWeights(elements),
                                            getExternalWeights(elements));
          term = Length(tau) / (w1 * lever);
        }
        d += f3 * term;
        if (d >= 1.0) return 1.0;
      }
    }
  }
  return d;
}

// ------------------------------------------------------- tables and posture

std::string NasaDisComfCalc::getRuntimeFile(const std::string& file) {
  return ProcBase::getRuntimeFileName("nasa", file);
}

// Reads entries of a name followed by count numbers, separated by white space. A # starts a
// comment where a name could begin; between the numbers it makes the read fail. A repeated name
// replaces the earlier entry. On failure the table is emptied, because a part-filled one would
// pass for loaded.
void NasaDisComfCalc::getJointValues(std::istream& in, int count, NameTable& table) {
  for (;;) {
    int ch = 0;
    while ((ch = in.get()) != std::char_traits<char>::eof()) {
      if (std::isspace(ch)) continue;
      if (ch == '#') {
        while ((ch = in.get()) != std::char_traits<char>::eof() && ch != '\n') {
        }
        if (ch == std::char_traits<char>::eof()) break;
        continue;
      }
      break;
    }
    if (ch == std::char_traits<char>::eof()) {
      // Tells a read error from the ordinary end of the input, which finishes the table normally.
      if (in.bad()) {
        table.clear();
        Fail(NASAERR_READ_FILE, __LINE__);
      }
      return;
    }
    // The first character was already taken from the stream by the search above, so the name
    // starts with it.
    std::string name(1, static_cast<char>(ch));
    while ((ch = in.get()) != std::char_traits<char>::eof() && !std::isspace(ch)) {
      name += static_cast<char>(ch);
    }
    // A name that the end of the input cuts short is dropped.
    if (ch == std::char_traits<char>::eof()) {
      if (in.bad()) {
        table.clear();
        Fail(NASAERR_READ_FILE, __LINE__);
      }
      return;
    }
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
      double value = 0.0;
      // A number that ends at the end of the input is a failed read.
      if (!(in >> value) || in.eof()) {
        table.clear();
        Fail(NASAERR_READ_FILE, __LINE__);
      }
      values.push_back(value);
    }
    table[name] = values;
  }
}

void NasaDisComfCalc::getJointValues(const std::string& file, int count, NameTable& table) {
  // Binary mode leaves line ends untouched; a carriage return is then skipped as white space or
  // lies inside a comment.
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(NASAERR_OPEN_FILE, __LINE__);
  getJointValues(in, count, table);
}

// Empties the shared tables, so the next need reads the files again. The discomfort and posture
// getters ask their cache first, so a calculation whose cache is filled goes on with what it has.
void NasaDisComfCalc::resetTables() { ProcessTables() = Tables(); }

void NasaDisComfCalc::getDiscomfortFactors() const {
  Tables& tables = ProcessTables();
  if (tables.discomfort.empty()) {
    // Loading into a local table leaves the shared one empty if the read throws, and the next call
    // tries again.
    NameTable table;
    getJointValues(getRuntimeFile("discomfort_factors.dat"), 3, table);
    tables.discomfort = table;
  }
  cache().discomfFact(tables.discomfort);
}

void NasaDisComfCalc::getDiscomfortFactors(long joint, double& f1, double& f2, double& f3) const {
  if (cache().isDiscomfFactEmpty()) getDiscomfortFactors();
  // A joint without factors gets zeros, which makes its discomfort 0.
  if (!cache().discomfFact(joint, f1, f2, f3)) f1 = f2 = f3 = 0.0;
}

void NasaDisComfCalc::getMaxPosture() const {
  Tables& tables = ProcessTables();
  if (tables.posture.empty()) {
    NameTable table;
    getJointValues(getRuntimeFile("posture.dat"), 3, table);
    tables.posture = table;
  }
  cache().maxPosture(tables.posture);
}

void NasaDisComfCalc::getMaxPosture(long joint, double& t, double& w1, double& w2) const {
  if (cache().isMaxPostureEmpty()) getMaxPosture();
  // Here the fallback is 1 and not 0: a joint without weights has its torsion and both space
  // angles counted in full.
  if (!cache().maxPosture(joint, t, w1, w2)) t = w1 = w2 = 1.0;
}

std::string NasaDisComfCalc::getNasaFilename(long sex) {
  if (sex == GENDER_MAN) return getRuntimeFile("Man_NASA.posture");
  if (sex == GENDER_WOMAN) return getRuntimeFile("Woman_NASA.posture");
  Fail(NASAERR_GENDER, __LINE__);
}

// There is one slot for the whole process, so saves do not nest: a second save discards the first.
// Restoring without a saved posture does nothing.
void NasaDisComfCalc::saveRestorePosture(bool save) const {
  SavedState& state = TheSavedState();
  if (save) {
    DestroyDataRecordCont(&state.record);
    state.record = tDataRecord{};
    state.saved = false;
    if (KVS_SaveState2Memory(manId_, 1, TAC_POSTURE, &state.record) != KVSERR_OK) {
      DestroyDataRecordCont(&state.record);
      Fail(NASAERR_SAVE_POSTURE, __LINE__);
    }
    state.saved = true;
    return;
  }
  if (!state.saved) return;
  // Cleared before the load, and the record is freed before the result is checked, so a failed
  // restore neither leaks nor is repeated with a released record.
  state.saved = false;
  const long result = KVS_LoadStateFromMemory(manId_, &state.record);
  DestroyDataRecordCont(&state.record);
  if (result != KVSERR_OK) Fail(NASAERR_RESTORE_POSTURE, __LINE__);
}

namespace {
// Restores the saved posture on every exit of the neutral-posture load;
// on the normal path restore() reports a failure, the destructor only logs.
class PostureGuard {
 public:
  explicit PostureGuard(std::function<void(bool)> saveRestore)
      : saveRestore_(std::move(saveRestore)) {
    // If saving throws, the guard was never constructed and its destructor does not run, which is
    // right because nothing has been changed yet.
    saveRestore_(true);
  }
  ~PostureGuard() {
    if (done_) return;
    try {
      saveRestore_(false);
    } catch (const BaseError& error) {
      LogError("NasaDisComfCalc: the saved posture could not be restored (" +
               error.getErrorClass() + " " + std::to_string(error.getErrorNumber()) + ")");
    } catch (...) {
      LogError("NasaDisComfCalc: the saved posture could not be restored");
    }
  }
  void restore() {
    // Set first, so that a restore that throws is not tried a second time by the destructor.
    done_ = true;
    saveRestore_(false);
  }
  PostureGuard(const PostureGuard&) = delete;
  PostureGuard& operator=(const PostureGuard&) = delete;

 private:
  std::function<void(bool)> saveRestore_;
  bool done_ = false;
};

struct JointListGuard {
  tListObject list{};
  ~JointListGuard() { DestroyListObjectCont(&list, LT_JOINTS); }
};
}  // namespace

// Obtains the neutral angles by loading a posture file onto the manikin itself, reading its joints
// and putting the old posture back. The table is shared under generic joint names, because ids are
// looked up per manikin; later calculations for the same sex need no load.
void NasaDisComfCalc::getNasaJointAngle(long joint, t3DAngle angles) const {
  NasaDisComfCalcCache& c = cache();
  const long sex = c.gender();
  Tables& tables = ProcessTables();
  auto& table = sex == GENDER_MAN ? tables.men : tables.women;
  if (table.empty()) {
    std::map<std::string, std::array<double, 3>> loaded;
    {
      // Must stand before the load, which overwrites the manikin's current posture. From here on
      // an exception also brings the old posture back.
      PostureGuard guard([this](bool save) { saveRestorePosture(save); });
      const std::string file = getNasaFilename(sex);
      if (KVS_LoadDataSet(manId_, file.c_str(), DST_POSTURE) != KVSERR_OK) {
        Fail(NASAERR_LOAD_POSTURE, __LINE__);
      }
      JointListGuard list;
      if (KVS_GetJointAngleList(manId_, &list.list.joints) != KVSERR_OK) {
        Fail(NASAERR_JOINT, __LINE__);
      }
      for (int i = 0; i < list.list.joints.count; ++i) {
        const long id = list.list.joints.ids[i];
        const double* a = list.list.joints.angles[i];
        c.addNasaPosture(id, a);
        char* name = nullptr;
        if (KVS_MapId2Name(manId_, MPM_JOINT, id, OF_GENERIC, &name) != KVSERR_OK) {
          kvsFreeString(&name);
          Fail(NASAERR_JOINT, __LINE__);
        }
        if (name != nullptr) {
          loaded[name] = {a[0], a[1], a[2]};
          kvsFreeString(&name);
        }
      }
      // Restoring explicitly lets a failure reach the caller; left to the destructor it would just
      // be logged.
      guard.restore();
    }
    // Filled only after the load and the restore have succeeded, so a failure leaves the table
    // empty and the next call starts over.
    table = loaded;
  }
  // Still empty when the table was loaded by another calculation. The names are then translated
  // into the ids of this manikin.
  if (c.isNasaPostureEmpty()) {
    for (const auto& [name, a] : table) {
      long id = 0;
      if (KVS_MapName2Id(manId_, MPM_JOINT, name.c_str(), &id) != KVSERR_OK) {
        Fail(NASAERR_JOINT, __LINE__);
      }
      const t3DAngle copy = {a[0], a[1], a[2]};
      c.addNasaPosture(id, copy);
    }
  }
  // A joint missing from the neutral posture is an error, unlike in the factor tables, where a
  // default takes its place.
  if (!c.getNasaPosture(joint, angles)) Fail(NASAERR_JOINT, __LINE__);
}
