/* Hands: grasp postures (GRIP_ modes) of the right or left hand (HT_), the
 * grasp centre in the hand, closing the hand around an object, and the
 * semi-automatic grasp: prepared once per manikin (KVS_AutoGraspInit), run
 * any number of times (KVS_AutoGraspCalc) and ended (KVS_AutoGraspDeInit).
 * A prepared grasp also ends with its manikin and at KVS_End.
 *
 * The grasp result: 0 grasped (or the hand closed around the object), 1
 * the grasp point out of reach, 2 a collision remained or the hand could
 * not be closed, 3 the grasp has no manikin.  Objects are triangle lists in
 * world coordinates. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_GRASP_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_GRASP_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Puts the grip's hand posture on that hand; GRIP_FREE changes nothing. */
long KVS_SetGraspingMode2(long manikinId, long hand, long grip);
/* The grip's grasp centre in the hand's own coordinates. */
long KVS_GetGraspCenter(long manikinId, long hand, long grip, t3DPoint* center);
/* Closes the hand with the grip around the object; a prepared
 * semi-automatic grasp is left as it is. */
long KVS_CloseHand(long manikinId, long hand, long grip, const tGeoTriangleList* object,
                   long* result);
/* Prepares the semi-automatic grasp of the object; the arm moves from the
 * joint (an identifier that names no joint leaves the choice to the
 * kernel).  A manikin with a grasp prepared gives
 * KVSERR_UNSPECIFIED_ERROR, before any other check. */
long KVS_AutoGraspInit(long manikinId, long hand, long jointId, const tGeoTriangleList* object);
/* Runs the prepared grasp towards the grasp point; each axis may be null,
 * else the wanted direction of the hand's first, second or third axis.
 * KVSERR_UNSPECIFIED_ERROR, before any other check, without a prepared
 * grasp. */
long KVS_AutoGraspCalc(long manikinId, long grip, const t3DPoint* graspPoint,
                       const t3DVector* axis1, const t3DVector* axis2, const t3DVector* axis3,
                       long* result);
/* Ends the prepared grasp; KVSERR_UNSPECIFIED_ERROR without one. */
long KVS_AutoGraspDeInit(long manikinId);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_GRASP_H */
