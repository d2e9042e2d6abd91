// The user model and the kernel: creating or adjusting a manikin from it,
// and reading a manikin into it.
#include <cfloat>
#include <iostream>
#include <sstream>
#include <vector>

#include "base/baseutils.h"
#include "base/memory.h"
#include "base/str.h"
#include "misc/palomir/palomir_user_model.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// The year the user models describe, moved into the years the nation's
// anthropometric data cover (an installation may hold fewer).
long accelerationYear(long nation) {
  // A range of 1975 to 2000 turns 2010 into 2000. A failed query or a range whose start lies after
  // its end leaves 2010 as it is.
  long year = 2010;
  long start = 0, end = 0, reference = 0;
  if (KVS_GetAccelerationRangeForNation(nation, &start, &end, &reference) == KVSERR_OK &&
      start <= end) {
    if (year < start) year = start;
    if (year > end) year = end;
  }
  return year;
}

// Sexes a manikin can be made of.
long manikinSex(const std::string& gender) {
  // Other texts, the empty one included, give 0, which createInitialManikin takes as a reason to
  // create nothing.
  if (gender == "male") return GENDER_MAN;
  if (gender == "female") return GENDER_WOMAN;
  return 0;
}

}  // namespace

// Fills the name maps first, because the measures and the two reverse lookups below read them. A
// kernel code without a name in the maps ends up as an empty string, so the initial age group does
// not survive as a fallback. Failures are thrown as string literals, which a handler has to catch
// as const char*.
PalomirUserModel::PalomirUserModel(long manikinId) : ageGroup("18-70"), visualAcuity(0.0) {
  fillNameMaps();
  setKorvelMeasures(manikinId);
  tManState state{};
  if (KVS_GetManState(manikinId, &state) != KVSERR_OK) throw "Invalid Manikin ID";
  StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  const auto sex = nameBySex.find(state.gender);
  gender = sex != nameBySex.end() ? sex->second : std::string();
  const auto age = nameByAgeGroup.find(state.ageGroup);
  ageGroup = age != nameByAgeGroup.end() ? age->second : std::string();
}

// Reads the kernel's measures by generic name and stores them under the names of the model file.
// One kernel measure can feed several parameters, and a measure without a mapping is passed over.
// Values are divided by ten on the way in: 1755 is stored as 175.5.
void PalomirUserModel::setKorvelMeasures(long manikinId) {
  tListObject object{};
  tAnthroIDList& list = object.bodyMeasIds;
  if (KVS_CalcBodyMeasures(manikinId, BMD_ALL_MEASURES, &list) != KVSERR_OK)
    throw "KVS-Error in KVS_CalcBodyMeasures()";
  for (int i = 0; i < list.count; ++i) {
    char* name = nullptr;
    if (KVS_MapId2Name(manikinId, MPM_BODYMEAS, list.ids[i], OF_GENERIC, &name) != KVSERR_OK ||
        name == nullptr)
      continue;
    const auto names = fileMeasureNames.find(name);
    if (names != fileMeasureNames.end())
      for (const std::string& parameter : names->second)
        parameterValues[parameter] = list.values[i] / 10.0;
    StrFreeF2(&name, __FILE__, __LINE__);
  }
  // Unlike the measures above, a mass that cannot be calculated is no error: "weight" then keeps
  // whatever it held before.
  double mass = 0.0;
  if (KVS_CalcBodyMass(manikinId, &mass) == KVSERR_OK) parameterValues["weight"] = mass;
  if (list.count > 0) DestroyListObjectCont(&object, LT_BODYMEAS_W_IDS);
}

// Returns 0 when no manikin could be had. The body is adjusted before the joints, and the
// flexibility call comes before adjustJointLimits because setNewJointsLimit scales the limits it
// reads back from the kernel at that moment.
long PalomirUserModel::createManikin(bool withJointLimits) {
  const long id = createInitialManikin();
  if (id == 0) return 0;
  adjustManikin(id);
  if (withJointLimits) {
    KVS_SetFlexibilityPercentile(id, -2);
    adjustJointLimits(id);
  }
  return id;
}

// Apart from the age group the typology is fixed, and an age group name missing from the map falls
// back to AGE_ALL. Creation and the lead measures in adjustManikin both use it, so the two agree
// on the starting body.
PalomirUserModel::Typology PalomirUserModel::getDefaultTypology() const {
  const auto age = ageGroupByName.find(ageGroup);
  return Typology{
      TH_MEDIUM_BODY_HEIGHT, TC_MEDIUM_WAIST,
      TP_MEDIUM_TORSO,       age != ageGroupByName.end() ? age->second : static_cast<long>(AGE_ALL),
      NATION_GERMANY,        -1};
}

