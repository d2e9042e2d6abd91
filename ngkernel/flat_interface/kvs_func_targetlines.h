/* Target lines and target vectors of a manikin's restrictions in its
 * current posture, for display and reports.  They are computed on demand;
 * the kernel keeps none and no posture changes.
 *
 * startPointFlag is SPF_GRID_SEARCH or SPF_LAST_STARTPOINT (both give the
 * same result; KVSERR_INVALID_STARTPOINT_FLAG otherwise).  A restriction
 * identifier names a restriction of the manikin's task; any other number,
 * or one of another kind, gives KVSERR_INVALID_RESTRICTION_TYPE. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_TARGETLINES_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_TARGETLINES_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The target line of one restriction of type restrictionType
 * (RT_POINT_FIXATION, the RT_TARGET_ and RT_LIMIT_SURF_ types, or 20858 for a
 * force coupling).  KVSERR_INVALID_RESTRICTION_STATE for a restriction
 * that is not active and consistent.  *line is written only on success. */
long KVS_CalcTargetLine(long manikinId, long restrictionId, long restrictionType,
                        long startPointFlag, tTargetLine* line);
/* The target lines (LT_TARGET_LINES, entries tTargetLine) of the task's
 * active, consistent restrictions of lineType (TLT_ALL for every kind, in
 * the order: target points, fixations, limit surfaces on points, targets
 * and limit surfaces on skin surfaces, force couplings, targets and limit
 * surfaces on body parts).  With AT_STD_CHAIN or AT_SIGHT: the one line of
 * the current link chain, or none.  The list must come empty
 * (KVSERR_INVALID_PARAMETER otherwise, the list untouched).  On a failure
 * after the entries were allocated the list keeps them; the caller frees it
 * as usual. */
long KVS_CalcTargetLines(long manikinId, long animationType, long lineType, long startPointFlag,
                         tTargetLineList* lines);
/* Does nothing (the kernel keeps no target lines); 0 once initialised. */
long KVS_DelTargetLine(long manikinId, long restrictionId, long restrictionType);
/* The target vector of one direction restriction.  *vector is written only
 * on success. */
long KVS_CalcObjOrientRestriVector(long manikinId, long restrictionId, tTargetVector* vector);
/* The target vectors (LT_TARGET_VECTORS, entries tTargetVector) of the
 * task's consistent direction restrictions; the list must come empty. */
long KVS_CalcObjOrientRestriVectors(long manikinId, tTargetVectorList* vectors);
/* The direction a limit-surface restriction computes for the current
 * posture. */
long KVS_CalcOrDistRestriNormal(long manikinId, long restrictionId, t3DVector* normal);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_TARGETLINES_H */
