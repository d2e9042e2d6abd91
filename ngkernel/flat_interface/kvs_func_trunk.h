/* Measures of the trunk posture: the total lumbar curvature and the torso
 * angle (degrees), with their admissible ranges, and the z angles of the
 * lumbar joints that give a wanted curvature. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_TRUNK_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_TRUNK_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The range and current value of the total lumbar curvature; state -1
 * when the value lies outside the range, else 0. */
long KVS_GetTLCData(long manikinId, double* min, double* max, double* value, long* state);
/* The range and current value of the torso angle; state is always 0. */
long KVS_GetTorsoAngleData(long manikinId, double* min, double* max, double* value, long* state);
/* The lumbar joints (in the name order of their degrees of freedom) and
 * the z angle each needs for the curvature; both arrays hold four entries.
 * A model with fewer lumbar joints leaves the entries after them -1 and 0,
 * as it does a joint the manikin lacks.  The posture is not changed. */
long KVS_CalcTLCJointZAngles(long manikinId, double curvature, long* jointIds, double* zAngles);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_TRUNK_H */
