/* Symmetric joints: for a joint of one body side the joint of the other
 * side, and which of its angles count in the opposite sense. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SYM_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SYM_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The identifier of the object symmetric to `object`; only joints
 * (objectType MPM_JOINT), else KVSERR_UNKNOWN_OBJECT_TYPE.  Codes as for
 * KVS_GetSymmetricalJoint. */
long KVS_GetSymmetrical(long manikinId, long objectType, long object, long* symmetric);
/* The symmetric joint, and per angle (x, y, z) 1 when its angle counts in
 * the opposite sense, else 0 (all 0 first).  KVSERR_INVALID_JOINT_ID when
 * the identifier or the symmetric name names no joint,
 * KVSERR_NOT_THAT_MANIKIN for another manikin's joint,
 * KVSERR_NO_SYMMETRICAL_OBJECT for a joint without symmetric partner. */
long KVS_GetSymmetricalJoint(long manikinId, long joint, long* symmetricJoint, long* invert1,
                             long* invert2, long* invert3);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SYM_H */
