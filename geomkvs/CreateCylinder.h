// Straight cylinders and tubes along polygons as exact rational B-spline
// surfaces: order 2 along the axis (u), the seven-point circle of order 3
// around it (v, knots 0, 0, 0, 1/3, 1/3, 2/3, 2/3, 1, 1, 1, weights 1, 0.5,
// 1, 0.5, 1, 0.5, 1 in every row), bspType BT_RATIONAL.  The record's type
// becomes GT_BSPLINE_SURFACE; its arrays are new MemAllocF2 blocks and the
// payload is overwritten without being released: pass a zeroed record.
#ifndef KORVEL_GEOMKVS_CREATECYLINDER_H
#define KORVEL_GEOMKVS_CREATECYLINDER_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

// Row 0 is the circle at the top, row 1 the circle at the base (2 × 7
// points, u and v in [0, 1]); the circles start at r·unit(axis × z), or at
// (-r, 0, 0) for an axis along z.  The name is kept.  0, or -1 for a
// diameter not greater than 0.
int KGSU_CreateCylinder(const t3DPoint* base, const t3DPoint* top, double diameter,
                        kvs_geometry_object* surface);

// A tube of the diameter along the polygon: for every edge e the circles
// about the edge at its two ends (rows 2e and 2e + 1, starting at (+r, 0, 0)
// for an edge along z), joined by ruled bands at the inner points; knots in
// u 0, 0, 1, 2, ..., 2n - 3, 2n - 3 (range [0, 2n - 3]).  The name is set
// to null.  0; -1 for a diameter not greater than 0; -2 for a polygon of
// fewer than two points (nothing written).
int KGSU_CreateCylinderFromPolygon(const t3DPolygon* polygon, double diameter,
                                   kvs_geometry_object* surface);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_GEOMKVS_CREATECYLINDER_H
