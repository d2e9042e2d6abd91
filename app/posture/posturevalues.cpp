/*
 * Moves a posture between the kernel and a flat map of names to numbers, in both directions.
 * Capture asks the kernel for joint angles, eye data and the point "GHZ" and writes one entry per
 * value; apply sorts the entries back into one joint list, a vision length and a translation
 * target. The two functions share nothing but the spelling of the keys, so a change of a key in
 * one must be made in the other.
 */
#include "app/posture/posturevalues.h"

#include <utility>
#include <vector>

#include "base/matfunc.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
// Each suffix is two characters long, and applying cuts off exactly two to get the joint name
// back.
const char* const kAxis[3] = {"-x", "-y", "-z"};
}  // namespace

bool KV_CapturePostureValues(long manikin, KV_PostureValues* values) {
  tJointAngleList joints{};
  if (KVS_GetJointAngleList(manikin, &joints) != KVSERR_OK) {
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&joints), LT_JOINTS);
    return false;
  }
  // Collected locally and moved out at the end, so the failure return above leaves the caller's
  // map alone.
  KV_PostureValues v;
  for (int i = 0; i < joints.count; ++i) {
    char* name = nullptr;
    if (KVS_MapId2Name(manikin, MPM_JOINT, joints.ids[i], OF_GENERIC, &name) != KVSERR_OK ||
        !name) {
      if (name) StrFreeF2(&name, __FILE__, __LINE__);
      continue;
    }
    const std::string joint = name;
    StrFreeF2(&name, __FILE__, __LINE__);
    t3DDof dof{};
    if (KVS_GetJointAngleLimits(manikin, joints.ids[i], &dof) != KVSERR_OK) continue;
    for (int k = 0; k < 3; ++k)
      if (dof.dofExists[k]) v[joint + kAxis[k]] = joints.angles[i][k];
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&joints), LT_JOINTS);
  tEyeCoordInfo eye{};
  if (KVS_GetCurEyeCoordInfo(manikin, &eye) == KVSERR_OK) {
    const double a[3] = {eye.eye.x, eye.eye.y, eye.eye.z};
    const double b[3] = {eye.fixation.x, eye.fixation.y, eye.fixation.z};
    v["LFIX"] = MAT_DistancePointPoint(a, b);
  }
  long ghz = 0;
  t3DPoint p{};
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHZ", &ghz) == KVSERR_OK &&
      KVS_GetBodyPointCoords(manikin, ghz, &p) == KVSERR_OK) {
    v["Translation-x"] = p.x;
    v["Translation-y"] = p.y;
    v["Translation-z"] = p.z;
  }
  *values = std::move(v);
  return true;
}

void KV_ApplyPostureValues(long manikin, const KV_PostureValues& values) {
  t3DPoint target{0, 0, 0};
  std::map<long, std::vector<double>> angles;  // ascending joint identifiers
  for (const auto& [key, value] : values) {
    if (key == "LFIX") {
      KVS_SetLineOfVisionLength(manikin, value);
    } else if (key == "Translation-x") {
      target.x = value;
    } else if (key == "Translation-y") {
      target.y = value;
    } else if (key == "Translation-z") {
      target.z = value;
    } else if (key.size() > 2) {
      // "ABC-y" looks up joint "ABC" and sets index 'y' - 'x' = 1 of its triple.
      long id = 0;
      if (KVS_MapName2Id(manikin, MPM_JOINT, key.substr(0, key.size() - 2).c_str(), &id) !=
          KVSERR_OK)
        continue;
      std::vector<double>& a = angles[id];
      if (a.empty()) a.assign(3, 0.0);
      const char axis = key.back();
      if (axis >= 'x' && axis <= 'z') a[axis - 'x'] = value;
    }
  }
  if (!angles.empty()) {
    std::vector<long> ids;
    std::vector<t3DAngle> triples(angles.size());
    for (const auto& [id, a] : angles) {
      // ids.size() is the index of the triple being filled, because the identifier is pushed only
      // afterwards; both arrays stay parallel.
      for (int k = 0; k < 3; ++k) triples[ids.size()][k] = a[k];
      ids.push_back(id);
    }
    tJointAngleList list{};
    list.count = static_cast<int>(ids.size());
    list.ids = ids.data();
    list.angles = triples.data();
    KVS_SetJointAngles(manikin, &list, 0, nullptr);
  }
  // The position comes after the angles, so a shift of "GHZ" through the new angles does not
  // remain.
  long ghz = 0;
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHZ", &ghz) == KVSERR_OK)
    KVS_TranslateManikin(manikin, AM_ABSOLUTE, &target, ghz);
}
