/*
 * Answers questions about joint names by asking the kernel, and subtracts a vector from a point.
 * JointBelongsToElement queries the kernel afresh on each call, while GetIndividualJointName fills
 * a static map through BuildJointNameMap and then answers from it. Strings and lists obtained from
 * the kernel are released here.
 */
#include "misc/process/mirth/KvsUtilFct.h"

#include <cstring>
#include <map>
#include <string>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs.h"

// Works by name: it finds the element the joint hangs on, has the kernel list the link chain of
// elementName, and looks for the first in the second.
extern "C" int JointBelongsToElement(long manikin, const char* jointName, const char* elementName) {
  if (!jointName || !elementName) return 0;
  long joint = 0;
  if (KVS_MapName2Id(manikin, MPM_JOINT, jointName, &joint) != KVSERR_OK) return 0;
  char* incoming = nullptr;
  if (KVS_GetIncomingElement(manikin, joint, &incoming) != KVSERR_OK || !incoming) {
    StrFreeF2(&incoming, __FILE__, __LINE__);
    return 0;
  }
  tListObject chain{};
  int found = 0;
  if (KVS_CalcChainElements(manikin, ECT_LINKCHAIN, elementName, nullptr, &chain.names) ==
      KVSERR_OK) {
    for (int i = 0; i < chain.names.count && !found; ++i)
      if (chain.names.names[i] && std::strcmp(chain.names.names[i], incoming) == 0) found = 1;
  }
  StrFreeF2(&incoming, __FILE__, __LINE__);
  if (chain.names.count > 0) DestroyListObjectCont(&chain, LT_NAMES);
  return found;
}

namespace {

// Leaves the map empty when no manikin can be had, which makes GetIndividualJointName try again on
// its next call.
void BuildJointNameMap(std::map<std::string, std::string>& names) {
  long manikin = 0;
  bool temporary = false;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK) {
    tManDefinition definition{GENDER_MAN, MODEL_M0597};
    tManCreationParams params{};
    params.mode = MDT_TYPOLOGY;
    params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
    params.typologyCorpulence = TC_MEDIUM_WAIST;
    params.typologyProportion = TP_MEDIUM_TORSO;
    params.ageGroup = AGE_ALL;
    params.nation = 21401;
    params.childAge = -1;
    params.accelerationYear = 2009;
    long rc = KVS_CreateManikin("TMP-Manikin", &definition, &params, &manikin);
    // An installation whose data of the nation do not reach back to 2009
    // gets the nation's reference year: the names do not depend on it.
    long first = 0, last = 0, reference = 0;
    if (rc == KVSERR_INVALID_ACCELERATION_YEAR &&
        KVS_GetAccelerationRangeForNation(params.nation, &first, &last, &reference) == KVSERR_OK) {
      params.accelerationYear = reference;
      rc = KVS_CreateManikin("TMP-Manikin", &definition, &params, &manikin);
    }
    if (rc != KVSERR_OK) return;
    // Marks the manikin as created here, so that the active manikin of the program is never
    // deleted at the end.
    temporary = true;
  }
  tListObject list{};
  if (KVS_GetJointAngleList(manikin, &list.joints) == KVSERR_OK) {
    for (int i = 0; i < list.joints.count; ++i) {
      char* generic = nullptr;
      char* individual = nullptr;
      if (KVS_MapId2Name(manikin, MPM_JOINT, list.joints.ids[i], OF_GENERIC, &generic) ==
              KVSERR_OK &&
          KVS_MapId2Name(manikin, MPM_JOINT, list.joints.ids[i], OF_INDIVIDUAL, &individual) ==
              KVSERR_OK &&
          generic && individual)
        names[generic] = individual;
      // Both strings are released in each round, also when only the first lookup succeeded and no
      // pair was stored.
      StrFreeF2(&generic, __FILE__, __LINE__);
      StrFreeF2(&individual, __FILE__, __LINE__);
    }
    DestroyListObjectCont(&list, LT_JOINTS);
  }
  if (temporary) KVS_DeleteManikin(manikin);
}

}  // namespace

extern "C" const char* GetIndividualJointName(const char* genericName) {
  static std::map<std::string, std::string> names;
  static std::string result;
  if (!genericName) return genericName;
  // Only an empty map is filled, so names read from one manikin stay in use after another becomes
  // active.
  if (names.empty()) BuildJointNameMap(names);
  const auto it = names.find(genericName);
  // The static copy keeps the returned text alive after the function ends; an unknown name is
  // copied through unchanged.
  result = it != names.end() ? it->second : std::string(genericName);
  return result.c_str();
}

t3DPoint& operator-=(t3DPoint& point, const t3DVector& vector) {
  point.x -= vector.x;
  point.y -= vector.y;
  point.z -= vector.z;
  return point;
}
