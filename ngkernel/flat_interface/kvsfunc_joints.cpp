// Joint angles and joint limits.
#include <vector>

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_joints.h"
#include "ngkernel/flat_interface/kvs_func_posture.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/posture_models.h"

using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IPostureModel;
using NSKorvel::NSInterface::IProbabilityBasedPostureModel;
using NSKorvel::NSInterface::IUserDefinedPostureModel;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsfunc";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

constexpr double kPi = 3.141592653589793;
constexpr double kToRad = kPi / 180;
constexpr double kToDeg = 180 / kPi;

KvsInterf& registry() { return KvsInterf::getInstance(); }

// The manikin's record after the frame's init check.
KvsMan& manikinOf(long id) {
  registry().checkInitFlag(true);
  return registry().getKvsManikin(id);
}

// The joint's angles in degrees, 0 for what it lacks.
void readAngles(const IJoint& joint, t3DAngle& angles) {
  angles[0] = angles[1] = angles[2] = 0;
  for (int i = 0; i < joint.getNumDOFs(); ++i) {
    const int k = KvsJointAngle::getAngleIndex(joint, i);
    if (k != 0) angles[k - 1] = joint.getCurrentValue(i) * kToDeg;
  }
}

// Sets every x, y, z of the joint to the angle given for it (the kernel
// keeps it within the limits).
void writeAngles(IJoint& joint, const t3DAngle& angles) {
  for (int i = 0; i < joint.getNumDOFs(); ++i) {
    const int k = KvsJointAngle::getAngleIndex(joint, i);
    if (k != 0) kvs_set_current_value(joint, i, angles[k - 1] * kToRad, false);
  }
}

}  // namespace

extern "C" long KVS_MoveJoint(long manikinId, long jointId, const t3DAngle* angles, long mode) {
  return kvsFrame("KVS_MoveJoint", [&] {
    kvsCheckPointers(angles);
    KvsMan& manikin = manikinOf(manikinId);
    IJoint joint = kvs_joint(manikin, jointId, true);
    std::vector<std::pair<int, double>> values;
    for (int i = 0; i < joint.getNumDOFs(); ++i) {
      const int k = KvsJointAngle::getAngleIndex(joint, i);
      if (k == 0) continue;
      const double v = (*angles)[k - 1] * kToRad;
      if (mode == AM_ABSOLUTE) {
        values.emplace_back(i, v);
      } else if (mode == AM_INCREMENTAL) {
        values.emplace_back(i, joint.getCurrentValue(i) + v);
      } else {
        RAISE(INVALID_APPL_MODE);
      }
    }
    for (const auto& value : values) kvs_set_current_value(joint, value.first, value.second, false);
  });
}

extern "C" long KVS_GetJointAngles(long manikinId, long jointId, t3DAngle* angles) {
  return kvsFrame("KVS_GetJointAngles", [&] {
    kvsCheckPointers(angles);
    (*angles)[0] = (*angles)[1] = (*angles)[2] = 0;
    KvsMan& manikin = manikinOf(manikinId);
    readAngles(kvs_joint(manikin, jointId, true), *angles);
  });
}

extern "C" long KVS_SetJointAngles(long manikinId, const tJointAngleList* list, long checkLimits,
                                   long* inLimits) {
  return kvsFrame("KVS_SetJointAngles", [&] {
    kvsCheckPointers(list);
    if (checkLimits != 0) kvsCheckPointers(inLimits);
    KvsMan& manikin = manikinOf(manikinId);
    if (list->count > 0 && (!list->ids || !list->angles)) RAISE(NULL_POINTER);
    const int count = list->count > 0 ? list->count : 0;
    if (checkLimits != 0) {
      for (int e = 0; e < count; ++e) {
        long* flags = inLimits + 3 * e;
        flags[0] = flags[1] = flags[2] = 0;
        IJoint joint = KvsId::getJoint(manikin, list->ids[e]);
        if (!joint.isValid()) continue;
        for (int i = 0; i < joint.getNumDOFs(); ++i) {
          const int k = KvsJointAngle::getAngleIndex(joint, i);
          if (k == 0) continue;
          flags[k - 1] = kvs_set_current_value(joint, i, list->angles[e][k - 1] * kToRad, true);
        }
      }
    }
    for (int e = 0; e < count; ++e) {
      IJoint joint = KvsId::getJoint(manikin, list->ids[e]);
      if (joint.isValid()) writeAngles(joint, list->angles[e]);
    }
  });
}

