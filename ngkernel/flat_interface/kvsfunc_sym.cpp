// Symmetric joints.
#include <string>

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_sym.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/flat_interface/kvs_types.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/manikin.h"

using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvssym";

// The joint of the identifier and its symmetric partner.
IJoint symmetricJoint(KvsMan& kvs_manikin, long joint_id, IJoint& joint) {
  joint = kvs_joint(kvs_manikin, joint_id, true);
  Manikin manikin = kvs_manikin.getManikin();
  const std::string name = manikin.findSymmetricalObject(joint.getName());
  if (name.empty()) KVS_RAISE(kModule, InterfaceException::NO_SYMMETRICAL_OBJECT);
  IJoint partner = manikin.getInnerModel().findJoint(name);
  if (!partner.isValid()) KVS_RAISE(kModule, InterfaceException::INVALID_JOINT_ID);
  return partner;
}

KvsMan& take(long manikinId) {
  KvsInterf::getInstance().checkInitFlag(true);
  return KvsInterf::getInstance().getKvsManikin(manikinId);
}

}  // namespace

extern "C" long KVS_GetSymmetrical(long manikinId, long objectType, long object, long* symmetric) {
  return kvsFrame("KVS_GetSymmetrical", [&] {
    kvsCheckPointers(symmetric);
    KvsMan& manikin = take(manikinId);
    if (objectType != MPM_JOINT) KVS_RAISE(kModule, InterfaceException::UNKNOWN_OBJECT_TYPE);
    IJoint joint(nullptr, false);
    *symmetric = KvsId::getId(symmetricJoint(manikin, object, joint));
  });
}

extern "C" long KVS_GetSymmetricalJoint(long manikinId, long joint, long* symmetricJoint_,
                                        long* invert1, long* invert2, long* invert3) {
  return kvsFrame("KVS_GetSymmetricalJoint", [&] {
    kvsCheckPointers(symmetricJoint_, invert1, invert2, invert3);
    *invert1 = *invert2 = *invert3 = 0;
    KvsMan& kvs_manikin = take(manikinId);
    IJoint own(nullptr, false);
    const IJoint partner = symmetricJoint(kvs_manikin, joint, own);
    Manikin manikin = kvs_manikin.getManikin();
    long* flags[] = {nullptr, invert1, invert2, invert3};
    for (int dof = 0; dof < own.getNumDOFs(); ++dof) {
      const int index = KvsJointAngle::getAngleIndex(own, dof);
      if (index < 1 || index > 3) continue;
      *flags[index] = manikin.isSymDOFInverted(own.getDOFName(dof)) ? 1 : 0;
    }
    *symmetricJoint_ = KvsId::getId(partner);
  });
}
