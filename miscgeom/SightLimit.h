// Sight curves: what an eye sees of a target object through a sight limit
// (a closed B-spline curve, for example a window opening).  The cone of
// sight rays from the eye through the limit is cut with the target; the
// cutting curves bound the visible region.  The cone lives in the geometry
// store only during the call, as a temporary surface "SIGHT_CONE_TMP" on
// layer 10.
#ifndef KORVEL_MISCGEOM_SIGHTLIMIT_H
#define KORVEL_MISCGEOM_SIGHTLIMIT_H

#include "base/baseutils.h"

extern "C" {

// The intersection curves of the sight cone from the eye through the limit
// curve with the target object (or group), as KGSU_IntersectObjects gives
// them: the caller releases each record with DestroyGeoObjCont and the
// array with MemFreeF2.  count 0 and a null array first.
//   0 success; 1 the limit is no B-spline curve or its data cannot be
//   read; 2 no point of the target in the direction of the limit's centre;
//   3 the cone cannot be built or stored; 5 the temporary cone could not be
//   deleted (the curves are still handed out).
int CreateSightCurves(double eyeX, double eyeY, double eyeZ, unsigned long limit,
                      unsigned long target, int* count, kvs_geometry_object** curves);

}  // extern "C"

#endif  // KORVEL_MISCGEOM_SIGHTLIMIT_H
