/* Reach: the standard chains of hands and feet, and the surface a body
 * point reaches when the chain from a joint outwards moves through its
 * ranges, as a geometry record. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_REACH_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_REACH_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The joint and body point of the standard chain of a REACH_ type (left
 * hand GSBL and PMSL, else PHSL; left foot GHUL and PFSL; right hand GSBR
 * and PMSR, else PHSR; right foot GHUR and PFSR).  Both outputs are -1
 * first; the joint's identifier stays set when the body point is missing.
 * KVSERR_INVALID_REACH_TYPE for REACH_USERDEF and any other value,
 * KVSERR_INVALID_JOINT_ID without the joint, KVSERR_INVALID_BODYPOINT
 * without the body points. */
long KVS_GetReachChain(long manikinId, long reachType, long* jointId, long* bodyPointId);
/* The reach surface of the body point about the joint: a GT_POINT when it
 * collapses to a point, a rational GT_BSPLINE_CURVE when it collapses to a
 * curve, else a rational GT_BSPLINE_SURFACE; every weight 1.0, the name
 * null.  The caller releases the record with DestroyGeoObjCont.
 * KVSERR_INVALID_JOINT_ID for an identifier that names no joint,
 * KVSERR_NOT_THAT_MANIKIN for another manikin's joint or body point. */
long KVS_CalcReachSurface(long manikinId, long jointId, long bodyPointId,
                          kvs_geometry_object* result);
/* The same with a progress function (may be null: as above): called with
 * the steps done and their total, once before the scan and after each
 * step; a nonzero answer stops the computation, which then returns
 * KVSERR_CALCULATION_STOPPED and leaves `result` untouched, the manikin in
 * its posture. */
typedef long (*KVS_ReachProgressFunc)(long done, long total, void* user);
long KVS_CalcReachSurfaceProgress(long manikinId, long jointId, long bodyPointId,
                                  kvs_geometry_object* result, KVS_ReachProgressFunc progress,
                                  void* user);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_REACH_H */