extern "C" long KVS_GetJointAngleList(long manikinId, tJointAngleList* list) {
  return kvsFrame("KVS_GetJointAngleList", [&] {
    kvsCheckPointers(list);
    registry().checkInitFlag(true);
    KvsList::allocJointListContent(*list, 0);
    KvsMan& manikin = registry().getKvsManikin(manikinId);
    std::vector<IJoint> joints;
    manikin.getManikin().getListOfJoints(manikin.getElementNames(KvsMan::EC_INNER_MODEL), joints);
    if (joints.empty()) return;
    tJointAngleList filled{};
    KvsList::allocJointListContent(filled, static_cast<long>(joints.size()));
    for (std::size_t e = 0; e < joints.size(); ++e) {
      filled.ids[e] = KvsId::getId(joints[e]);
      readAngles(joints[e], filled.angles[e]);
    }
    *list = filled;
  });
}

extern "C" long KVS_GetJointAngleLimits(long manikinId, long jointId, t3DDof* limits) {
  return kvsFrame("KVS_GetJointAngleLimits", [&] {
    kvsCheckPointers(limits);
    *limits = t3DDof{};
    KvsMan& manikin = manikinOf(manikinId);
    IJoint joint = kvs_joint(manikin, jointId, true);
    for (int i = 0; i < joint.getNumDOFs(); ++i) {
      const int k = KvsJointAngle::getAngleIndex(joint, i);
      if (k == 0) continue;
      double lower = 0;
      double upper = 0;
      joint.getLimits(i, lower, upper);
      limits->dofExists[k - 1] = 1;
      limits->dofMovable[k - 1] = upper > lower ? 1 : 0;
      limits->dofLimits[k - 1][0] = lower * kToDeg;
      limits->dofLimits[k - 1][1] = upper * kToDeg;
    }
  });
}

extern "C" long KVS_SetJointAngleLimits(long manikinId, long jointId, long dof, double min,
                                        double max, long* outside) {
  return kvsFrame("KVS_SetJointAngleLimits", [&]() -> long {
    kvsCheckPointers(outside);
    *outside = 0;
    KvsMan& manikin = manikinOf(manikinId);
    IJoint joint = kvs_joint(manikin, jointId, true);
    const int k = KvsJointAngle::getAngleIndex(dof);
    if (k == 0) RAISE(POSTURE_EVALUATION_FAILED);
    if (!(min >= -180) || !(max <= 180) || !(max >= min)) RAISE(INVALID_DEGREE_OF_FREEDOM);
    int index = -1;
    for (int i = 0; i < joint.getNumDOFs() && index < 0; ++i) {
      if (KvsJointAngle::getAngleIndex(joint, i) == k) index = i;
    }
    if (index < 0) return KVSERR_OK;
    const double lo = min * kToRad;
    const double hi = max * kToRad;
    const double current = joint.getCurrentValue(index);
    if (current < lo || current > hi) *outside = 1;
    joint.setLimits(index, lo, hi);

    // The optimal angle follows the limits into the user-defined model.
    Manikin facade = manikin.getManikin();
    const IPostureModel model = IPostureModel::find(facade.getPostureModel());
    const IProbabilityBasedPostureModel probability(model);
    if (!probability.isValid()) return KVSERR_OK;
    const std::string& dof_name = joint.getDOFName(index);
    const double optimal = probability.getOptimalAngle(dof_name);
    if (optimal >= lo && optimal <= hi) return KVSERR_OK;
    const bool below = optimal < lo;
    IUserDefinedPostureModel user(model);
    if (user.isValid()) {
      user.setOptimalAngle(dof_name, below ? lo : hi);
      return KVSERR_OK;
    }
    return KVS_SetOptimalAngle(manikinId, jointId, dof, below ? min : max);
  });
}
