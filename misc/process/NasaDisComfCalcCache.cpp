/*
 * Holds, for one manikin, answers that are costly to get again: the gender and three special
 * joints, which are fetched from the kernel on first use, and tables keyed by joint id or element
 * name, which callers fill and query. Lookups in those tables return false on a miss and leave the
 * output arguments untouched, so the caller can compute the value and store it. Kernel failures in
 * the lazy getters are thrown as NasaError, and nothing is cached then. Two clear methods separate
 * what depends on the posture from what depends on the manikin.
 */
#include "misc/process/NasaDisComfCalcCache.h"

#include "base/str.h"
#include "misc/man_name.h"
#include "misc/process/errors.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
const char kModule[] = "NasaDisComfCalcCache";

template <typename Map, typename Key, typename Value>
bool Find(const Map& map, const Key& key, Value& value) {
  const auto it = map.find(key);
  if (it == map.end()) return false;
  value = it->second;
  return true;
}

// Rekeys a table from joint names to this manikin's joint ids. Names the kernel cannot map are
// skipped without an error, so their absence shows up only as a false return from a later lookup.
// Existing entries of other joints stay.
void Convert(long manId, const NasaDisComfCalcCache::NameTable& table,
             std::map<long, std::vector<double>>& joints) {
  for (const auto& [name, values] : table) {
    long joint = 0;
    if (KVS_MapName2Id(manId, MPM_JOINT, name.c_str(), &joint) == KVSERR_OK) joints[joint] = values;
  }
}

bool Three(const std::map<long, std::vector<double>>& table, long joint, double& a, double& b,
           double& c) {
  const auto it = table.find(joint);
  // A row with fewer than three numbers counts as missing, which keeps the index accesses below in
  // range; further numbers are ignored.
  if (it == table.end() || it->second.size() < 3) return false;
  a = it->second[0];
  b = it->second[1];
  c = it->second[2];
  return true;
}
}  // namespace

NasaDisComfCalcCache::NasaDisComfCalcCache(long manId) : manId_(manId), gender_(GENDER_UNKNOWN) {}

long NasaDisComfCalcCache::gender() {
  // GENDER_UNKNOWN doubles as the "not fetched" mark, so a manikin whose state reports it is asked
  // again on the next call.
  if (gender_ == GENDER_UNKNOWN) {
    tManState state{};
    state.gender = GENDER_UNKNOWN;
    const long result = KVS_GetManState(manId_, &state);
    // Released before the result is checked, because the throw would otherwise skip it.
    kvsFreeString(&state.shoeModel);
    if (result != KVSERR_OK) throw NasaError(NASAERR_MANIKIN_STATE, kModule, __LINE__);
    gender_ = state.gender;
  }
  return gender_;
}

long NasaDisComfCalcCache::lookupJoint(const std::string& name) {
  long joint = -1;
  if (KVS_MapName2Id(manId_, MPM_JOINT, name.c_str(), &joint) != KVSERR_OK) {
    throw NasaError(NASAERR_JOINT, kModule, __LINE__);
  }
  return joint;
}

long NasaDisComfCalcCache::hipCenter() {
  // -1 marks a joint not looked up yet; the member is assigned only after the kernel call
  // succeeds, so a failure is retried.
  if (hipCenter_ == -1) {
    long joint = -1;
    if (KVS_GetStartJoint(manId_, ManName::getPelvisElementName().c_str(), &joint) != KVSERR_OK) {
      throw NasaError(NASAERR_JOINT, kModule, __LINE__);
    }
    hipCenter_ = joint;
  }
  return hipCenter_;
}

long NasaDisComfCalcCache::rightShoulder() {
  if (rightShoulder_ == -1) rightShoulder_ = lookupJoint(ManName::getRightShoulderJointName());
  return rightShoulder_;
}

long NasaDisComfCalcCache::leftShoulder() {
  if (leftShoulder_ == -1) leftShoulder_ = lookupJoint(ManName::getLeftShoulderJointName());
  return leftShoulder_;
}

void NasaDisComfCalcCache::discomfFact(const NameTable& table) {
  Convert(manId_, table, discomfFact_);
}
void NasaDisComfCalcCache::maxPosture(const NameTable& table) {
  Convert(manId_, table, maxPosture_);
}
bool NasaDisComfCalcCache::discomfFact(long joint, double& f1, double& f2, double& f3) const {
  return Three(discomfFact_, joint, f1, f2, f3);
}
bool NasaDisComfCalcCache::maxPosture(long joint, double& t, double& w1, double& w2) const {
  return Three(maxPosture_, joint, t, w1, w2);
}

void NasaDisComfCalcCache::addNasaPosture(long joint, const t3DAngle angles) {
  nasaPosture_[joint] = {angles[0], angles[1], angles[2]};
}
bool NasaDisComfCalcCache::getNasaPosture(long joint, t3DAngle angles) const {
  const auto it = nasaPosture_.find(joint);
  if (it == nasaPosture_.end()) return false;
  for (int k = 0; k < 3; ++k) angles[k] = it->second[k];
  return true;
}

bool NasaDisComfCalcCache::getSuppFactor(const std::string& element, double& factor) const {
  return Find(suppFactors_, element, factor);
}
bool NasaDisComfCalcCache::getWeight(const std::string& element, double& weight) const {
  return Find(weights_, element, weight);
}
bool NasaDisComfCalcCache::getForcePoint(const std::string& element, std::string& point) const {
  return Find(forcePoints_, element, point);
}
bool NasaDisComfCalcCache::getCoG(const std::string& element, t3DVector& cog) const {
  return Find(cogs_, element, cog);
}
bool NasaDisComfCalcCache::getExtLoad(const std::string& element,
                                      std::pair<double, std::string>& load) const {
  return Find(extLoads_, element, load);
}

void NasaDisComfCalcCache::clearPosture() {
  weights_.clear();
  cogs_.clear();
}

void NasaDisComfCalcCache::clearManikin() {
  gender_ = GENDER_UNKNOWN;
  discomfFact_.clear();
  maxPosture_.clear();
  nasaPosture_.clear();
  suppUpperBody_.clear();
  suppLeftArm_.clear();
  suppRightArm_.clear();
  suppLeftLeg_.clear();
  suppRightLeg_.clear();
  suppFactors_.clear();
  extLoads_.clear();
  // Back to the unset mark, so the next getter call asks the kernel again.
  hipCenter_ = rightShoulder_ = leftShoulder_ = -1;
}
