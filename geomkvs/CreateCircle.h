// Full circles and circular arcs as exact rational B-spline curves of order
// 3 (bspType BT_RATIONAL).  The builders write the B-spline curve payload of
// a geometry object (the caller sets name and type), allocate its knots,
// control points and weights anew with MemAllocF2 and overwrite the payload
// without releasing what it held: pass a zeroed payload and release the
// whole record with DestroyGeoObjCont.  Pointers are not checked (only the
// normal and direction of KGSU_CreateCircle2 may be null); a refused call
// writes nothing.  No state; any thread.
#ifndef KORVEL_GEOMKVS_CREATECIRCLE_H
#define KORVEL_GEOMKVS_CREATECIRCLE_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

// Seven control points, knots 0, 0, 0, 1/3, 1/3, 2/3, 2/3, 1, 1, 1, weights
// 1, 0.5, 1, 0.5, 1, 0.5, 1, range [0, 1].  The circle starts at
// centre + r·unit(normal × z) (centre + (-r, 0, 0) for a normal along z) and
// runs counter-clockwise about the normal, which need not be of unit length.
// 0, or -1 for a radius not greater than 0.
int KGSU_CreateCircle(const t3DPoint* centre, double radius, const t3DVector* normal,
                      tBSplineCurve* curve);

// Nine control points on the square around the circle, knots in radians
// (range [0, 2π]), weights 1/√2 and 0.5 alternating.  Unturned, the circle
// lies in z = 0, starts at centre + (r, 0, 0) and runs clockwise about +z.
// A direction turns (-1, 0, 0) onto it; then a normal turns (0, 0, 1) onto
// it (without regard to the first turn).  The normal is not checked.
// 0, or -1 for a radius not greater than 0 or a direction of length at most
// 1e-7.
int KGSU_CreateCircle2(const t3DPoint* centre, double radius, const t3DVector* normal,
                       const t3DVector* direction, tBSplineCurve* curve);

// The shorter arc from `start` to `end` about `centre`: three control points
// (start, the intersection of the end tangents, end), weights 1, cos(θ/2), 1,
// knots 0, 0, 0, 1, 1, 1.  The curve starts and ends exactly at the given
// points (the middle point uses the mean of the two radii).  With start and
// end 180 degrees apart the side of the half circle is undetermined: the
// middle point falls on the centre with weight 0 and the result is no half
// circle.  Always 0.
int KGSU_CreateArc(const t3DPoint* centre, const t3DPoint* start, const t3DPoint* end,
                   tBSplineCurve* curve);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_GEOMKVS_CREATECIRCLE_H
