// Thinning out the points of a polygon.  Point arrays come from MemAllocF2
// and are released with MemFreeF2.  No state; any thread.
#ifndef KORVEL_GEOMKVS_SIMPLIFYPOLYGON_H
#define KORVEL_GEOMKVS_SIMPLIFYPOLYGON_H

#include "base/geomtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Keeps the first point, then every point at which the path length along
// the input since the last kept point reaches minDistance, and the last
// point; polygons of at most two points are copied whole.  The output gets a
// new point array (its previous one is not released); the input is not
// changed.  0; -1 for a null input or output (output untouched); -2 for a
// negative minDistance (output then count 0 and no points).
int KVSU_SimplifyPolygon(const t3DPolygon* input, t3DPolygon* output, double minDistance);

// Ramer-Douglas-Peucker: keeps the first and last point and, pass by pass,
// the point of every run between kept neighbours A and B that lies farthest
// (the first of equals) from the section A-B when that distance exceeds 0
// and epsilon.  The polygon's array is replaced by a new one of the kept
// points in their order.  Nothing happens for epsilon not greater than 0, a
// null polygon or one of at most two points.  Always 0.
int KVSU_SimplifyPolygonRamerDouglasPeucker(t3DPolygon* polygon, double epsilon);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_GEOMKVS_SIMPLIFYPOLYGON_H