// Prefers the active manikin over a new one, so the returned id may belong to a manikin that
// existed before and is about to be changed. It is reused when its sex matches the model and it
// accepts the typology; if one of these steps fails, control falls through to creating a manikin.
// A result of 0 means that neither worked.
long PalomirUserModel::createInitialManikin() const {
  const long sex = manikinSex(gender);
  if (sex == 0) return 0;
  const Typology typology = getDefaultTypology();
  long active = 0;
  if (KVS_GetActiveManikin(&active) == KVSERR_OK && active > 0) {
    tManState state{};
    if (KVS_GetManState(active, &state) == KVSERR_OK) {
      StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
      if (state.gender == sex && KVS_SetTypologyInfo(active, NATION_GERMANY, typology.ageGroup,
                                                     accelerationYear(NATION_GERMANY)) == KVSERR_OK)
        return active;
    }
  }
  tManDefinition definition{sex, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = typology.height;
  params.typologyCorpulence = typology.corpulence;
  params.typologyProportion = typology.proportion;
  params.ageGroup = typology.ageGroup;
  params.nation = typology.nation;
  params.childAge = typology.childAge;
  params.accelerationYear = accelerationYear(typology.nation);
  long id = 0;
  return KVS_CreateManikin("PALOMIR", &definition, &params, &id) == KVSERR_OK ? id : 0;
}

// Parameters without a kernel name are left out. If two parameters share a kernel name, the one
// visited last wins.
void PalomirUserModel::createKorvelMeasures(std::map<std::string, double>& measures) const {
  for (const auto& entry : parameterValues) {
    const auto kernel = kernelMeasureNames.find(entry.first);
    if (kernel != kernelMeasureNames.end()) measures[kernel->second] = entry.second;
  }
}

// Works in two stages: the lead measures are set to the default typology, then the measures of the
// model are laid over them, so the order matters. The sex comes from the manikin's own state and
// not from the model. When the state cannot be read, the first stage is skipped and the second
// still runs.
void PalomirUserModel::adjustManikin(long manikinId) const {
  std::map<std::string, double> measures;
  createKorvelMeasures(measures);
  tManState state{};
  if (KVS_GetManState(manikinId, &state) == KVSERR_OK) {
    StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
    const Typology typology = getDefaultTypology();
    tManState lead{};
    lead.model = MODEL_M0597;
    lead.gender = state.gender;
    lead.typologyHeight = typology.height;
    lead.typologyCorpulence = typology.corpulence;
    lead.typologyProportion = typology.proportion;
    lead.ageGroup = typology.ageGroup;
    lead.nation = typology.nation;
    lead.childAgeMonths = -1;
    lead.accelerationYear = accelerationYear(typology.nation);
    const tTypologyChoice choice{TCT_TYPOLOGY, TCT_TYPOLOGY, TCT_TYPOLOGY};
    KVS_SetLeadMeas(manikinId, &lead, &choice);
  }
  // A file without measures of the kernel changes none.
  if (measures.empty()) return;
  tListObject object{};
  tAnthroIDList& list = object.bodyMeasIds;
  list.count = static_cast<int>(measures.size());
  // The arrays belong to the list object from here on and are released with it after the kernel
  // has taken the measures.
  list.ids =
      static_cast<long*>(MemAllocF2(sizeof(long) * measures.size(), "PalomirUserModel", __LINE__));
  list.values = static_cast<double*>(
      MemAllocF2(sizeof(double) * measures.size(), "PalomirUserModel", __LINE__));
  if (list.ids == nullptr || list.values == nullptr) {
    MemFreeF2(&list.ids, __FILE__, __LINE__);
    MemFreeF2(&list.values, __FILE__, __LINE__);
    return;
  }
  int slot = 0;
  for (const auto& measure : measures) {
    long id = 0;
    // A name the kernel does not know still takes a slot, with id 0, so that list.count, ids and
    // values stay in step.
    if (KVS_MapName2Id(manikinId, MPM_BODYMEAS, measure.first.c_str(), &id) != KVSERR_OK) id = 0;
    list.ids[slot] = id;
    list.values[slot] = measure.second;
    ++slot;
  }
  KVS_SetMeasures(manikinId, &list);
  DestroyListObjectCont(&object, LT_BODYMEAS_W_IDS);
}

// Limits without a row in the table are skipped. A boundary of DBL_MAX stands for "no limit" and
// leaves the joints as they are.
void PalomirUserModel::adjustJointLimits(long manikinId) const {
  const std::map<std::string, DOFInfo>& table = jointLimitTable();
  for (const auto& entry : upperJointLimits) {
    const auto info = table.find(entry.first);
    if (info == table.end()) continue;
    const double bound = calcKorvelBoundary(entry.first, entry.second);
    if (bound != DBL_MAX) setNewJointsLimit(manikinId, info->second, bound);
  }
}

// Spreads one bound over several joints in proportion to their present limits. With upper limits
// of 30 and 60 and b = 45, the sum is 90 and the joints get 15 and 30. The names are separated by
// underscores, and the set drops repeated names, which would otherwise count twice in the sum.
void PalomirUserModel::setNewJointsLimit(long manikinId, const DOFInfo& info, double b) const {
  std::set<std::string> joints;
  std::stringstream split(info.jointNames);
  for (std::string joint; std::getline(split, joint, '_');)
    if (!joint.empty()) joints.insert(joint);

  struct Answer {
    long id;
    double minimum, maximum;
  };
  std::vector<Answer> answered;
  double sum = 0.0;
  for (const std::string& joint : joints) {
    long id = 0;
    Answer answer{0, 0.0, 0.0};
    if (KVS_MapName2Id(manikinId, MPM_JOINT, joint.c_str(), &id) != KVSERR_OK) continue;
    if (!getJointAngleLimits(manikinId, id, info.dof, answer.minimum, answer.maximum)) continue;
    answer.id = id;
    sum += info.lowerUpper == DOFInfo::UPPER ? answer.maximum : answer.minimum;
    answered.push_back(answer);
  }
  // A second pass is needed because the shares depend on the complete sum. The limits are read
  // again here while the sum stays that of the first pass; a joint that fails now keeps its
  // limits, and its share is not handed to the others.
  for (Answer& answer : answered) {
    if (!getJointAngleLimits(manikinId, answer.id, info.dof, answer.minimum, answer.maximum))
      continue;
    // With bounds that sum to 0 the proportion is undefined: the joints
    // share the limit equally instead of receiving infinite bounds.
    if (info.lowerUpper == DOFInfo::UPPER) {
      answer.maximum =
          sum != 0.0 ? b * answer.maximum / sum : b / static_cast<double>(answered.size());
      // Keeps the interval ordered: with a minimum of 10 and a new maximum of 5, both become 5.
      if (answer.maximum < answer.minimum) answer.minimum = answer.maximum;
    } else {
      answer.minimum =
          sum != 0.0 ? b * answer.minimum / sum : b / static_cast<double>(answered.size());
      if (answer.maximum < answer.minimum) answer.maximum = answer.minimum;
    }
    long outside = 0;
    KVS_SetJointAngleLimits(manikinId, answer.id, info.dof, answer.minimum, answer.maximum,
                            &outside);
  }
}

// For a dof other than the three axes the result is still true, and minimum and maximum keep the
// values the caller put in.
bool PalomirUserModel::getJointAngleLimits(long manikinId, long jointId, long dof, double& minimum,
                                           double& maximum) const {
  t3DDof limits{};
  if (KVS_GetJointAngleLimits(manikinId, jointId, &limits) != KVSERR_OK) return false;
  int index = -1;
  if (dof == DOF_X) index = 0;
  if (dof == DOF_Y) index = 1;
  if (dof == DOF_Z) index = 2;
  if (index >= 0) {
    minimum = limits.dofLimits[index][0];
    maximum = limits.dofLimits[index][1];
  }
  return true;
}

// Writes one line per existing axis, in the form "name-x: [low, high]". The index order x, y, z is
// the same as in getJointAngleLimits. Joints without a generic name are passed over.
void PalomirUserModel::printAllJointAngleLimits(long manikinId) {
  tListObject object{};
  tJointAngleList& list = object.joints;
  const long code = KVS_GetJointAngleList(manikinId, &list);
  if (code != KVSERR_OK) {
    std::cout << "*** KVS-Error " << code << " in KVS_GetJointAngleList()" << std::endl;
    return;
  }
  static const char kAxis[3] = {'x', 'y', 'z'};
  for (int i = 0; i < list.count; ++i) {
    char* name = nullptr;
    if (KVS_MapId2Name(manikinId, MPM_JOINT, list.ids[i], OF_GENERIC, &name) != KVSERR_OK) continue;
    t3DDof limits{};
    if (KVS_GetJointAngleLimits(manikinId, list.ids[i], &limits) == KVSERR_OK)
      for (int axis = 0; axis < 3; ++axis)
        if (limits.dofExists[axis])
          std::cout << name << "-" << kAxis[axis] << ": [" << limits.dofLimits[axis][0] << ", "
                    << limits.dofLimits[axis][1] << "]" << std::endl;
    StrFreeF2(&name, __FILE__, __LINE__);
  }
  DestroyListObjectCont(&object, LT_JOINTS);
}
