// The cone from an apex through a B-spline curve, cut at two distances
// along every generator line: a B-spline surface of order 2 in u (row 0 at
// u = 0, row 1 at u = 1) over the curve in v (its order, knots, weights in
// both rows, range and bspType).  Sets the record's type to
// GT_BSPLINE_SURFACE and keeps its name; the arrays are new MemAllocF2
// blocks and the payload is overwritten without being released.
#ifndef KORVEL_GEOMKVS_CREATECONE_H
#define KORVEL_GEOMKVS_CREATECONE_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

// Row i (d = d1, d2) for control point P: P itself when d < 0; else
// apex + (P - apex)·d when relative is non-zero (a fraction of the way to
// the curve), or apex + (P - apex)·d/|P - apex| when it is 0 (a length
// along the generator; a length below 1e-5 counts as 0.1).  d1 is adjusted
// first: with clipping non-zero 0 becomes 0.001, without clipping a d1 in
// [0, 0.1] becomes 0.1.  0; -1 when neither d1 nor d2 is greater than 0; 3
// for a null surface.
int KGSU_CreateConeWithClipping(t3DPoint apex, const tBSplineCurve* curve, double d1, double d2,
                                int relative, kvs_geometry_object* surface, int clipping);
// The same with clipping 0.
int KGSU_CreateCone(t3DPoint apex, const tBSplineCurve* curve, double d1, double d2, int relative,
                    kvs_geometry_object* surface);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_GEOMKVS_CREATECONE_H
