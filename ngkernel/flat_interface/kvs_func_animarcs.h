/* Joint animation arcs: for each of a joint's x, y and z degrees of
 * freedom two arcs on which the next body point of the limb travels while
 * that degree of freedom runs through its range; and the manikin's
 * standard link chain, which KVS_Animate with the standard chain moves. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ANIMARCS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ANIMARCS_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One arc: an angle t (degrees) from lowerAngle to upperAngle gives the
 * point center + radius (cos t vector1 + sin t vector2), world
 * coordinates. */
typedef struct tAnimArc {
  double radius;
  double lowerAngle;
  double upperAngle;
  t3DPoint center;
  t3DVector vector1;
  t3DVector vector2;
} tAnimArc;

/* Arcs 0 and 1 belong to the x degree of freedom, 2 and 3 to y, 4 and 5
 * to z.  An arc that does not exist has arcValid 0 and every value 0.
 * arcOffset (degrees) is the angle on the arc at which the point lies
 * when the degree of freedom is 0. */
typedef struct tManAnimArcs {
  long arcValid[6];
  double arcOffset[6];
  tAnimArc arc[6];
} tManAnimArcs;

/* The six arcs of the joint in the current posture; the record is left
 * unchanged on failure. */
long KVS_CalcJointAnimArcs(long manikinId, long jointId, tManAnimArcs* arcs);
/* Creates the target object and stores the manikin's standard link chain
 * (joint, body point, target).  KVSERR_TARGET_OBJECT_HEALED when a face of
 * the target had to be healed: the chain is stored all the same. */
long KVS_AnimLinkChain(long manikinId, long jointId, long bodyPointId,
                       const kvs_geometry_object* target);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ANIMARCS_H */
