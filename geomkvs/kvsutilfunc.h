// The bilinear patch through four corner points as a B-spline surface.
#ifndef KORVEL_GEOMKVS_KVSUTILFUNC_H
#define KORVEL_GEOMKVS_KVSUTILFUNC_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

// points: four corners in circular order P0, P1, P2, P3 (not reordered).
// The object becomes a GT_BSPLINE_SURFACE with a null name (the previous
// name is not released): order 2 both ways, rows (P0, P1) and (P3, P2), all
// weights 1, knots (umin, umin, umax, umax) and (vmin, vmin, vmax, vmax);
// (umin, vmin) maps to P0, (umin, vmax) to P1, (umax, vmax) to P2 and
// (umax, vmin) to P3.  bspType is left as the caller set it.  The arrays are
// new MemAllocF2 blocks; the payload is overwritten, not released.
// 0, or 2 when umax <= umin or vmax <= vmin (object untouched).
int KVSU_ComputeSurfaceThroughPointsWithParameters(const t3DPoint* points,
                                                   kvs_geometry_object* object, double umin,
                                                   double umax, double vmin, double vmax);
// The same over [0, 1] × [0, 1].  Always 0.
int KVSU_ComputeSurfaceThroughPoints(const t3DPoint* points, kvs_geometry_object* object);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_GEOMKVS_KVSUTILFUNC_H
