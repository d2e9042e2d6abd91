/* Silhouette curves of the B-spline surfaces and faces of geometry groups
 * as seen from an eye point, with a progress callback.  A plain C header
 * (C11 or C++). */
#ifndef KORVEL_GEOM_SILHOUETTE_H
#define KORVEL_GEOM_SILHOUETTE_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Called with the percentage reached and a flag set to 0 before the call;
 * setting it non-zero asks for an abort. */
typedef void (*KGSU_SilhouetteProgressCallback)(int percent, int* abort);

/* Registers the callback (replacing an earlier one).  1 when a callback is
 * registered, 0 for null. */
int KGSU_RegisterCalcSilhouettesProgressCallback(KGSU_SilhouetteProgressCallback callback);
/* Forgets the callback. */
void KGSU_DeregisterCalcSilhouettesProgressCallback(void);

/* The silhouette of the groups (a group may also be a single surface or
 * face) for the eye looking at the target: an array of *nCurves
 * GT_BSPLINE_CURVE records without names, followed, with withoutGroupCurves
 * 0, by the groups' own B-spline curves (with their names) and their
 * polylines and line segments as degree-1 B-splines.  With centreOnBox
 * non-zero the target is the centre of the groups' box when it can be
 * computed.  The array and the records' arrays are tracked allocations and
 * the caller's (DestroyGeoObjCont on each record, then MemFreeF2).  The
 * outputs are cleared first.  0; -10 when the callback asked for an abort;
 * -20 when the progress reports ran past their last milestone (no curves
 * then).  Parameter files: "PHLParameter.txt", "PHLShowSegment.txt" and
 * "CalcSilParameter.txt" in %LOCAL_DIR% or %KORVEL_RT%/sightlimit.  One
 * computation at a time. */
int KGSU_CalcSilhouettes(int nGroups, const unsigned long* groups, double eyeX, double eyeY,
                         double eyeZ, double targetX, double targetY, double targetZ,
                         int centreOnBox, int withoutGroupCurves, int* nCurves,
                         kvs_geometry_object** curves);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GEOM_SILHOUETTE_H */
