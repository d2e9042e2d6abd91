/* Skin surfaces: the manikin's skin as B-spline surfaces, one per named
 * surface of a body region or shoe part.  The surface records are released
 * with DestroyGeoObjCont, name lists with DestroyListObjectCont. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SKINSURF_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SKINSURF_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The names of the skin surfaces of the body part, in the kernel's order;
 * the list is emptied first.  KVSERR_UNKNOWN_ELEMENT_NAME for no body part
 * of that name, KVSERR_NOT_THAT_MANIKIN for another manikin's. */
long KVS_GetSkinSurfaces(long manikinId, const char* bodyPartName, tNameList* surfaces);
/* The skin surface as a GT_BSPLINE_SURFACE record (name null, weights 1.0,
 * limits the first and last knots).  KVSERR_INVALID_SKIN_SURF_NAME for no
 * surface of that name.  On failure the record may hold arrays already
 * allocated: release it as after success. */
long KVS_CalcSkinSurf(long manikinId, const char* surfaceName, kvs_geometry_object* surface);
/* One step of the walk over the skin surfaces.  Index 0 builds the surface
 * sequence anew (the regions FUSSL ... RUMBEINRV, then with shoes the six
 * shoe parts) and gives its first surface; index i > 0 gives surface i of
 * the sequence built last, whichever manikin it was built for (one sequence
 * for all manikins); index -1 releases the sequence.  *more is 1 while
 * surfaces follow.  The record is named by a copy of the sequence entry.
 * KVSERR_INQUIRE_LIST for an index below -1 or beyond the sequence;
 * KVSERR_INVALID_SKIN_SURF_NAME when the manikin has no surface of that
 * entry (the sequence stays, and the walk can go on with the next index). */
long KVS_CalcSurfaces(long manikinId, long index, kvs_geometry_object* surface, long* more);
/* Checks that the interface is initialised; nothing to release. */
long KVS_DelAllSkinSurf(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SKINSURF_H */
